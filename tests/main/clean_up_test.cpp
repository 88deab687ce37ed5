/*
 * Drives the form's commands and compares the shown texts to pin down when small entries become
 * "0". Two rules are told apart: the explicit command compares entries with the threshold itself,
 * while the clean-up that follows other commands scales it by the entries around. Both take the
 * threshold from an edit field, whose text is replaced by a default when it does not convert.
 * Every test runs once per decimal separator, so expected texts are mostly built with the
 * fixture's formatter.
 */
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
    // Cleaning up this way leaves no value to undo.
    EXPECT_EQ(form->undoValue(), nullptr);
    EXPECT_TRUE(platform.errors().empty());

    // Single numbers follow the same strict comparison, so 0.001 itself stays, and the form must
    // remain in single mode.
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
        // Typed again because the first click already turned 5e-7 into 0. Had "0,5" been read as
        // 0.5, the 0.4 would vanish as it does in the comma locale.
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
    // For a single number the default does not step in: 5e-7 stays, though it is below one
    // millionth and was removed from the matrix above.
    typeSingle(5e-7);
    form->BtnByEPSClick();
    EXPECT_EQ(shown(), (Texts{{text(5e-7)}}));
}

TEST_P(CleanUpTest, TheThresholdIsConvertedAsTyped)
{
    form->EditEPS.setText(comma() ? "1.5" : "1,5"); // the other separator: not normalised
    // The entry 1 doubles as a probe: it would become 0 if the threshold were read as 1.5.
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
    // A 1 x 2 matrix cannot be transposed here, so its shape and the 1 stay, and only 2e-9
    // changes.
    form->BtnTranClick();
    EXPECT_EQ(platform.errors(), (std::vector<std::string>{"This matrix isn't square."}));
    EXPECT_EQ(shown(), (Texts{{"1", "0"}})); // the clean-up after the block ran
}

// The automatic clean-up after a command removes rounding residues, not small data.
TEST_P(CleanUpTest, AutomaticCleanUpKeepsSmallDataAndRemovesResidues)
{
    type(Rows{{2e6, 0}, {0, 4}});
    form->BtnInvClick();
    // 5e-7 is below one millionth but is the largest entry of its row and column, so its scaled
    // threshold is only about 5e-13 and it stays.
    EXPECT_EQ(shown(), (Texts{{text(5e-7), "0"}, {"0", text(0.25)}}));

    type(Rows{{1e-4, 0}, {0, 1e-4}});
    form->BtnDefClick();
    EXPECT_EQ(shown(), (Texts{{text(1e-8)}}));

    // Without the clean-up these results hold residues of about 1E-17 and 1E-14.
    const Rows a{{0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}, {0.7, 0.8, 1}};
    // The last entry is 1 rather than 0.9, which would make the rows dependent; the determinant is
    // -0.003, so an inverse exists.
    type(a);
    form->BtnTriClick();
    EXPECT_EQ(shown()[2][0], "0");
    EXPECT_EQ(shown()[2][1], "0");
    EXPECT_NE(shown()[2][2], "0");
    type(a);
    form->BtnInvClick();
    const Texts inverse = shown();
    type(a);
    form->BtnMultClick();
    // The inverse goes back in from its shown texts, so the product also carries their rounding;
    // its off-diagonal entries must still come out as exactly "0".
    type(inverse);
    form->BtnIsClick();
    const Texts product = shown();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            if (r != c) {
                EXPECT_EQ(product[r][c], "0") << r << ", " << c;
            }
        }
    }
}

TEST_P(CleanUpTest, AnEntryIsAResidueBesideItsRowOrItsColumn)
{
    // 1E-9 is a residue beside 1 in its row or in its column; 2E-9 stays beside entries
    // of 1E-5 at most (scale 1E-5 gives the threshold 1E-11).
    type(Rows{{1, 1e-9, 0}, {1e-9, 0, 2e-9}, {0, 1e-5, 1e-5}});
    // Transposing swaps the roles of rows and columns, and the two 1e-9 entries mirror each other,
    // so one is removed through its row and the other through its column.
    form->BtnTranClick();
    EXPECT_EQ(shown(),
              (Texts{{"1", "0", "0"}, {"0", "0", text(1e-5)}, {"0", text(2e-9), text(1e-5)}}));
}

TEST_P(CleanUpTest, RemoveLessKeepsThePlainThreshold)
{
    type(Rows{{2e6, 0}, {0, 4}});
    form->BtnInvClick();
    // The same 5e-7 that survived the automatic clean-up goes now, because it is compared with one
    // millionth directly.
    form->BtnByEPSClick();
    EXPECT_EQ(shown(), (Texts{{"0", "0"}, {"0", text(0.25)}}));
    typeSingle(1e-8);
    form->BtnByEPSClick();
    EXPECT_EQ(shown(), (Texts{{"0"}}));
}

TEST_P(CleanUpTest, SingleNumberArithmeticStaysAsComputed)
{
    typeSingle(1e-7);
    form->BtnPlusClick();
    // The sum of 2e-7 is below the default threshold and must still be shown.
    typeSingle(1e-7);
    form->BtnIsClick();
    EXPECT_EQ(shown(), (Texts{{text(2e-7)}}));
}

TEST_P(CleanUpTest, TheThresholdIsReadAfterEveryCommandThatCleansUp)
{
    // Nothing to remove, yet the text that does not convert is rewritten.
    const std::pair<const char*, void (TFormMain::*)()> commands[] = {
        {"Tran", &TFormMain::BtnTranClick}, {"Inv", &TFormMain::BtnInvClick},
        {"Det", &TFormMain::BtnDefClick},   {"LU", &TFormMain::BtnLUClick},
        {"Ctrl", &TFormMain::BtnCtrlClick}, {"Tri", &TFormMain::BtnTriClick},
    };
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        form->EditEPS.setText("abc");
        // Reset on each pass so that every command starts from a matrix, whatever the one before
        // left. The matrix is square with determinant 3, so it can also be inverted.
        form->CBSingle.setChecked(false);
        type(Rows{{2, 1}, {1, 2}});
        (form.get()->*command)();
        EXPECT_EQ(form->EditEPS.text(), "1E-6");
    }
    form->EditEPS.setText("abc");
    typeSingle(2);
    form->BtnPlusClick();
    // No second number is typed, so the 2 still shown serves as both operands and the result is 4.
    form->BtnIsClick();
    EXPECT_EQ(form->EditEPS.text(), "1E-6");
    EXPECT_EQ(shown(), (Texts{{"4"}}));
    // A threshold in the locale's format is used by the rule.
    form->EditEPS.setText(text(0.5));
    form->CBSingle.setChecked(false);
    // Beside a 1 the scaled threshold is 0.5 x 1, so 0.4 is removed; with the default it would
    // stay.
    type(Rows{{1, 0.4}, {0.4, 1}});
    form->BtnTranClick();
    EXPECT_EQ(shown(), (Texts{{"1", "0"}, {"0", "1"}}));
    EXPECT_EQ(form->EditEPS.text(), text(0.5));
}

INSTANTIATE_TEST_SUITE_P(Locales, CleanUpTest, ::testing::Values('.', ','), localeName);

} // namespace
} // namespace workspace
