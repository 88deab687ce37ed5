#include "workspace_fixture.h"

#include <gtest/gtest.h>

namespace workspace {
namespace {

class CleanUpTest : public LocaleTest
{
};

TEST_P(CleanUpTest, ZeroesEntriesStrictlyBelowTheThreshold)
{
    form->EditEPS.setText(text(0.001));
    type(Rows{{0.0005, -0.0005, 0.001, -0.002}});
    form->BtnByEPSClick();
    EXPECT_EQ(shown(), (Texts{{"0", "0", text(0.001), text(-0.002)}}));
    EXPECT_EQ(form->EditEPS.text(), text(0.001));
    EXPECT_EQ(form->undoValue(), nullptr);
    EXPECT_TRUE(platform.errors().empty());

    for (const auto& [typed, shows] :
         {std::pair{0.0005, std::string("0")}, std::pair{0.001, text(0.001)},
          std::pair{-0.0005, std::string("0")}}) {
        SCOPED_TRACE(typed);
        typeSingle(typed);
        form->BtnByEPSClick();
        EXPECT_EQ(shown(), (Texts{{shows}}));
        EXPECT_TRUE(form->CBSingle.checked());
    }
}

TEST_P(CleanUpTest, AThresholdInTheOtherFormatFallsBackToOneMillionth)
{
    // The initial text uses a comma: it converts only in a comma locale.
    type(Rows{{0.4, 5e-7}});
    form->BtnByEPSClick();
    if (comma()) {
        EXPECT_EQ(form->EditEPS.text(), "0,000001");
        form->EditEPS.setText("0,5");
        form->BtnByEPSClick();
        EXPECT_EQ(shown(), (Texts{{"0", "0"}}));
    } else {
        EXPECT_EQ(form->EditEPS.text(), "1E-6");
        EXPECT_EQ(shown(), (Texts{{"0.4", "0"}}));
        form->EditEPS.setText("0,5");
        type(Rows{{0.4, 5e-7}});
        form->BtnByEPSClick();
        EXPECT_EQ(form->EditEPS.text(), "1E-6");
        EXPECT_EQ(shown(), (Texts{{"0.4", "0"}}));
    }
}

TEST_P(CleanUpTest, ANegativeThresholdCleansMatricesWithTheDefaultOnly)
{
    form->EditEPS.setText("-1");
    type(Rows{{5e-7, 2e-6, -0.5}});
    form->BtnByEPSClick();
    EXPECT_EQ(shown(), (Texts{{"0", text(2e-6), text(-0.5)}}));
    typeSingle(5e-7);
    form->BtnByEPSClick();
    EXPECT_EQ(shown(), (Texts{{text(5e-7)}}));
}

TEST_P(CleanUpTest, TheThresholdIsConvertedAsTyped)
{
    form->EditEPS.setText(comma() ? "1.5" : "1,5"); // the other separator: not normalised
    type(Rows{{1}});
    form->BtnByEPSClick();
    EXPECT_EQ(form->EditEPS.text(), comma() ? "1E-6" : "1E-6");
    EXPECT_EQ(shown(), (Texts{{"1"}}));
    form->EditEPS.setText("1e999"); // too large
    form->BtnByEPSClick();
    EXPECT_EQ(form->EditEPS.text(), "1E-6");
}

TEST_P(CleanUpTest, GuardedBlockShowsTheMessageAndGoesOn)
{
    type(Rows{{1, 2e-9}});
    form->BtnTranClick();
    EXPECT_EQ(platform.errors(), (std::vector<std::string>{"This matrix isn't square."}));
    EXPECT_EQ(shown(), (Texts{{"1", "0"}})); // the clean-up after the block ran
}

INSTANTIATE_TEST_SUITE_P(Locales, CleanUpTest, ::testing::Values('.', ','), localeName);

} // namespace
} // namespace workspace
