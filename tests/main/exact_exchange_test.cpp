// Exact values through the clipboard and table files: fractions out, fractions back in, in
// either mode.
#include "exact_fixture.h"
#include "temp_folder.h"

#include "main/files/file_io.h"

#include <gtest/gtest.h>
#include <string>

namespace workspace {
namespace {

// Drives copy, paste, export and import through the form's own handlers, so the tests cover the
// route from menu to text and back.
class ExactExchangeTest : public ExactTest
{
protected:
    void exportTo(const std::string& path)
    {
        // The answer has to be waiting before the click, since the handler asks for the path while
        // it runs.
        platform.answerSaveFile(path);
        form->ExportMatrix1Click();
    }
    void import(const std::string& path)
    {
        platform.answerOpenFile(path);
        form->ImportMatrix1Click();
    }
    void floatingMode()
    {
        // Setting the box and calling its handler are two separate steps here; the handler is the
        // one that rewrites the editor's texts.
        form->CBExact.setChecked(false);
        form->CBExactClick();
    }

    TempFolder temp{"tabulon-exact"};
};

TEST_P(ExactExchangeTest, CopyAndPasteKeepTheFractions)
{
    type(Texts{{"1/3", "-2"}, {"0", "5"}});
    form->Copy1Click();
    EXPECT_EQ(platform.clipboardText(), "1/3;-2\r\n0;5");
    // One empty cell replaces the table, so both the size and the values seen later must come from
    // the clipboard.
    type(Texts{{""}});
    form->Paste1Click();
    // Transposing makes the form read the pasted texts as numbers: -2 moves from row 1, column 2
    // to row 2, column 1.
    form->BtnTranClick();
    EXPECT_EQ(shown(), (Texts{{"1/3", "0"}, {"-2", "5"}}));
    typeSingle(0);
    form->SGMatrix.setCell(0, 0, "-22/7");
    form->Copy1Click();
    EXPECT_EQ(platform.clipboardText(), "-22/7");
}

TEST_P(ExactExchangeTest, CopyAsTablePutsFractionsAndDecimalsForSpreadsheets)
{
    type(Texts{{"1/3", "-2"}, {"0", "5/4"}});
    form->CopyTable1Click();
    EXPECT_EQ(platform.clipboardText(), "1/3\t-2\n0\t5/4\n");
    const std::string s(1, platform.decimalSeparator());
    // The HTML carries decimals of 15 digits with the locale's separator, while the plain text
    // above keeps the fractions.
    EXPECT_EQ(platform.clipboardHtml(), "<table>\n<tr><td>0" + s +
                                            "333333333333333</td><td>-2</td></tr>\n"
                                            "<tr><td>0</td><td>1" +
                                            s + "25</td></tr>\n</table>\n");
    // Paste as Table reads the fractions back exactly.
    type(Texts{{""}});
    form->PasteTable1Click();
    EXPECT_EQ(shown(), (Texts{{"1/3", "-2"}, {"0", "5/4"}}));
    EXPECT_EQ(form->StatusBar1.text(StatusBar::Part::Note), "");
}

TEST_P(ExactExchangeTest, ExportWritesFractionsThatImportReadsInEitherMode)
{
    type(Texts{{"1/3", "-2"}, {"0.1", "5/4"}});
    exportTo(temp.file("m.csv"));
    exportTo(temp.file("m.txt"));
    // The decimal 0.1 was read as 1/10, so no field holds a decimal separator that could be taken
    // for the comma between fields.
    EXPECT_EQ(temp.read("m.csv"), "1/3,-2\n1/10,5/4\n");
    EXPECT_EQ(temp.read("m.txt"), "1/3 -2\n1/10 5/4\n");
    type(Texts{{""}});
    import(temp.file("m.txt"));
    EXPECT_EQ(shown(), (Texts{{"1/3", "-2"}, {"1/10", "5/4"}}));

    // The floating mode takes p/q rounded once: the shortest text of the nearest double.
    floatingMode();
    import(temp.file("m.csv"));
    EXPECT_EQ(shown(), local({{"0.3333333333333333", "-2"}, {"0.1", "1.25"}}));
    // Comparing with 1.0 / 3 without a tolerance shows that the 16 digits lead back to the very
    // same double.
    EXPECT_EQ(readMatrix(), (Rows{{1.0 / 3, -2}, {0.1, 1.25}}));
    EXPECT_EQ(form->StatusBar1.text(StatusBar::Part::Note), "");
    EXPECT_TRUE(platform.errors().empty());
}

TEST_P(ExactExchangeTest, AFieldThatIsNoNumberIsNamedWithoutCountingAsZero)
{
    // Two fields fail for different reasons: x is no number at all, and 1/0 has a zero
    // denominator.
    platform.setClipboardText("1/3\tx\n1/0\t2");
    form->PasteTable1Click();
    EXPECT_EQ(form->StatusBar1.text(StatusBar::Part::Note),
              "2 cells are not numbers: row 1, column 2, row 2, column 1.");
    floatingMode();
    form->PasteTable1Click();
    EXPECT_EQ(form->StatusBar1.text(StatusBar::Part::Note),
              "2 cells are not numbers and count as 0: row 1, column 2, row 2, column 1.");
    // The refused fields stay in the editor as they were pasted, even though the floating mode
    // counts them as 0.
    EXPECT_EQ(shown(), local({{"0.3333333333333333", "x"}, {"1/0", "2"}}));
}

TEST_P(ExactExchangeTest, SingleNumbersGoAsTheirBareText)
{
    typeSingle(0);
    // typeSingle takes a number, so the fraction is written into the cell afterwards.
    form->SGMatrix.setCell(0, 0, "7/8");
    form->CopyTable1Click();
    EXPECT_EQ(platform.clipboardText(), "7/8");
    exportTo(temp.file("x.txt"));
    EXPECT_EQ(temp.read("x.txt"), "7/8\n");
}

INSTANTIATE_TEST_SUITE_P(Locales, ExactExchangeTest, ::testing::Values('.', ','), localeName);

} // namespace
} // namespace workspace
