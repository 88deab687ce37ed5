// The Function group in exact mode, and Rank, RREF and Null space in both modes.
#include "exact_fixture.h"

#include "main/controls/function_catalogue.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace workspace {
namespace {

class ExactFunctionsTest : public ExactTest
{
protected:
    // Picks the function by name and opens its form; inputs can be set and FunctionCallOKClick
    // called only after that.
    void call(const std::string& name)
    {
        const auto& items = form->ComBOperation.items();
        const auto found = std::find(items.begin(), items.end(), name);
        // A failed ASSERT returns from this helper alone, so the test that called it still runs
        // on.
        ASSERT_NE(found, items.end()) << name;
        form->ComBOperation.setItemIndex(static_cast<int>(found - items.begin()));
        form->BtnCallClick();
        ASSERT_TRUE(form->FormFunctionCall.visible());
    }

    // Picks a stored matrix or other source for one input by its caption. Inputs count from 0, and
    // input 0 is the first matrix.
    void choose(int index, const std::string& caption)
    {
        auto& choice = form->FormFunctionCall.input(index).choice;
        const auto& items = choice.items();
        choice.setItemIndex(
            static_cast<int>(std::find(items.begin(), items.end(), caption) - items.begin()));
    }

    // Puts a value straight into the list, which lets a test store an exact or a floating matrix
    // whatever the current mode is. The tests store first and open the function form afterwards,
    // so that choose can find the caption.
    void store(std::unique_ptr<mathmatrix::MatrixObject> value, const std::string& caption)
    {
        ListItem& item = form->LVMatrix.addItem();
        item.setCaption(caption);
        item.setValue(std::move(value));
    }

    // The output grid's rows as "name: value".
    std::vector<std::string> outputs() const
    {
        std::vector<std::string> rows;
        for (const auto& row : form->FormFunctionCall.outputs())
            rows.push_back(row.name + ": " + row.value);
        return rows;
    }

    // Runs the function on the editor's matrix (and, for a second input, a stored "B").
    void run(const std::string& name, const Texts& a, const std::string& number = {})
    {
        // Decimals are typed with the locale's separator; fractions pass through unchanged.
        type(local(a));
        call(name);
        // Input 1 is the exponent of the power function. An empty number leaves that input alone,
        // as functions with a single input need.
        if (!number.empty())
            form->FormFunctionCall.input(1).number.setText(number);
        form->FunctionCallOKClick();
    }
};

// Needs no form or locale, so it is a plain test. An entry added to the catalogue without an exact
// counterpart fails here under its own name.
TEST(ExactCatalogue, EveryFunctionHasItsExactForm)
{
    for (const FunctionEntry& entry : functionCatalogue()) {
        SCOPED_TRACE(entry.name);
        EXPECT_NE(exactFunctionRun(entry.name), nullptr);
    }
}

struct MatrixFunctionCase
{
    const char* function;
    Texts a;
    // Empty for functions that take no number.
    const char* number;
    Texts result;
    // The rows expected beside the matrix, such as the rank; empty where the function gives only a
    // matrix.
    std::vector<std::string> outputs;
};

TEST_P(ExactFunctionsTest, MatrixResultsAreExact)
{
    const std::string s(1, platform.decimalSeparator());
    // Worked by hand: the first matrix has determinant 2·(6 - 1) - 1·3 = 7, hence the sevenths.
    // The cube of {{1, 1}, {1, 0}} is {{3, 2}, {2, 1}} with determinant -1, so its inverse is
    // {{-1, 2}, {2, -3}}. The last null space has a column for each free variable: x = -2y - z
    // gives (-2, 1, 0) and (-1, 0, 1).
    const MatrixFunctionCase cases[] = {
        {"Inverse (partial pivoting)",
         {{"2", "1", "0"}, {"1", "2", "1"}, {"0", "1", "3"}},
         "",
         {{"5/7", "-3/7", "1/7"}, {"-3/7", "6/7", "-2/7"}, {"1/7", "-2/7", "3/7"}},
         {}},
        {"Power A^k", {{"1", "1"}, {"1", "0"}}, "-3", {{"-1", "2"}, {"2", "-3"}}, {}},
        {"Power A^k", {{"1/2", "0"}, {"0", "3"}}, "3", {{"1/8", "0"}, {"0", "27"}}, {}},
        {"Transpose", {{"1/2", "2", "3"}}, "", {{"1/2"}, {"2"}, {"3"}}, {}},
        {"Reduced row echelon form",
         {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}},
         "",
         {{"1", "0", "-1"}, {"0", "1", "2"}, {"0", "0", "0"}},
         {"Rank: 2"}},
        {"Reduced row echelon form",
         {{"0.1", "0.2", "0.3"}, {"0.4", "0.5", "0.6"}},
         "",
         {{"1", "0", "-1"}, {"0", "1", "2"}},
         {"Rank: 2"}},
        {"Null space",
         {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}},
         "",
         {{"1"}, {"-2"}, {"1"}},
         {"Dimension: 1"}},
        {"Null space",
         {{"1", "2", "1"}, {"2", "4", "2"}},
         "",
         {{"-2", "-1"}, {"1", "0"}, {"0", "1"}},
         {"Dimension: 2"}},
    };
    for (const MatrixFunctionCase& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + c.number);
        platform.clearErrors();
        run(c.function, c.a, c.number);
        // The message after << is evaluated only on failure, so front() is never called on an
        // empty list.
        EXPECT_TRUE(platform.errors().empty()) << platform.errors().front();
        EXPECT_EQ(shown(), c.result);
        EXPECT_EQ(outputs(), c.outputs);
        // The outputs were read from the function form, so it is dismissed only now, before the
        // next row opens it again.
        form->FunctionCallCancelClick();
    }
}

TEST_P(ExactFunctionsTest, NumberResultsAreExactOrSayTheyAreDecimals)
{
    const std::string s(1, platform.decimalSeparator());
    // 1/2 · 1/5 - 1/3 · 1/4 = 1/10 - 1/12 = 1/60.
    run("Determinant (partial pivoting)", {{"1/2", "1/3"}, {"1/4", "1/5"}});
    EXPECT_EQ(outputs(), std::vector<std::string>{"Determinant: 1/60"});
    form->FunctionCallCancelClick();
    run("Trace", {{"1/2", "9"}, {"9", "1/3"}});
    EXPECT_EQ(outputs(), std::vector<std::string>{"Trace: 5/6"});
    form->FunctionCallCancelClick();
    // The largest column sum is 3 + 1/2 = 7/2 and the largest row sum 3 + 4/3 = 13/3. The
    // Frobenius norm is the root of 397/36, which is irrational, so its row is labelled as a
    // decimal.
    run("Norms", {{"3", "-4/3"}, {"1/2", "0"}});
    EXPECT_EQ(outputs(),
              (std::vector<std::string>{"1-norm: 7/2", "Infinity norm: 13/3",
                                        "Frobenius norm (decimal): 3" + s + "32080980752855"}));
    form->FunctionCallCancelClick();
    run("Condition number", {{"2", "0"}, {"0", "1/2"}});
    // The label stays even when the value comes out whole, here 2 / (1/2) = 4.
    EXPECT_EQ(outputs(), std::vector<std::string>{"Condition number (decimal): 4"});
    form->FunctionCallCancelClick();
    run("Rank", {{"1", "2"}, {"2", "4"}, {"3", "6"}});
    EXPECT_EQ(outputs(), std::vector<std::string>{"Rank: 1"});
    form->FunctionCallCancelClick();
    // A matrix of full column rank: no basis to show, the editor keeps its matrix.
    run("Null space", {{"1", "0"}, {"0", "1/3"}});
    EXPECT_EQ(outputs(),
              (std::vector<std::string>{"Dimension: 0", std::string("Note: ") + kOnlyZeroNote}));
    EXPECT_EQ(shown(), (Texts{{"1", "0"}, {"0", "1/3"}}));
    EXPECT_TRUE(platform.errors().empty());
}

TEST_P(ExactFunctionsTest, SolveAndTheProductsTakeStoredInputsOfEitherKind)
{
    // B stored in the floating mode enters as the exact value of its shortest text.
    store(makeMatrix({{1}, {0.5}}), "B");
    type(Texts{{"2", "1"}, {"1", "3"}});
    call("Solve A·X = B");
    choose(1, "B");
    form->FunctionCallOKClick();
    EXPECT_TRUE(platform.errors().empty());
    // 2 · 1/2 + 0 = 1 and 1/2 + 3 · 0 = 1/2, so the residual is 0 with no rounding to allow for.
    EXPECT_EQ(shown(), (Texts{{"1/2"}, {"0"}}));
    EXPECT_EQ(outputs(), std::vector<std::string>{"Residual max |A·X - B|: 0"});
    form->FunctionCallCancelClick();

    store(exactMatrix({{"1/2", "2"}}), "C");
    type(Texts{{"1/3", "3"}});
    call("Hadamard product");
    choose(1, "C");
    form->FunctionCallOKClick();
    EXPECT_EQ(shown(), (Texts{{"1/6", "6"}}));
    form->FunctionCallCancelClick();
    type(Texts{{"1", "1/2"}});
    call("Kronecker product");
    choose(1, "C");
    form->FunctionCallOKClick();
    // Each entry of the editor's row multiplies all of C: 1 · (1/2, 2), then 1/2 · (1/2, 2).
    EXPECT_EQ(shown(), (Texts{{"1/2", "2", "1/4", "1"}}));
    form->FunctionCallCancelClick();

    // A singular A is refused, and nothing changes.
    type(Texts{{"1", "2"}, {"2", "4"}});
    call("Solve A·X = B");
    choose(1, "B");
    form->FunctionCallOKClick();
    // The message is compared letter by letter, so its wording must stay as it is here.
    EXPECT_EQ(platform.errors(), std::vector<std::string>{"Unable to made steps from this matrix"});
    EXPECT_EQ(shown(), (Texts{{"1", "2"}, {"2", "4"}}));
}

TEST_P(ExactFunctionsTest, AnExactStoredMatrixEntersTheFloatingModeAsDoubles)
{
    form->CBExact.setChecked(false);
    store(exactMatrix({{"1/3", "0"}, {"0", "1/4"}}), "A");
    // The editor holds a plain 0, so the trace can only come from the stored matrix.
    type(Rows{{0}});
    call("Trace");
    choose(0, "A");
    form->FunctionCallOKClick();
    EXPECT_EQ(outputs(), std::vector<std::string>{"Trace: " + text(1.0 / 3 + 0.25)});
}

// The new entries in the floating mode: the pivoting elimination with the singularity rule.
TEST_P(ExactFunctionsTest, RankRrefAndNullSpaceInTheFloatingMode)
{
    form->CBExact.setChecked(false);
    form->CBAutoEPS.setChecked(false);
    // Elimination by the pivot 7 uses factors such as 1/7 that no double holds exactly. The last
    // pivot can therefore be a tiny residue, which has to count as zero for the rank to be 2.
    type(Rows{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    call("Rank");
    form->FunctionCallOKClick();
    EXPECT_EQ(outputs(), std::vector<std::string>{"Rank: 2"});
    form->FunctionCallCancelClick();
    type(Rows{{2, 4, 2}, {1, 3, 2}, {1, 1, 0}});
    call("Reduced row echelon form");
    form->FunctionCallOKClick();
    // The steps for this matrix need only halves and whole numbers, which doubles hold exactly, so
    // no tolerance is needed.
    EXPECT_EQ(readMatrix(), (Rows{{1, 0, -1}, {0, 1, 1}, {0, 0, 0}}));
    EXPECT_EQ(outputs(), std::vector<std::string>{"Rank: 2"});
    form->FunctionCallCancelClick();
    type(Rows{{1, 2, 1}, {2, 4, 4}});
    call("Null space");
    form->FunctionCallOKClick();
    // The second row minus twice the first is (0, 0, 2), so only the middle variable is free and
    // the basis has one column.
    EXPECT_EQ(readMatrix(), (Rows{{-2}, {1}, {0}}));
    EXPECT_EQ(outputs(), std::vector<std::string>{"Dimension: 1"});
    EXPECT_TRUE(platform.errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Locales, ExactFunctionsTest, ::testing::Values('.', ','), localeName);

} // namespace
} // namespace workspace
