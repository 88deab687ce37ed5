// The keypad in exact mode: fractions in, fractions out, refusals exactly where the value says.
#include "exact_fixture.h"

#include "main/text/exact_text.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace workspace {
namespace {

using Command = void (TFormMain::*)();

// One press of a key: the texts typed, the handler called and the texts expected. The handler is a
// pointer to member, so a single loop can press different keys.
struct KeyCase
{
    const char* name;
    Texts typed;
    Command command;
    Texts shown;
};

TEST_P(ExactTest, KeysGiveTheHandComputation)
{
    // Two rows traced: in the triangular form the second row becomes 2 - 1/3 = 5/3 and 1 - 2/3 =
    // 1/3; the third becomes 1/3 and 5/3, and taking a fifth of the second from it leaves 5/3 -
    // 1/15 = 8/5. The control sum of 3/2 and -2.7 is 15/10 - 27/10 = -6/5.
    const KeyCase cases[] = {
        {"Inv of determinant 7",
         {{"2", "1", "0"}, {"1", "2", "1"}, {"0", "1", "3"}},
         &TFormMain::BtnInvClick,
         {{"5/7", "-3/7", "1/7"}, {"-3/7", "6/7", "-2/7"}, {"1/7", "-2/7", "3/7"}}},
        {"Det",
         {{"2", "1", "0"}, {"1", "2", "1"}, {"0", "1", "3"}},
         &TFormMain::BtnDefClick,
         {{"7"}}},
        {"Tri in fractions",
         {{"3", "1", "2"}, {"1", "2", "1"}, {"2", "1", "3"}},
         &TFormMain::BtnTriClick,
         {{"3", "1", "2"}, {"0", "5/3", "1/3"}, {"0", "0", "8/5"}}},
        {"Tri exchanges at an exact zero",
         {{"0", "1"}, {"2", "3"}},
         &TFormMain::BtnTriClick,
         {{"2", "3"}, {"0", "1"}}},
        {"Tran of typed fractions and decimals",
         {{"1/2", "0.25"}, {"3", "-1"}},
         &TFormMain::BtnTranClick,
         {{"1/2", "3"}, {"1/4", "-1"}}},
        {"Ctrl sums exactly",
         {{"1/2", "1/2"}, {"3/2", "-2.7"}},
         &TFormMain::BtnCtrlClick,
         {{"1/2", "1/2", "1"}, {"3/2", "-27/10", "-6/5"}}},
        {"Det of 1..16 is exactly 0",
         {{"1", "2", "3", "4"},
          {"5", "6", "7", "8"},
          {"9", "10", "11", "12"},
          {"13", "14", "15", "16"}},
         &TFormMain::BtnDefClick,
         {{"0"}}},
        {"Det of decimals", {{"0.1", "0.2"}, {"0.3", "0.4"}}, &TFormMain::BtnDefClick, {{"-1/50"}}},
        {"Identity of an empty top-left",
         {{"", "5"}, {"1/3", "2"}},
         &TFormMain::BtnEClick,
         {{"1", "0"}, {"0", "1"}}},
        {"Identity of a fraction",
         {{"1/2", "5"}, {"1/3", "2"}},
         &TFormMain::BtnEClick,
         {{"1/2", "0"}, {"0", "1/2"}}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        type(local(c.typed));
        (form.get()->*c.command)();
        EXPECT_EQ(shown(), c.shown);
        // A determinant leaves the editor in single number mode, so the box must be checked for
        // those rows and unchecked for all the others.
        EXPECT_EQ(form->CBSingle.checked(),
                  c.shown.size() == 1 && c.command == &TFormMain::BtnDefClick);
        EXPECT_TRUE(platform.errors().empty());
    }
}

// A key press that must be refused with exactly this message, leaving the editor and the list as
// they were.
struct RefusalCase
{
    const char* name;
    Texts typed;
    Command command;
    const char* message;
    bool recordsUndo; // as in the floating mode: a refused Tran or LU has recorded the editor
};

TEST_P(ExactTest, RefusalsComeExactlyWhereTheValueSays)
{
    // The decimals 0.1 to 0.9 are the matrix 1..9 over 10, so their determinant is exactly 0,
    // where doubles could leave a residue. The determinant with "abc" is asked of a 2 x 3 table,
    // yet the cell is named and not the shape: the texts are read before the size is judged.
    const RefusalCase cases[] = {
        {"Inv of 1..9",
         {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}},
         &TFormMain::BtnInvClick,
         "Matrix determinant is null. Matrix can't be inverted.",
         false},
        {"Inv of decimals that are singular",
         {{"0.1", "0.2", "0.3"}, {"0.4", "0.5", "0.6"}, {"0.7", "0.8", "0.9"}},
         &TFormMain::BtnInvClick,
         "Matrix determinant is null. Matrix can't be inverted.",
         false},
        {"Tran of 2 x 3",
         {{"1", "2", "3"}, {"4", "5", "6"}},
         &TFormMain::BtnTranClick,
         "This matrix isn't square.",
         true},
        {"LU needing an exchange",
         {{"0", "1"}, {"1", "0"}},
         &TFormMain::BtnLUClick,
         "Unable to decompose this matrix without row exchanges.",
         true},
        {"Det of a cell that is no number",
         {{"1", "2", "3"}, {"4", "5", "abc"}},
         &TFormMain::BtnDefClick,
         "Row 2, column 3: \"abc\" is not a number.",
         false},
        {"Tri of a typo",
         {{"1", "2"}, {"3", "4.5.6"}},
         &TFormMain::BtnTriClick,
         "Row 2, column 2: \"4.5.6\" is not a number.",
         false},
        {"Inv of a zero denominator",
         {{"1/0"}},
         &TFormMain::BtnInvClick,
         "Row 1, column 1: \"1/0\" is not a number.",
         false},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row expects exactly one message, so those of the row before have to go first.
        platform.clearErrors();
        // Typed without local(): a decimal point is accepted under the comma locale too.
        type(c.typed);
        const Texts before = shown();
        // Undo records are compared by address. A new record shows as a different pointer, even if
        // it should hold equal values.
        const auto* undo = form->undoValue();
        (form.get()->*c.command)();
        EXPECT_EQ(platform.errors(), std::vector<std::string>{c.message});
        EXPECT_EQ(shown(), before);
        EXPECT_EQ(form->undoValue() != undo, c.recordsUndo);
        // A refused LU must not leave one of its factors in the list.
        EXPECT_EQ(form->LVMatrix.count(), 0);
    }
}

// Outside a guarded block the refusal leaves the handler before anything changed.
TEST_P(ExactTest, ATextThatIsNoNumberChangesNothing)
{
    type(Texts{{"1", "2"}, {"3", "4"}});
    // A valid command first, so that there is an undo record whose survival can be checked below.
    form->BtnTranClick();
    const auto* undo = form->undoValue();
    type(Texts{{"1", "x"}, {"3", "4"}});
    // Here the exception leaves the handler, while Det, Tri and Inv hand the same text to the
    // platform as an error message.
    EXPECT_TRUE(throwsExactly<CellTextError>([&] { form->BtnPlusClick(); },
                                             "Row 1, column 2: \"x\" is not a number."));
    // The operand is stored only after the whole editor has been read, so the bad cell leaves no
    // pending operation.
    EXPECT_EQ(form->firstOperand(), nullptr);
    EXPECT_EQ(form->undoValue(), undo);
    EXPECT_EQ(shown(), (Texts{{"1", "x"}, {"3", "4"}}));
    // The top-left text of E is read as the floating mode reads it: as typed, before anything.
    type(Texts{{"half", "0"}, {"0", "1"}});
    EXPECT_TRUE(throwsExactly<CellTextError>([&] { form->BtnEClick(); },
                                             "Row 1, column 1: \"half\" is not a number."));
    EXPECT_EQ(shown(), (Texts{{"half", "0"}, {"0", "1"}}));
    // A long text is quoted cut.
    std::string longText(60, '7');
    longText += 'q';
    type(Texts{{longText}});
    // The text has 61 characters, and the message quotes the first 40 followed by three dots.
    EXPECT_TRUE(throwsExactly<CellTextError>([&] { form->BtnAddClick(); },
                                             "Row 1, column 1: \"" + std::string(40, '7') +
                                                 "...\" is not a number."));
    EXPECT_EQ(form->LVMatrix.count(), 0);
}

// A text of 8 bytes can stand for a number of 100000 digits: a table of them is refused
// before its numbers are written out, and nothing changes; a few of them still compute.
TEST_P(ExactTest, ExponentsCannotMakeASmallEditorTakeHugeMemory)
{
    // The determinant is 10^99999 · 10^-99999 = 1. Two such cells stay far below the limit on
    // digits, so large exponents alone are no reason to refuse.
    Texts few(2, std::vector<std::string>(2, "0"));
    few[0][0] = "1e99999";
    few[1][1] = "1e-99999";
    type(few);
    form->BtnDefClick();
    EXPECT_EQ(shown(), (Texts{{"1"}}));

    // 110 cells of 100000 digits make 11000000, just over the limit; a 10 x 10 table would only
    // reach it. The table isn't square, so the refusal also has to come before the check of the
    // shape.
    Texts many(11, std::vector<std::string>(10, "1e99999"));
    type(many);
    form->BtnDefClick();
    // ASSERT and not EXPECT, because the next line indexes the list.
    ASSERT_EQ(platform.errors().size(), 1u);
    EXPECT_EQ(platform.errors()[0],
              "The exponents of the editor's exact values stand for more than 10000000 digits "
              "(\"1e99999\" is a number of 100000 digits): too many to compute with.");
    EXPECT_EQ(shown(), many);
    // The sizes of the exponents above and below the slash add up, whatever their sign or the case
    // of the E.
    EXPECT_EQ(exponentDigits("-2.5E+12/3e4"), 12 + 4);
}

TEST_P(ExactTest, EveryNumberFormReadsAtItsExactValue)
{
    // Both separators are read in either locale, spaces around the parts are ignored, an empty
    // cell counts as 0, and results are shown in lowest terms with the sign in front.
    const struct
    {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"4/6", "2/3"},
        {"-3", "-3"},
        {"0,1", "1/10"},
        {"0.1", "1/10"},
        {"1.5E3", "1500"},
        {"1e-3", "1/1000"},
        {" 3 / 4 ", "3/4"},
        {"", "0"},
        {"-0", "0"},
        {"0.125", "1/8"},
        {"+7", "7"},
        {"-12/8", "-3/2"},
        {"123456789012345678901234567890", "123456789012345678901234567890"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        type(Texts{{c.typed}});
        // Transposing a single cell leaves its value alone, so what appears is purely how the text
        // was read and written back.
        form->BtnTranClick();
        EXPECT_EQ(shown(), (Texts{{c.shown}}));
    }
    EXPECT_TRUE(platform.errors().empty());
}

struct ArithmeticCase
{
    const char* name;
    Texts first;
    // Whether the texts stand for a number or for a matrix. A single cell can be either, so the
    // table has to say which.
    bool firstSingle;
    Command operation;
    Texts second;
    bool secondSingle;
    Texts result;
};

TEST_P(ExactTest, OperatorsComputeExactly)
{
    // The matrix quotient multiplies by the inverse of B, {{1, -1}, {0, 1}}: the row (1, 2)
    // becomes (1, -1 + 2) = (1, 1) and (3, 4) becomes (3, -3 + 4) = (3, 1).
    const ArithmeticCase cases[] = {
        {"1/3 + 1/6", {{"1/3"}}, true, &TFormMain::BtnPlusClick, {{"1/6"}}, true, {{"1/2"}}},
        {"0.1 + 0.2", {{"0.1"}}, true, &TFormMain::BtnPlusClick, {{"0.2"}}, true, {{"3/10"}}},
        {"2/3 - 1", {{"2/3"}}, true, &TFormMain::BtnMinClick, {{"1"}}, true, {{"-1/3"}}},
        {"1/3 * 3", {{"1/3"}}, true, &TFormMain::BtnMultClick, {{"3"}}, true, {{"1"}}},
        {"1/3 / 2/3", {{"1/3"}}, true, &TFormMain::BtnDivClick, {{"2/3"}}, true, {{"1/2"}}},
        {"matrix sum",
         {{"1/2", "1"}},
         false,
         &TFormMain::BtnPlusClick,
         {{"1/2", "1/3"}},
         false,
         {{"1", "4/3"}}},
        {"quotient A B^-1",
         {{"1", "2"}, {"3", "4"}},
         false,
         &TFormMain::BtnDivClick,
         {{"1", "1"}, {"0", "1"}},
         false,
         {{"1", "1"}, {"3", "1"}}},
        {"matrix times number",
         {{"1", "2"}},
         false,
         &TFormMain::BtnMultClick,
         {{"1/3"}},
         true,
         {{"1/3", "2/3"}}},
        {"number times matrix",
         {{"3/2"}},
         true,
         &TFormMain::BtnMultClick,
         {{"2", "1/3"}},
         false,
         {{"3", "1/2"}}},
        {"matrix over number",
         {{"1", "2"}},
         false,
         &TFormMain::BtnDivClick,
         {{"4"}},
         true,
         {{"1/4", "1/2"}}},
    };
    for (const ArithmeticCase& c : cases) {
        SCOPED_TRACE(c.name);
        type(local(c.first));
        // The mode is set before the operator is pressed, since the operator takes the editor's
        // value as its first operand.
        form->CBSingle.setChecked(c.firstSingle);
        (form.get()->*c.operation)();
        type(local(c.second));
        form->CBSingle.setChecked(c.secondSingle);
        form->BtnIsClick();
        EXPECT_EQ(shown(), c.result);
        EXPECT_TRUE(platform.errors().empty());
    }
}

TEST_P(ExactTest, RepeatedEqualsAndTheStatusBar)
{
    typeSingle(0);
    form->SGMatrix.setCell(0, 0, "1/2");
    form->BtnPlusClick();
    EXPECT_EQ(form->StatusBar1.text(StatusBar::Part::Pending), "1/2 +");
    form->SGMatrix.setCell(0, 0, "1/3");
    form->BtnIsClick();
    EXPECT_EQ(shown(), (Texts{{"5/6"}}));
    // A second press applies the same operation and operand to the result shown: 5/6 + 1/3 = 7/6.
    form->BtnIsClick();
    EXPECT_EQ(shown(), (Texts{{"7/6"}}));
    // A quotient by 0 is unguarded, as every quotient is.
    form->BtnDivClick();
    form->SGMatrix.setCell(0, 0, "0");
    EXPECT_TRUE(
        throwsExactly<std::logic_error>([&] { form->BtnIsClick(); }, "Unable to divide by zero."));
}

TEST_P(ExactTest, UndoRedoAndTheListKeepExactValues)
{
    type(Texts{{"1/3", "2"}, {"0", "1"}});
    form->BtnInvClick();
    // The determinant is 1/3, so the inverse is 3 · {{1, -2}, {0, 1/3}}.
    EXPECT_EQ(shown(), (Texts{{"3", "-6"}, {"0", "1"}}));
    form->Undo1Click();
    EXPECT_EQ(shown(), (Texts{{"1/3", "2"}, {"0", "1"}}));
    // A second undo brings back what the first one replaced, so the record is exchanged with the
    // editor and not used up.
    form->Undo1Click();
    EXPECT_EQ(shown(), (Texts{{"3", "-6"}, {"0", "1"}}));

    form->EditName.setText("A");
    type(Texts{{"1/3", "2/7", "5"}});
    form->BtnAddClick();
    // The item is dereferenced next, so the test must stop here if nothing was added.
    ASSERT_EQ(form->LVMatrix.count(), 1);
    const ListItem& item = *form->LVMatrix.item(0);
    EXPECT_TRUE(isExactMatrix(*item.value()));
    // The number of columns comes before the number of rows.
    EXPECT_EQ(item.subItems(), (std::vector<std::string>{"3", "1"}));
    // Leaving exact mode, the stored matrix shows as doubles; back in exact mode exactly.
    form->CBExact.setChecked(false);
    form->CBExactClick();
    form->LVMatrix.userSelect(form->LVMatrix.item(0));
    EXPECT_EQ(shown(), local({{"0.333333333333333", "0.285714285714286", "5"}}));
    form->CBExact.setChecked(true);
    form->CBExactClick();
    // The selection is dropped first, so that choosing the same item counts as a new selection and
    // shows it in the current mode.
    form->LVMatrix.userSelect(nullptr);
    form->LVMatrix.userSelect(form->LVMatrix.item(0));
    EXPECT_EQ(shown(), (Texts{{"1/3", "2/7", "5"}}));
}

TEST_P(ExactTest, ValuesCrossTheModesAsTheirNumbers)
{
    // A double stored in the floating mode enters exact mode at its shortest text's value.
    showThroughList(makeMatrix({{0.1, 1.0 / 3}}));
    // 1.0 / 3 doesn't return as 1/3: its shortest text has sixteen threes, and that decimal is
    // taken literally over 10^16.
    EXPECT_EQ(shown(), (Texts{{"1/10", "3333333333333333/10000000000000000"}}));

    // Leaving exact mode writes every fraction as the decimal the floating mode reads.
    type(local({{"1/3", "2", "abc"}, {"-4/6", "0.5", "7/1"}}));
    form->CBExact.setChecked(false);
    form->CBExactClick();
    // Whole fractions lose their slash (7/1 becomes 7), while a text that is no number stays as
    // typed.
    EXPECT_EQ(shown(),
              local({{"0.333333333333333", "2", "abc"}, {"-0.666666666666667", "0.5", "7"}}));
    form->CBExact.setChecked(true);
    form->CBExactClick();
    // Going back converts nothing: the digits lost on leaving are not recovered, and the decimals
    // stay until a command reads them.
    EXPECT_EQ(shown(),
              local({{"0.333333333333333", "2", "abc"}, {"-0.666666666666667", "0.5", "7"}}));

    // An exact first operand meets the floating mode as doubles.
    typeSingle(0);
    // The quarter is stored as an exact operand by the plus key and is still exact when the mode
    // changes. It becomes a double only in the sum 0.25 + 0.5.
    form->SGMatrix.setCell(0, 0, "1/4");
    form->BtnPlusClick();
    form->CBExact.setChecked(false);
    form->CBExactClick();
    form->SGMatrix.setCell(0, 0, text(0.5));
    form->BtnIsClick();
    EXPECT_EQ(shown(), (Texts{{text(0.75)}}));
}

TEST_P(ExactTest, LeavingExactModeConvertsInALongJobThatCancelsBackToExactMode)
{
    // Large enough for several pieces on every worker count; one cell far inside.
    const int n = 600;
    // The size must be set before the cells. Note that setCell takes the column first and the row
    // second.
    form->CSpinEditMatrixRows.setValue(n);
    form->CSpinEditMatrixCols.setValue(n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            form->SGMatrix.setCell(c, r, std::to_string(r + 1) + "/" + std::to_string(c + 3));
    form->SGMatrix.setCell(n - 1, n - 2, "abc");

    // Cancelled: no text changes and the box is checked again.
    platform.cancelAfter(0);
    form->CBExact.setChecked(false);
    form->CBExactClick();
    platform.cancelAfter(std::nullopt);
    // The user's click had already unchecked the box, so the handler has to put the check mark
    // back to match the texts.
    EXPECT_TRUE(form->CBExact.checked());
    EXPECT_EQ(platform.lastLongJob(), "Writing the fractions of a 600 x 600 editor as decimals");
    EXPECT_EQ(form->SGMatrix.cell(0, 0), "1/3");
    // Still unreduced, which shows that the typed text was left alone and not rewritten.
    EXPECT_EQ(form->SGMatrix.cell(n - 1, n - 1), "600/602");
    EXPECT_TRUE(platform.errors().empty());

    form->CBExact.setChecked(false);
    form->CBExactClick();
    EXPECT_FALSE(form->CBExact.checked());
    EXPECT_GE(platform.progressCalls(), 1);
    EXPECT_EQ(form->SGMatrix.cell(0, 0), text(1.0 / 3));
    EXPECT_EQ(form->SGMatrix.cell(n - 1, n - 1), text(600.0 / 602));
    EXPECT_EQ(form->SGMatrix.cell(n - 1, n - 2), "abc");
    // Column 7 of row 456 was typed as 457/10. A cell well inside the table tells whether the
    // pieces landed in their own places.
    EXPECT_EQ(form->SGMatrix.cell(7, 456), text(457.0 / 10));
}

// Read and shown on every worker, with numbers too large for a machine word.
TEST_P(ExactTest, ALargeEditorIsReadAndShownOnEveryWorker)
{
    const int n = 400;
    Texts texts(n, std::vector<std::string>(n));
    // Each entry is (r - c) / ((c + 1) · 10^21). The denominators are beyond 64 bits, which end
    // near 1.8 · 10^19.
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            texts[r][c] =
                std::to_string(r - c) + "/" + std::to_string(c + 1) + "000000000000000000000";
    type(texts);
    form->BtnTranClick();
    // Column 0 of row 1 now holds what was in row 0, column 1: (0 - 1) / (2 · 10^21).
    EXPECT_EQ(form->SGMatrix.cell(0, 1), "-1/2000000000000000000000");
    EXPECT_EQ(form->SGMatrix.cell(n - 1, 0), "399/1000000000000000000000");
    form->CopyTable1Click();
    // The first 27 characters are the 0 with its tab, then the 24 characters of the fraction and
    // its tab, so the check ends at a field border.
    EXPECT_EQ(platform.clipboardText().substr(0, 27), "0\t1/1000000000000000000000\t");
}

TEST_P(ExactTest, CleanUpIsExact)
{
    // No residues in exact mode: the automatic clean-up keeps a small exact entry.
    type(Texts{{"1/10000000", "1"}, {"1", "1"}});
    // The entry 1/10000000 lies below the 1e-6 used as EPS further down, yet it must survive a
    // command that shows its result.
    form->BtnTranClick();
    EXPECT_EQ(shown(), (Texts{{"1/10000000", "1"}, {"1", "1"}}));
    // Remove less compares exactly with EPS, typed with either separator.
    form->EditEPS.setText("0,1");
    type(Texts{{"1/20", "1/10", "-1/11", "-1/10"}});
    form->BtnByEPSClick();
    // The comparison is strict and by absolute value: 1/20 and -1/11 are below 1/10 and become 0,
    // while 1/10 and -1/10 are equal to it and stay.
    EXPECT_EQ(shown(), (Texts{{"0", "1/10", "0", "-1/10"}}));
    typeSingle(0);
    form->SGMatrix.setCell(0, 0, "-1/20");
    form->BtnByEPSClick();
    EXPECT_EQ(shown(), (Texts{{"0"}}));
    // An EPS that is no number is replaced by 1e-6, both for the comparison and in the box itself.
    // The entry of exactly 1/1000000 stays, since it isn't less.
    form->EditEPS.setText("tiny");
    type(Texts{{"1/2000000", "1/1000000"}});
    form->BtnByEPSClick();
    EXPECT_EQ(shown(), (Texts{{"0", "1/1000000"}}));
    EXPECT_EQ(form->EditEPS.text(), text(1e-6));
}

TEST_P(ExactTest, LUPutsExactFactorsIntoTheList)
{
    form->EditName.setText("A");
    type(Texts{{"2", "1"}, {"4", "5"}});
    form->BtnLUClick();
    // The items are selected by position below, so their order matters: L first, then U.
    ASSERT_EQ(captions(), (std::vector<std::string>{"A_MatrixL", "A_MatrixU"}));
    form->LVMatrix.userSelect(form->LVMatrix.item(0));
    // The multiplier is 4 / 2 = 2 and the second pivot 5 - 2 · 1 = 3. L carries the ones on its
    // diagonal and U the pivots.
    EXPECT_EQ(shown(), (Texts{{"1", "0"}, {"2", "1"}}));
    form->LVMatrix.userSelect(form->LVMatrix.item(1));
    EXPECT_EQ(shown(), (Texts{{"2", "1"}, {"0", "3"}}));
}

TEST_P(ExactTest, RandomFillsDrawSmallFractionsFromTheClock)
{
    type(Texts{{"", "", ""}, {"", "", ""}});
    form->BtnRndFloatClick();
    const Texts first = shown();
    // The values are random, so the test holds them to their bounds: at most 99 in size, with
    // denominators of one digit.
    for (const auto& row : first) {
        for (const std::string& entry : row) {
            SCOPED_TRACE(entry);
            const auto value = exact::Rational::parse(entry);
            ASSERT_TRUE(value);
            EXPECT_LE(value->abs(), exact::Rational(99));
            // A drawn value that reduces to a whole number has no slash, so there is no
            // denominator to check.
            const auto slash = entry.find('/');
            if (slash != std::string::npos) {
                EXPECT_LE(std::stoi(entry.substr(slash + 1)), 9);
            }
        }
    }
    form->BtnRndFloatClick();
    EXPECT_EQ(shown(), first); // the same clock second draws the same
    form->BtnRndIntClick();
    for (const auto& row : shown())
        for (const std::string& entry : row)
            EXPECT_LE(std::abs(std::stoi(entry)), 32767) << entry;
    typeSingle(0);
    form->SGMatrix.setCell(0, 0, "7/2"); // Rnd below 3, the whole part
    // One draw could fall below the bound by chance, so twenty clock readings give twenty separate
    // draws.
    for (int second = 0; second < 20; ++second) {
        platform.setClock(second);
        // The draw before replaced the cell, so the bound has to be typed again.
        form->SGMatrix.setCell(0, 0, "7/2");
        form->BtnRndIntClick();
        EXPECT_LT(std::stoi(shown()[0][0]), 3);
    }
}

TEST_P(ExactTest, CellDescriptionAddsTheDecimalValue)
{
    // Built by parts: GCC 12 warns falsely (-Wrestrict) about "literal" + std::string here.
    const auto local = [this](std::string text) {
        // Hides the fixture's function of the same name, which works on a whole table, with one
        // for a single text.
        std::replace(text.begin(), text.end(), '.', platform.decimalSeparator());
        return text;
    };
    EXPECT_EQ(form->cellDescription("-1/3"), local("-1/3 = -0.333333333333333"));
    EXPECT_EQ(form->cellDescription("7"), "7");
    // The text comes back as typed, spaces included, when there is no decimal value to add.
    EXPECT_EQ(form->cellDescription(" 7 "), " 7 ");
    EXPECT_EQ(form->cellDescription("abc"), "abc");
    EXPECT_EQ(form->cellDescription("1/80000"), local("1/80000 = 1.25E-5"));
    // A 1 with thirty zeros. Although it is a whole number, it has more digits than the decimal
    // form shows, so the short form is added.
    std::string large(31, '0');
    large[0] = '1';
    std::string described = large;
    described.append(" = 1E30");
    EXPECT_EQ(form->cellDescription(large), described);
    form->CBExact.setChecked(false);
    EXPECT_EQ(form->cellDescription("-1/3"), "-1/3");
}

// Every exact command runs as a long job: it reports progress, a cancel leaves everything as it
// was, and a result too large for memory is refused up front with a message saying so.
TEST_P(ExactTest, ExactCommandsAreLongJobsThatCancelAndRefuseWhatCannotFit)
{
    // One-digit integers from a fixed generator: invertible, with work enough to report on.
    Texts large(80, std::vector<std::string>(80));
    // Unsigned arithmetic wraps at 32 bits, so the same 80 x 80 table arises on every platform.
    std::uint32_t state = 24;
    for (auto& row : large)
        for (std::string& entry : row) {
            state = state * 1664525u + 1013904223u;
            // The upper 16 bits modulo 19 give 0 to 18, shifted to -9 to 9.
            entry = std::to_string(static_cast<int>(state >> 16) % 19 - 9);
        }
    type(large);
    // Creates an undo record and a known editor content, against which the cancelled commands are
    // measured.
    form->BtnTranClick();
    const auto* undo = form->undoValue();
    const Texts before = shown();
    const std::vector<std::pair<const char*, Command>> commands = {
        {"Inverse", &TFormMain::BtnInvClick}, {"Determinant", &TFormMain::BtnDefClick}};
    for (const auto& [what, command] : commands) {
        SCOPED_TRACE(what);
        platform.cancelAfter(0);
        // Counted before the call, so that exactly one more long job can be demanded of each
        // command.
        const int runs = platform.longRuns();
        (form.get()->*command)();
        EXPECT_EQ(platform.longRuns(), runs + 1);
        EXPECT_EQ(platform.lastLongJob(), std::string(what) + " of a 80 x 80 matrix");
        EXPECT_EQ(shown(), before);
        EXPECT_EQ(form->undoValue(), undo);
        // A cancel is the user's wish and no failure, so no message may appear.
        EXPECT_TRUE(platform.errors().empty());
    }
    platform.cancelAfter(std::nullopt);
    form->BtnInvClick();
    EXPECT_GT(platform.progressCalls(), 2);

    // The limit lies outside the form and would outlast this test. The destructor puts it back to
    // 0 even when the ASSERT below returns early.
    struct Limit
    {
        Limit() { exact::SetMemoryLimit(1 << 20); }
        ~Limit() { exact::SetMemoryLimit(0); }
    } limit;
    // The inverse has replaced the editor's content, so the table is typed once more.
    type(large);
    form->BtnInvClick();
    ASSERT_EQ(platform.errors().size(), 1u);
    // rfind starting at position 0 asks whether the message begins with this text. The amount that
    // follows is left open.
    EXPECT_EQ(platform.errors()[0].rfind("The exact result would need about ", 0), 0u)
        << platform.errors()[0];
    EXPECT_EQ(shown(), large);
}

// Runs the tests of this suite once per decimal separator, which is why expected decimals go
// through local() or text().
INSTANTIATE_TEST_SUITE_P(Locales, ExactTest, ::testing::Values('.', ','), localeName);

} // namespace
} // namespace workspace
