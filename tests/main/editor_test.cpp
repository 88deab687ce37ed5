/*
 * Tests how the form's editor turns cell texts into numbers and values back into texts, and how
 * its size and Single setting follow along. Reading goes through the visible cells, converts each
 * text and writes the normalised text back, so a test that needs the original texts must look
 * before it reads. Showing a value sets the size and clears texts beyond it, whereas changing a
 * spinner only hides or reveals them. Operands, results and undo serve as the ways in and out of
 * the editor. The parameterised tests run with a decimal point and with a comma.
 */
#include "workspace_fixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <utility>

namespace workspace {
namespace {

using mathmatrix::Matrix;
using mathmatrix::MatrixSingle;

class EditorTest : public LocaleTest
{
};

// One typed text, the number it must read as, and what the cell must show afterwards in the point
// and the comma locale.
struct TypedCase
{
    const char* name;
    const char* typed;
    double reads;
    const char* pointShows;
    const char* commaShows;
};

TEST_P(EditorTest, ReadingNormalisesEitherSeparatorAndZeroesWhatDoesNotConvert)
{
    // Text that converts keeps its form apart from the separator, so blanks and trailing zeros
    // stay. Text that does not convert, including 1e999, which is beyond the range of a double,
    // turns into "0" in the cell.
    const TypedCase cases[] = {
        {"Point", "2.5", 2.5, "2.5", "2,5"},
        {"Comma", "2,5", 2.5, "2.5", "2,5"},
        {"CommaIsNeverThousands", "1,000", 1.0, "1.000", "1,000"},
        {"TrailingZerosKept", "1.50", 1.5, "1.50", "1,50"},
        {"TwoSeparators", "1.2.3", 0.0, "0", "0"},
        {"Letters", "abc", 0.0, "0", "0"},
        {"Empty", "", 0.0, "0", "0"},
        {"Blanks", " 7 ", 7.0, " 7 ", " 7 "},
        {"Exponent", "-1e3", -1000.0, "-1e3", "-1e3"},
        {"TooLarge", "1e999", 0.0, "0", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        type(Texts{{c.typed}});
        EXPECT_EQ(readMatrix(), (Rows{{c.reads}}));
        EXPECT_EQ(form->SGMatrix.cell(0, 0), comma() ? c.commaShows : c.pointShows);
        EXPECT_EQ(form->commaDecimal(), comma());
    }
}

// One typed fraction with the double it must read as. A zero result alone does not tell whether
// the text was accepted, so the flag records that separately.
struct FractionCase
{
    const char* name;
    std::string typed;
    double reads;
    bool kept; // the cell still shows the text as typed, else "0"
};

// Exact mode leaves fractions in the cells; the floating mode reads each as the double nearest
// to it instead of silently as 0.
TEST_P(EditorTest, AFractionReadsAsTheNearestDouble)
{
    // A one with 400 zeros is far beyond the largest double, about 1.8e308. As a denominator it
    // gives a quotient that rounds to 0 and the text is kept; as a numerator it makes the fraction
    // unreadable.
    const std::string zeros(400, '0');
    const FractionCase cases[] = {
        {"Third", "1/3", 1.0 / 3.0, true},
        {"NegativeUnreduced", "-2/4", -0.5, true},
        {"BlanksAroundTheSlash", " 3 / 4 ", 0.75, true},
        // 2^53 + 1 is no double: dividing the rounded doubles gives 3002399751580330.5.
        {"RoundedOnceFromTheQuotient", "9007199254740993/3", 3002399751580331.0, true},
        {"BelowTheDoubleRange", "1/1" + zeros, 0.0, true},
        {"BeyondTheDoubleRange", "1" + zeros + "/1", 0.0, false},
        {"ZeroDenominator", "1/0", 0.0, false},
        {"SignedDenominator", "1/-3", 0.0, false},
        {"DecimalNumerator", "1.5/2", 0.0, false},
        {"TwoSlashes", "1/2/3", 0.0, false},
        {"SlashAlone", "/", 0.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        type(Texts{{c.typed}});
        EXPECT_EQ(readMatrix(), (Rows{{c.reads}}));
        EXPECT_EQ(form->SGMatrix.cell(0, 0), c.kept ? c.typed : "0");
    }
}

TEST_P(EditorTest, FractionsReachEveryReadingOfTheEditor)
{
    // A block large enough for the workers, a single number, and the operation's result.
    const int size = 300;
    form->CSpinEditMatrixRows.setValue(size);
    form->CSpinEditMatrixCols.setValue(size);
    // Only the last cell is filled, so the check fails if the reading of a large block stops short
    // of its end.
    form->SGMatrix.setCell(size - 1, size - 1, "1/3");
    form->BtnPlusClick();
    EXPECT_EQ(static_cast<const Matrix*>(form->firstOperand())->GetCell(size - 1, size - 1),
              1.0 / 3.0);

    // 1/8 and 1/4 are exact in binary, so their sum is exactly 0.375 and the expected text depends
    // on no rounding.
    type(Texts{{"1/8"}});
    form->CBSingle.setChecked(true);
    form->BtnPlusClick();
    type(Texts{{"1/4"}});
    form->CBSingle.setChecked(true);
    form->BtnIsClick();
    EXPECT_EQ(form->SGMatrix.cell(0, 0), comma() ? "0,375" : "0.375");
}

TEST_P(EditorTest, ReadingTwiceGivesEqualValues)
{
    type(Texts{{"1,5", "x"}, {"", "2.25"}});
    const Rows first = readMatrix();
    EXPECT_EQ(first, (Rows{{1.5, 0}, {0, 2.25}}));
    // The first reading has rewritten the cells, with "x" and the empty one now "0". The second
    // reads those new texts and must arrive at the same numbers.
    EXPECT_EQ(readMatrix(), first);
}

TEST_P(EditorTest, SingleModeReadsOnlyTheTopLeftCell)
{
    typeSingle(4);
    form->BtnPlusClick();
    EXPECT_TRUE(isSingleValue(form->firstOperand(), 4));
    // With Single off, the same cell reads as a 1 x 1 matrix instead of a number.
    form->CBSingle.setChecked(false);
    EXPECT_EQ(readMatrix(), (Rows{{4}}));

    form->SGMatrix.setCell(0, 0, "junk");
    form->CBSingle.setChecked(true);
    form->BtnPlusClick();
    EXPECT_TRUE(isSingleValue(form->firstOperand(), 0));
    EXPECT_EQ(form->SGMatrix.cell(0, 0), "0");
}

TEST_P(EditorTest, ShowingWritesFifteenDigitTextsInTheLocalesFormat)
{
    // With fifteen digits, 0.1 + 0.2, stored as 0.30000000000000004, shows as 0.3, while very
    // small and very large values take an exponent with a capital E.
    showThroughList(makeMatrix({{1.0 / 3.0, -1.5e-7}, {0.1 + 0.2, 1e15}, {2, -0.5}}));
    const char* third = comma() ? "0,333333333333333" : "0.333333333333333";
    const char* small = comma() ? "-1,5E-7" : "-1.5E-7";
    const char* half = comma() ? "-0,5" : "-0.5";
    const char* tenth3 = comma() ? "0,3" : "0.3";
    EXPECT_EQ(shown(), (Texts{{third, small}, {tenth3, "1E15"}, {"2", half}}));
    EXPECT_EQ(form->CSpinEditMatrixRows.value(), 3);
    EXPECT_EQ(form->CSpinEditMatrixCols.value(), 2);
    EXPECT_EQ(form->SGMatrix.rowCount(), 3);
    EXPECT_EQ(form->SGMatrix.colCount(), 2);
    EXPECT_FALSE(form->CBSingle.checked());
    EXPECT_FALSE(form->CBSingle.enabled());
    // Reading back gives the entries rounded to 15 significant digits.
    EXPECT_EQ(readMatrix()[0][0], 0.333333333333333);
}

TEST_P(EditorTest, ShowingASingleNumberChecksSingle)
{
    type(Rows{{1, 2}, {3, 4}});
    // The editor held 2 x 2 numbers before. If showing the single value only hid them, they would
    // reappear when the spinners grow again below.
    showThroughList(std::make_unique<MatrixSingle>(0.1 + 0.2));
    EXPECT_EQ(shown(), (Texts{{comma() ? "0,3" : "0.3"}}));
    EXPECT_TRUE(form->CBSingle.checked());
    EXPECT_TRUE(form->CBSingle.enabled());
    // The value is the whole editor: growing it again shows empty cells.
    form->CSpinEditMatrixRows.setValue(2);
    form->CSpinEditMatrixCols.setValue(2);
    EXPECT_EQ(shown(), (Texts{{comma() ? "0,3" : "0.3", ""}, {"", ""}}));
}

TEST_P(EditorTest, ShrinkingAndGrowingBringsTextsBack)
{
    type(Rows{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    form->CSpinEditMatrixRows.setValue(2);
    form->CSpinEditMatrixCols.setValue(2);
    // Reading at the smaller size covers the visible cells only, so the hidden texts are neither
    // used nor rewritten.
    EXPECT_EQ(readMatrix(), (Rows{{1, 2}, {4, 5}}));
    form->CSpinEditMatrixRows.setValue(3);
    form->CSpinEditMatrixCols.setValue(3);
    EXPECT_EQ(shown(), (Texts{{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}}));
}

TEST_P(EditorTest, AShownValueClearsEveryTextBeyondIt)
{
    const Texts old{{"11", "12", "13"}, {"14", "15", "16"}, {"17", "18", "19"}};
    // Each route below ends with 1 2 / 4 5 in a 2 x 2 editor, so one expected table serves them
    // all once the editor is 3 x 3 again.
    const Texts grown{{"1", "2", ""}, {"4", "5", ""}, {"", "", ""}};
    // Each way a value reaches the editor: a recalled item, a result, Undo and Redo.
    const std::pair<const char*, std::function<void()>> shows[] = {
        {"Recalled",
         [&] {
             showThroughList(makeMatrix({{1, 2}, {4, 5}}));
         }},
        {"Result",
         [&] {
             type(Texts{{"1", "4"}, {"2", "5"}}); // the old third row and column stay hidden
             form->BtnTranClick();
         }},
        {"Undo",
         [&] {
             type(Texts{{"1", "2"}, {"4", "5"}});
             form->BtnTranClick(); // records 1 2 / 4 5
             type(old);
             form->Undo1Click();
         }},
        {"Redo",
         [&] {
             form->BtnTranClick(); // records the 3 x 3
             type(Texts{{"1", "2"}, {"4", "5"}});
             form->Undo1Click(); // the 3 x 3 again; 1 2 / 4 5 becomes the redo
             form->Undo1Click();
         }},
    };
    for (const auto& [name, show] : shows) {
        SCOPED_TRACE(name);
        // Starting from a full 3 x 3 means that there are texts in the third row and column for
        // the shown value to clear.
        type(old);
        show();
        // Growing reveals whatever was left behind. The texts are compared before the reading,
        // because reading turns the empty cells into "0".
        form->CSpinEditMatrixRows.setValue(3);
        form->CSpinEditMatrixCols.setValue(3);
        EXPECT_EQ(shown(), grown);
        EXPECT_EQ(readMatrix(), (Rows{{1, 2, 0}, {4, 5, 0}, {0, 0, 0}}));
    }
    // Texts far outside the table go as well, and a single number keeps only its cell.
    form->SGMatrix.setCell(500, 700, "x");
    showThroughList(std::make_unique<MatrixSingle>(7));
    EXPECT_EQ(form->SGMatrix.filledCells(), 1u);
    EXPECT_EQ(form->SGMatrix.cell(0, 0), "7");
}

INSTANTIATE_TEST_SUITE_P(Locales, EditorTest, ::testing::Values('.', ','), localeName);

TEST_F(WorkspaceTest, ALocaleWithAnotherSeparatorReadsOnlyWholeNumbers)
{
    platform.setDecimalSeparator(';');
    // "7" holds no separator and is not affected, while "2;5" uses the locale's own and reads as
    // 2.5.
    type(Texts{{"1.5", "7", "2;5"}});
    EXPECT_EQ(readMatrix(), (Rows{{0, 7, 2.5}}));
    EXPECT_TRUE(form->commaDecimal());
    EXPECT_EQ(form->SGMatrix.cell(0, 0), "0"); // "1.5" became "1,5", which does not convert
}

TEST_F(WorkspaceTest, SingleIsAvailableOnlyOnAOneByOneEditor)
{
    form->CBSingle.setChecked(true);
    // Leaving 1 x 1 both unchecks and disables Single. Returning to 1 x 1 enables it again but
    // does not restore the check, and 1 x 3 on the way is still not enough.
    form->CSpinEditMatrixRows.setValue(2);
    EXPECT_FALSE(form->CBSingle.checked());
    EXPECT_FALSE(form->CBSingle.enabled());
    form->CSpinEditMatrixCols.setValue(3);
    form->CSpinEditMatrixRows.setValue(1);
    EXPECT_FALSE(form->CBSingle.enabled());
    form->CSpinEditMatrixCols.setValue(1);
    EXPECT_TRUE(form->CBSingle.enabled());
    EXPECT_FALSE(form->CBSingle.checked());
}

TEST_F(WorkspaceTest, TableFollowsTheSpinnersWithinTheirRange)
{
    // The spinners clamp to 1 through 10000, and the table takes the clamped sizes, not the
    // requested ones.
    form->CSpinEditMatrixRows.setValue(20000);
    form->CSpinEditMatrixCols.setValue(0);
    EXPECT_EQ(form->SGMatrix.rowCount(), 10000);
    EXPECT_EQ(form->SGMatrix.colCount(), 1);
}

TEST_F(WorkspaceTest, ASizeChangeDropsTheSecondOperandAndNothingElse)
{
    type(Rows{{1, 2}, {3, 4}});
    form->BtnPlusClick();
    form->BtnIsClick();
    ASSERT_NE(form->secondOperand(), nullptr);
    // A value of the editor's present size runs no spinner handler.
    showThroughList(makeMatrix({{5, 6}, {7, 8}}));
    EXPECT_NE(form->secondOperand(), nullptr);
    // Going from 2 x 2 to 1 x 3 changes both spinners. That drops the second operand, while the
    // first one stays.
    showThroughList(makeMatrix({{1, 2, 3}}));
    EXPECT_EQ(form->secondOperand(), nullptr);
    EXPECT_NE(form->firstOperand(), nullptr);
}

TEST_F(WorkspaceTest, ReadingALargeEditorReportsOneBlock)
{
    GridReports counter;
    // The observer is attached before the resizing, so reports from that step would be counted as
    // well.
    form->SGMatrix.setObserver(&counter);
    form->CSpinEditMatrixRows.setValue(300);
    form->CSpinEditMatrixCols.setValue(200);
    form->BtnPlusClick(); // every empty cell becomes "0"
    EXPECT_EQ(counter.cells, 0);
    // The pair is columns, then rows. The 60,000 rewritten cells must arrive as this one report
    // and not one by one.
    EXPECT_EQ(counter.blocks, (std::vector<std::pair<int, int>>{{200, 300}}));
    EXPECT_EQ(form->SGMatrix.filledCells(), 60000u);
    // The counter is local to this test while the form belongs to the fixture and outlives it, so
    // the grid must let go of the pointer first.
    form->SGMatrix.setObserver(nullptr);
}

} // namespace
} // namespace workspace
