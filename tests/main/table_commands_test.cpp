#include "temp_folder.h"
#include "workspace_fixture.h"

#include "main/controls/values.h"
#include "main/files/file_io.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <sys/stat.h>

namespace workspace {
namespace {

namespace fs = std::filesystem;

// Entries whose every bit matters: the extremes and texts that six or 15 digits lose. (-0
// cannot stand in a matrix read from the editor: it reads as 0.)
const Rows kExact = {
    {1.0 / 3.0, -5e-7, 1e-9, 0.1 + 0.2},
    {std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
     -std::numeric_limits<double>::min(), 123456789.98765432},
};

// Turns numbers into their bit patterns, so that a comparison also tells 0 from -0 and a failure
// shows the bits that differ.
std::vector<std::vector<std::uint64_t>> bitsOf(const Rows& rows)
{
    std::vector<std::vector<std::uint64_t>> bits;
    for (const auto& row : rows) {
        bits.emplace_back();
        for (const double x : row)
            bits.back().push_back(std::bit_cast<std::uint64_t>(x));
    }
    return bits;
}

class TableCommandsTest : public LocaleTest
{
protected:
    // Types each number as its shortest exact text, as another program's table brings it.
    void showExact(const Rows& rows)
    {
        Texts texts;
        for (const auto& row : rows) {
            texts.emplace_back();
            for (const double x : row)
                texts.back().push_back(exactNumberText(x, platform.decimalSeparator()));
        }
        type(texts);
    }

    // Gives the path of a file in the test's folder. With no content nothing is created, which
    // serves export targets, missing files and paths of files that already exist.
    std::string file(const std::string& name, const std::string& content = {}) const
    {
        const std::string path = folder + "/" + name;
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before a command reads it.
        if (!content.empty())
            std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    static std::string contentOf(const std::string& path)
    {
        // The second argument is a size limit of 1 GiB, far above what these tests write.
        return readWholeFile(path, std::size_t{1} << 30);
    }

    void import(const std::string& path)
    {
        // The answer has to be in place before the click, which asks for the file at once.
        platform.answerOpenFile(path);
        form->ImportMatrix1Click();
    }

    void exportTo(const std::string& path)
    {
        platform.answerSaveFile(path);
        form->ExportMatrix1Click();
    }

    // Must stay above folder: members are initialised in the order of declaration, and folder
    // refers to a path inside this object.
    TempFolder temp{"tabulon-table"};
    const std::string& folder = temp.path();
};

TEST_P(TableCommandsTest, CopyAsTablePutsTabsLfAndExactNumbersWithTheirHtml)
{
    showExact({{1.0 / 3.0, 2}, {-1e300, 1e-9}});
    form->File1Click();
    form->CopyTable1Click();
    const std::string third = comma() ? "0,3333333333333333" : "0.3333333333333333";
    // Tabs stand between the cells and a line feed ends each row, the last one included.
    EXPECT_EQ(platform.clipboardText(), third + "\t2\n-1e+300\t1e-09\n");
    EXPECT_EQ(platform.clipboardHtml(),
              "<table>\n<tr><td>" + third +
                  "</td><td>2</td></tr>\n<tr><td>-1e+300</td><td>1e-09</td>"
                  "</tr>\n</table>\n");
    // Copying changes nothing in the editor, so it leaves nothing to undo.
    EXPECT_EQ(form->undoValue(), nullptr);

    typeSingle(2.5);
    form->CopyTable1Click();
    // A single number is copied bare, without a line feed, though its HTML is still a table.
    EXPECT_EQ(platform.clipboardText(), comma() ? "2,5" : "2.5");
    EXPECT_EQ(platform.clipboardHtml(), comma() ? "<table>\n<tr><td>2,5</td></tr>\n</table>\n"
                                                : "<table>\n<tr><td>2.5</td></tr>\n</table>\n");
}

// The table has 1001 x 1000 = 1,001,000 cells; the plain text is still complete.
TEST_P(TableCommandsTest, CopyAsTableLeavesOutTheHtmlOfTablesNoSpreadsheetTakes)
{
    form->CSpinEditMatrixRows.setValue(1001);
    form->CSpinEditMatrixCols.setValue(1000);
    form->CopyTable1Click();
    // Each row has 1000 cells of one character, 999 tabs and a line feed, 2000 characters in all.
    EXPECT_EQ(platform.clipboardText().size(), 1001u * 2000u);
    EXPECT_EQ(platform.clipboardHtml(), "");
}

TEST_P(TableCommandsTest, CopyAsTableThenPasteAsTableKeepsEveryBit)
{
    showExact(kExact);
    form->CopyTable1Click();
    // Overwrites the editor, so the numbers compared below must come from the clipboard.
    type(Rows{{0}});
    form->PasteTable1Click();
    EXPECT_EQ(bitsOf(readMatrix()), bitsOf(kExact));
}

// Large enough for every worker, with numbers too large for a machine word.
TEST_P(TableCommandsTest, ALargeTableOfFractionsReadsAsTheirNearestDoubles)
{
    const int n = 250;
    std::string text;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "\t" + std::string.
            if (c > 0) {
                text += '\t';
            }
            text += std::to_string(r + c + 1);
            text += "/3000000000000000000000";
        }
        text += "\n";
    }
    platform.setClipboardText(text);
    form->PasteTable1Click();
    EXPECT_EQ(readMatrix()[n - 1][n - 1], 499 / 3e21);
    EXPECT_TRUE(platform.errors().empty());
}

TEST_P(TableCommandsTest, CopyAsTableThenPasteAsTableKeepsAColumnAndASingleNumber)
{
    // No tab in either text: a column and a single number under a comma locale hold a ','
    // in every line, which must stay the decimal separator.
    const Rows column = {{1.0 / 3.0}, {-5e-7}, {0.1 + 0.2}};
    showExact(column);
    form->CopyTable1Click();
    type(Rows{{0, 0}});
    form->PasteTable1Click();
    EXPECT_EQ(bitsOf(readMatrix()), bitsOf(column));

    typeSingle(2.5);
    form->CopyTable1Click();
    type(Rows{{0, 0}});
    form->PasteTable1Click();
    EXPECT_EQ(shown(), (Texts{{comma() ? "2,5" : "2.5"}}));
}

TEST_P(TableCommandsTest, PasteAsTableSizesTheEditorToTheTable)
{
    type(Texts{{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}});
    const std::string decimal = comma() ? "1,5" : "1.5";
    platform.setClipboardText("1\t" + decimal + "\n 3 \n");
    form->PasteTable1Click();
    // The blanks around 3 are dropped, and the shorter second row is filled up with an empty cell.
    EXPECT_EQ(shown(), (Texts{{"1", decimal}, {"3", ""}}));
    EXPECT_TRUE(platform.errors().empty());
    // The table is the whole editor: growing it again shows empty cells, not the old texts.
    form->CSpinEditMatrixCols.setValue(3);
    form->CSpinEditMatrixRows.setValue(3);
    EXPECT_EQ(shown(), (Texts{{"1", decimal, ""}, {"3", "", ""}, {"", "", ""}}));
    form->CSpinEditMatrixCols.setValue(2);
    form->CSpinEditMatrixRows.setValue(2);

    // Recorded for Undo: the editor comes back as it was, its size included.
    form->Undo1Click();
    // Undo restores numbers rather than texts: the letters typed at the start read as 0 and come
    // back so.
    EXPECT_EQ(shown(), (Texts{{"0", "0", "0"}, {"0", "0", "0"}, {"0", "0", "0"}}));
}

TEST_P(TableCommandsTest, SpreadsheetNumbersReadAsNumbersAndTheRestIsCounted)
{
    struct Case
    {
        const char* name;
        std::string text;      // one field
        std::string dot;       // the cell under a point locale; "" for the field unchanged
        std::string commaCell; // under a comma locale
    };
    const Case cases[] = {
        {"unicode minus",
         "\xE2\x88\x92"
         "42",
         "-42", "-42"},
        {"figure dash",
         "\xE2\x80\x92"
         "1.5",
         "-1.5", "-1,5"},
        {"percent", "25.00%", "0.25", "0,25"},
        {"percent after a no-break space", "25,00\xC2\xA0%", "0.25", "0,25"},
        {"percent after a narrow no-break space", "12.5\xE2\x80\xAF%", "0.125", "0,125"},
        {"a tenth of a percent", "0.1%", "0.001", "0,001"},
        {"grouping and decimals under a comma", "1.234,5", "", "1234,5"},
        {"grouping alone under a comma", "1.000.000", "", "1000000"},
        {"grouping and decimals under a point", "\"1,234.5\"", "1234.5", ""},
        {"plain number", "7", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform.setClipboardText(c.text + "\tx\n");
        form->PasteTable1Click();
        const std::string expected = comma() ? c.commaCell : c.dot;
        const std::string unchanged =
            c.text.front() == '"' ? c.text.substr(1, c.text.size() - 2) : c.text;
        EXPECT_EQ(form->SGMatrix.cell(0, 0), expected.empty() ? unchanged : expected);
        // A field that still is no number stays as it was, and is counted.
        const bool firstCounted = expected.empty() && unchanged != "7";
        EXPECT_EQ(form->SGMatrix.cell(1, 0), "x");
        EXPECT_EQ(form->StatusBar1.text(StatusBar::Part::Note),
                  firstCounted ? "2 cells are not numbers and count as 0: row 1, column 1, "
                                 "row 1, column 2."
                               : "1 cell is not a number and counts as 0: row 1, column 2.");
    }
    platform.setClipboardText("1\t2\n");
    form->PasteTable1Click();
    EXPECT_EQ(form->StatusBar1.text(StatusBar::Part::Note), "");
}

TEST_P(TableCommandsTest, ATableThatGroupsItsDigitsGroupsThemInEveryField)
{
    // A spreadsheet's column in the format "#,##0" written as displayed: 1.000.000 proves
    // the grouping, so its -1.234 is -1234 too, not -1,234 (-1.234 under a point locale). A
    // leading 0 groups nothing.
    const char g = comma() ? '.' : ',';
    const char d = comma() ? ',' : '.';
    const auto t = [g, d](std::string text) {
        for (char& c : text)
            c = c == 'g' ? g : c == 'd' ? d : c;
        return text;
    };
    platform.setClipboardText(t("1g000g000\t\xE2\x88\x92"
                                "1g234\t999\n1g234\t-5g678%\t0g125\n"));
    form->PasteTable1Click();
    EXPECT_EQ(shown(), (Texts{{"1000000", "-1234", "999"}, {"1234", t("-56d78"), t("0g125")}}));
    // One number with grouping and decimals is proof as well.
    platform.setClipboardText(t("1g234d5\t2g500\n"));
    form->PasteTable1Click();
    EXPECT_EQ(shown(), (Texts{{t("1234d5"), "2500"}}));
    // Without such proof a single group stays the editor's decimal: 2,500 is 2.5.
    platform.setClipboardText(t("2g500\t7\n"));
    form->PasteTable1Click();
    EXPECT_EQ(shown(), (Texts{{t("2g500"), "7"}}));
    EXPECT_EQ(readMatrix(), (Rows{{2.5, 7}}));
}

TEST_P(TableCommandsTest, EnglishCommaSeparatedNumbersSplitInEitherLocale)
{
    platform.setClipboardText("1.5,2.5\n3.5,4.5\n");
    form->PasteTable1Click();
    EXPECT_EQ(shown(), comma() ? (Texts{{"1,5", "2,5"}, {"3,5", "4,5"}})
                               : (Texts{{"1.5", "2.5"}, {"3.5", "4.5"}}));
    EXPECT_EQ(form->StatusBar1.text(StatusBar::Part::Note), "");
    // Not every field a point number: under a comma, the commas are decimal separators.
    platform.setClipboardText("1,5 2,5\n");
    form->PasteTable1Click();
    EXPECT_EQ(shown(), comma() ? (Texts{{"1,5", "2,5"}}) : (Texts{{"1", "5 2", "5"}}));
    // A .txt file of the same kind imports alike.
    import(file("en.txt", "1.5,2.5\n"));
    EXPECT_EQ(shown(), comma() ? (Texts{{"1,5", "2,5"}}) : (Texts{{"1.5", "2.5"}}));
}

// A spreadsheet under a comma locale writes CSV with its decimals quoted ("1,5",2): the commas
// outside the quotes separate, in either locale, as Import of the same .csv reads them.
TEST_P(TableCommandsTest, QuotedDecimalsOfACommaLocaleCsvSplitAtTheOtherCommas)
{
    const char* const csv = "\"1,5\",2\n-3,4E-05\n\"0,1\",7\n";
    platform.setClipboardText(csv);
    form->PasteTable1Click();
    const Texts expected{{"1,5", "2"}, {"-3", "4E-05"}, {"0,1", "7"}};
    EXPECT_EQ(platform.errors(), std::vector<std::string>{});
    EXPECT_EQ(shown(), expected);
    import(file("quoted.txt", csv));
    EXPECT_EQ(shown(), expected);
}

TEST_P(TableCommandsTest, AColumnOfTheLocalesNumbersIsNotSplitAtItsCommas)
{
    // One column copied from a spreadsheet under a comma locale: a comma in every line, each
    // line one number (grouped, with a Unicode minus or a percent), never two integers.
    platform.setClipboardText("1,5\n2,25\n\xE2\x88\x92"
                              "0,125\n1.234,5\n12,5\xC2\xA0%\n");
    form->PasteTable1Click();
    if (comma())
        EXPECT_EQ(shown(), (Texts{{"1,5"}, {"2,25"}, {"-0,125"}, {"1234,5"}, {"0,125"}}));
    else
        EXPECT_EQ(form->CSpinEditMatrixCols.value(), 2);
    // One line that is no single number makes the text an English program's fields.
    platform.setClipboardText("1,5\n2.5,3.5\n");
    form->PasteTable1Click();
    EXPECT_EQ(shown(),
              comma() ? (Texts{{"1", "5"}, {"2,5", "3,5"}}) : (Texts{{"1", "5"}, {"2.5", "3.5"}}));
}

TEST_P(TableCommandsTest, PasteAsTableKeepsSingleModeForOneNumber)
{
    typeSingle(4);
    // A Windows line end after the number does not count as a second row.
    platform.setClipboardText("7\r\n");
    form->PasteTable1Click();
    EXPECT_TRUE(form->CBSingle.checked());
    form->BtnPlusClick();
    // Pressing plus takes the editor as an operand, which shows that 7 was read as a single value
    // and not as a 1 x 1 matrix.
    EXPECT_TRUE(isSingleValue(form->firstOperand(), 7));

    platform.setClipboardText("1 2");
    form->PasteTable1Click();
    // Two numbers do not fit single mode, so it is switched off and its box disabled.
    EXPECT_FALSE(form->CBSingle.checked());
    EXPECT_FALSE(form->CBSingle.enabled());
}

TEST_P(TableCommandsTest, RefusedPasteLeavesTheEditorAsItWas)
{
    type(Texts{{"1", "2"}});
    std::string tall;
    for (int i = 0; i < 12000; ++i)
        tall += "5\n";
    // One text has too many rows, the other opens a quote in its second field and does not close
    // it. Each brings one error, in this order.
    for (const std::string& text : {tall, std::string("1;\"2\n")}) {
        platform.setClipboardText(text);
        form->PasteTable1Click();
    }
    EXPECT_EQ(platform.errors(), (std::vector<std::string>{
                                     "The table has 12000 rows; at most 10000 fit in the editor.",
                                     "Line 1: the quote that opens field 2 does not close."}));
    EXPECT_EQ(shown(), (Texts{{"1", "2"}}));
    EXPECT_EQ(form->undoValue(), nullptr);
}

// A desktop clipboard decodes what is not UTF-8 into U+FFFD; Paste reads the raw bytes and
// refuses them as Import refuses the same bytes in a file.
TEST_P(TableCommandsTest, PasteAsTableRefusesClipboardBytesThatAreNotUtf8)
{
    type(Texts{{"1", "2"}});
    platform.setClipboardBytes("1 \xE9\n2 3\n");
    ASSERT_EQ(platform.clipboardText(), "1 \xEF\xBF\xBD\n2 3\n");
    form->PasteTable1Click();
    import(file("latin.txt", "1 \xE9\n2 3\n"));
    EXPECT_EQ(platform.errors(),
              (std::vector<std::string>{
                  "The text is not UTF-8: line 1 holds a byte that is no character.",
                  "\"latin.txt\" cannot be imported. The text is not UTF-8: line 1 holds a byte "
                  "that is no character."}));
    EXPECT_EQ(shown(), (Texts{{"1", "2"}}));
    EXPECT_EQ(form->undoValue(), nullptr);
}

// Import waits on the disk in a file job, which the window may abandon after Cancel; Export's
// writing runs on a thread of its own, so it stays an ordinary long job.
TEST_P(TableCommandsTest, ImportReadsInAFileJob)
{
    import(file("t.txt", "1 2\n"));
    EXPECT_EQ(platform.fileJobs(), 1);
    exportTo(file("e.csv"));
    EXPECT_EQ(platform.fileJobs(), 1);
    EXPECT_EQ(platform.longRuns(), 2);
}

TEST_P(TableCommandsTest, ExportWritesTheFileALinkPointsTo)
{
    type(Texts{{"1", "2"}});
    const std::string real = file("real.csv", "old\n");
    ASSERT_EQ(::symlink(real.c_str(), file("link.csv").c_str()), 0);
    exportTo(file("link.csv"));
    EXPECT_TRUE(platform.errors().empty());
    EXPECT_EQ(contentOf(real), "1,2\n");
    EXPECT_TRUE(fs::is_symlink(file("link.csv")));
}

// Export asks before it replaces a read-only file or one with other names; no means nothing is
// written.
TEST_P(TableCommandsTest, ExportAsksBeforeReplacingAReadOnlyOrHardLinkedFile)
{
    const struct
    {
        const char* name;
        bool readOnly;
        bool linked;
        bool answer;
        const char* question;
    } cases[] = {
        {"read-only, no", true, false, false, "m.csv is read-only. Replace it anyway?"},
        {"read-only, yes", true, false, true, "m.csv is read-only. Replace it anyway?"},
        {"linked, no", false, true, false,
         "m.csv has another name (a hard link), which keeps the old content: only this name "
         "gets the new one. Save anyway?"},
        {"linked, yes", false, true, true,
         "m.csv has another name (a hard link), which keeps the old content: only this name "
         "gets the new one. Save anyway?"},
    };
    type(Texts{{"7"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file("m.csv", "old\n");
        fs::remove(file("other.csv"));
        if (c.linked)
            fs::create_hard_link(path, file("other.csv"));
        ::chmod(path.c_str(), c.readOnly ? 0444 : 0644);
        platform.clearAsked();
        platform.answerConfirm(c.answer);
        exportTo(path);
        EXPECT_EQ(platform.asked(), (std::vector<std::string>{"Export Matrix", c.question}));
        EXPECT_EQ(contentOf(path), c.answer ? "7\n" : "old\n");
        if (c.linked) {
            EXPECT_EQ(contentOf(file("other.csv")), "old\n");
        }
        struct stat status
        {
        };
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, c.readOnly ? 0444u : 0644u);
        ::chmod(path.c_str(), 0644);
    }
    EXPECT_TRUE(platform.errors().empty());
}

TEST_P(TableCommandsTest, PasteAsTableIsEnabledWithTextOnTheClipboard)
{
    platform.clearClipboard();
    form->File1Click();
    EXPECT_FALSE(form->PasteTable1.enabled());
    platform.setClipboardText("1");
    // Opening the File menu is what brings the command's state up to date, so it is clicked again
    // after the clipboard changed.
    form->File1Click();
    EXPECT_TRUE(form->PasteTable1.enabled());
}

TEST_P(TableCommandsTest, ExportWritesCsvAndTextThatImportReadsBackBitForBit)
{
    showExact(kExact);
    exportTo(file("m.csv"));
    exportTo(file("m.txt"));
    // Files use the decimal point in both locales, with commas between the fields of a .csv and
    // blanks in a .txt.
    EXPECT_EQ(contentOf(file("m.csv")),
              "0.3333333333333333,-5e-07,1e-09,0.30000000000000004\n"
              "1.7976931348623157e+308,5e-324,-2.2250738585072014e-308,123456789.98765431\n");
    EXPECT_EQ(contentOf(file("m.txt")),
              "0.3333333333333333 -5e-07 1e-09 0.30000000000000004\n"
              "1.7976931348623157e+308 5e-324 -2.2250738585072014e-308 123456789.98765431\n");
    EXPECT_EQ(platform.lastLongJob(), "Export to \"m.txt\"");
    for (const char* name : {"m.csv", "m.txt"}) {
        SCOPED_TRACE(name);
        // Cleared before each import, so that neither the original nor the previous file's numbers
        // can pass for the imported ones.
        type(Rows{{0}});
        import(file(name));
        EXPECT_EQ(platform.lastLongJob(), "Import of \"" + std::string(name) + "\"");
        EXPECT_EQ(bitsOf(readMatrix()), bitsOf(kExact));
    }
    EXPECT_TRUE(platform.errors().empty());
}

TEST_P(TableCommandsTest, ANegativeZeroTextStaysNegativeInCopyExportAndTheList)
{
    // Every calculation reads -0 as 0; what keeps a value as typed keeps its sign.
    type(Texts{{"-0", comma() ? "-0,0" : "-0.0", "0"}});
    form->CopyTable1Click();
    EXPECT_EQ(platform.clipboardText(), "-0\t-0\t0\n");
    exportTo(file("z.txt"));
    EXPECT_EQ(contentOf(file("z.txt")), "-0 -0 0\n");
    form->BtnAddClick();
    const auto& stored = asMatrix(*form->LVMatrix.item(0)->value());
    EXPECT_TRUE(std::signbit(stored.Entries[0][0]));
    EXPECT_TRUE(std::signbit(stored.Entries[0][1]));
    EXPECT_FALSE(std::signbit(stored.Entries[0][2]));
}

TEST_P(TableCommandsTest, ExportOfASingleNumberIsOneLine)
{
    typeSingle(-1.25);
    exportTo(file("one.CSV"));
    // The ending counts in capitals too, and the file ends with a line feed where the clipboard
    // text has none.
    EXPECT_EQ(contentOf(file("one.CSV")), "-1.25\n");
}

TEST_P(TableCommandsTest, ImportReadsCommasInCsvFilesInEitherLocale)
{
    // A .csv always separates by commas; other files by the locale's rule.
    import(file("a.csv", "1.5,2\n"));
    EXPECT_EQ(shown(), (Texts{{"1.5", "2"}}));
    import(file("a.txt", "1,5 2,5\n"));
    // With a decimal comma the blank separates and two numbers result. With a decimal point the
    // commas separate, which gives the three fields "1", "5 2" and "5".
    EXPECT_EQ(shown(), (comma() ? Texts{{"1,5", "2,5"}} : Texts{{"1", "5 2", "5"}}));
}

TEST_P(TableCommandsTest, ImportIsRecordedForUndo)
{
    type(Texts{{"8"}});
    import(file("t.txt", "1 2\n3 4\n"));
    EXPECT_EQ(readMatrix(), (Rows{{1, 2}, {3, 4}}));
    form->Undo1Click();
    EXPECT_EQ(shown(), (Texts{{"8"}}));
}

TEST_P(TableCommandsTest, RefusedImportsLeaveTheEditorAsItWas)
{
    type(Texts{{"1", "2"}});
    // No content is given, so this file does not exist.
    const std::string missing = file("missing.csv");
    const std::string empty = file("empty.csv", "\n\n");
    const std::string binary = file("binary.txt", std::string("1 2\n\0\0", 6));
    // In UTF-8 the byte E9 opens a character of three bytes, but a line feed follows it.
    const std::string latin = file("latin.txt", "1 \xE9\n");
    import(missing);
    import(empty);
    import(binary);
    import(latin);
    import(folder); // a folder is no file
    // Stops here on a wrong count, as the checks below index into the list.
    ASSERT_EQ(platform.errors().size(), 5u);
    EXPECT_EQ(platform.errors()[0], "Cannot open \"" + missing + "\": No such file or directory.");
    EXPECT_EQ(platform.errors()[1],
              "\"empty.csv\" cannot be imported. The text holds no table: it is empty.");
    EXPECT_EQ(platform.errors()[2],
              "\"binary.txt\" cannot be imported. The text holds a NUL byte on line 2.");
    EXPECT_EQ(platform.errors()[3], "\"latin.txt\" cannot be imported. The text is not UTF-8: "
                                    "line 1 holds a byte that is no character.");
    EXPECT_EQ(platform.errors()[4], "Cannot read \"" + folder + "\": it is not a regular file.");
    EXPECT_EQ(shown(), (Texts{{"1", "2"}}));
    EXPECT_EQ(form->undoValue(), nullptr);
}

TEST_P(TableCommandsTest, CancelledDialogsAndProgressChangeNothing)
{
    type(Texts{{"1", "2"}});
    const std::string target = file("keep.csv", "old\n");
    platform.answerOpenFile(std::nullopt);
    form->ImportMatrix1Click();
    platform.answerSaveFile(std::nullopt);
    form->ExportMatrix1Click();
    // Without a chosen file no long job is started.
    EXPECT_EQ(platform.longRuns(), 0);

    // From here on long jobs are cancelled at once, so both commands start one and neither
    // finishes.
    platform.cancelAfter(0);
    import(file("t.txt", "5 6 7\n"));
    exportTo(target);
    EXPECT_EQ(platform.longRuns(), 2);
    EXPECT_EQ(shown(), (Texts{{"1", "2"}}));
    EXPECT_EQ(form->undoValue(), nullptr);
    // The target existed before, and a cancelled export must leave its old contents whole.
    EXPECT_EQ(contentOf(target), "old\n");
    EXPECT_EQ(fs::directory_entry(folder + "/t.txt").exists(), true);
    // The two entries are keep.csv and t.txt, so the cancelled export left no partial file beside
    // them.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
    EXPECT_TRUE(platform.errors().empty());
}

TEST_P(TableCommandsTest, FailedExportSaysWhyAndLeavesNoFile)
{
    type(Texts{{"1"}});
    // The folders on this path do not exist, so the file cannot be created.
    exportTo(folder + "/no/such/folder/m.csv");
    ASSERT_EQ(platform.errors().size(), 1u);
    EXPECT_NE(platform.errors()[0].find("m.csv"), std::string::npos);
    // Neither a file nor one of the missing folders was created.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 0);
}

// Runs each test with a decimal point and with a decimal comma.
INSTANTIATE_TEST_SUITE_P(Locales, TableCommandsTest, ::testing::Values('.', ','), localeName);

} // namespace
} // namespace workspace
