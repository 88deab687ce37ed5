// Sessions that hold exact values: the fractions as texts, marked exact, and the mode.
#include "exact_fixture.h"
#include "temp_folder.h"

#include "main/session/document.h"

#include <gtest/gtest.h>
#include <string>

namespace workspace {
namespace {

class ExactSessionTest : public ExactTest
{
protected:
    void saveAs(const std::string& name)
    {
        platform.answerSaveFile(folder.file(name));
        form->SaveSessionAs1Click();
    }

    // An exact matrix, an exact number and a matrix of doubles in the list; an exact editor.
    void fillSession()
    {
        form->EditName.setText("A");
        type(Texts{{"1/3", "-2"}, {"0", "22/7"}});
        form->BtnAddClick();
        form->EditName.setText("x");
        typeSingle(0);
        form->SGMatrix.setCell(0, 0, "-5/4");
        form->BtnAddClick();
        ListItem& floating = form->LVMatrix.addItem();
        floating.setCaption("d");
        floating.setValue(makeMatrix({{0.1, 0.0}}));
        type(Texts{{"1/2", "abc"}});
    }

    TempFolder folder{"tabulon-exact-session"};
};

TEST_P(ExactSessionTest, ExactValuesAreWrittenAsTheirTextsUnderTheNewVersion)
{
    fillSession();
    saveAs("work.tabulon");
    ASSERT_TRUE(platform.errors().empty()) << platform.errors().front();
    const std::string document = folder.read("work.tabulon");
    EXPECT_EQ(document,
              "{\"format\": \"tabulon-session\", \"version\": 2,\n"
              " \"matrices\": [\n"
              "  {\"name\": \"A\", \"exact\": true, \"rows\": 2, \"cols\": 2, \"entries\": [\n"
              "   [\"1/3\",\"-2\"],\n"
              "   [\"0\",\"22/7\"]]},\n"
              "  {\"name\": \"x\", \"exact\": true, \"single\": \"-5/4\"},\n"
              "  {\"name\": \"d\", \"rows\": 1, \"cols\": 2, \"entries\": [\n"
              "   [0.1,0]]}],\n"
              " \"editor\": {\"rows\": 1, \"cols\": 2, \"single\": false, \"exact\": true, "
              "\"cells\": [\n"
              "  [\"1/2\",\"abc\"]]},\n"
              " \"removeLessThan\": {\"auto\": true, \"eps\": \"0,000001\"}}\n");
}

TEST_P(ExactSessionTest, TheModeAloneKeepsTheFirstVersion)
{
    type(Texts{{"1/2"}});
    saveAs("mode.tabulon");
    const std::string document = folder.read("mode.tabulon");
    EXPECT_NE(document.find("\"version\": 1,"), std::string::npos);
    EXPECT_NE(document.find("\"single\": false, \"exact\": true, \"cells\""), std::string::npos);
    // Switching the mode is a change of the session.
    EXPECT_FALSE(form->sessionModified());
    form->CBExact.setChecked(false);
    EXPECT_TRUE(form->sessionModified());
}

INSTANTIATE_TEST_SUITE_P(Locales, ExactSessionTest, ::testing::Values('.', ','), localeName);

} // namespace
} // namespace workspace
