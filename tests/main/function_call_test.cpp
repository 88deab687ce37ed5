#include "workspace_fixture.h"

#include "main/controls/function_catalogue.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace workspace {
namespace {

class FunctionCallTest : public WorkspaceTest
{
protected:
    // Chooses the function in the drop-down and clicks "Call".
    void call(const std::string& name)
    {
        const auto& items = form->ComBOperation.items();
        const auto found = std::find(items.begin(), items.end(), name);
        // A failed ASSERT leaves just this helper, and the calling test goes on.
        ASSERT_NE(found, items.end()) << name;
        // The position in the list is what selects the function, so the drop-down must keep the
        // order of the catalogue.
        form->ComBOperation.setItemIndex(static_cast<int>(found - items.begin()));
        form->BtnCallClick();
        ASSERT_TRUE(form->FormFunctionCall.visible());
    }

    // For the functions used here, input 1 is the number k or the matrix B.
    FunctionDialog::InputRow& input(int index) { return form->FormFunctionCall.input(index); }

    // Chooses the stored item of this caption for a matrix input.
    void choose(int index, const std::string& caption)
    {
        // The caption must be among the choices, otherwise the index is one past the last of them.
        // Items stored after the dialog opened are not covered.
        const auto& items = input(index).choice.items();
        input(index).choice.setItemIndex(
            static_cast<int>(std::find(items.begin(), items.end(), caption) - items.begin()));
    }

    // Adds the item without selecting it, so the editor and the default inputs stay as they are.
    void store(const Rows& rows, const std::string& caption)
    {
        ListItem& item = form->LVMatrix.addItem();
        item.setCaption(caption);
        item.setValue(makeMatrix(rows));
    }
};

TEST_F(FunctionCallTest, TheDropDownListsTheCatalogue)
{
    std::vector<std::string> names;
    for (const FunctionEntry& entry : functionCatalogue())
        names.push_back(entry.name);
    EXPECT_EQ(form->ComBOperation.items(), names);
    EXPECT_EQ(form->ComBOperation.itemIndex(), 0);
    EXPECT_TRUE(form->Contents1.visible());
    call("Trace");
    EXPECT_EQ(form->FormFunctionCall.caption(), "Trace");
    // With no function chosen, Call must open nothing. The dialog is cancelled first, so that the
    // last check sees whether it opened again.
    form->ComBOperation.setItemIndex(-1);
    form->FunctionCallCancelClick();
    form->BtnCallClick();
    EXPECT_FALSE(form->FormFunctionCall.visible());
}

TEST_F(FunctionCallTest, MatrixResultGoesToTheEditorAsAKeypadResultDoes)
{
    form->CBAutoEPS.setChecked(false);
    type(Rows{{1, 1}, {1, 0}});
    call("Power A^k");
    // The powers of this matrix hold Fibonacci numbers: for k = 10 they are 89, 55 and 34, exact
    // in a double.
    input(1).number.setText("10");
    form->FunctionCallOKClick();
    EXPECT_FALSE(form->FormFunctionCall.visible());
    EXPECT_EQ(shown(), (Texts{{"89", "55"}, {"55", "34"}}));
    // The calculation runs once as a long job of the platform, which is told the function and the
    // size.
    EXPECT_EQ(platform.longRuns(), 1);
    EXPECT_EQ(platform.lastLongJob(), "Power A^k of a 2 x 2 matrix");
    EXPECT_TRUE(platform.errors().empty());
    form->Undo1Click();
    EXPECT_EQ(shown(), (Texts{{"1", "1"}, {"1", "0"}}));
}

TEST_F(FunctionCallTest, StoredInputsAndTheAutomaticCleanUp)
{
    type(Rows{{0.0001, 2}});
    store({{0.0001, -3}}, "B");
    store({{5}}, "C");
    // Makes B the selected item, which the dialog then offers for the second input. It also
    // overwrites the editor, so the first matrix is typed again below.
    form->LVMatrix.userSelect(form->LVMatrix.item(0)); // shows B in the editor
    type(Rows{{0.0001, 2}});
    call("Hadamard product");
    EXPECT_EQ(input(0).choice.text(), "Editor");
    EXPECT_EQ(input(1).choice.text(), "B");
    form->FunctionCallOKClick();
    // 1e-8 falls below EPS and is cleaned away.
    EXPECT_EQ(shown(), (Texts{{"0", "-6"}}));
    call("Kronecker product");
    // Neither input is the editor now: 5 times 0.0001 and -3 gives 0.0005 and -15, and 0.0005 is
    // large enough to survive the cleaning.
    choose(0, "C");
    choose(1, "B");
    form->FunctionCallOKClick();
    EXPECT_EQ(shown(), (Texts{{"0.0005", "-15"}}));
}

// Solve gives both: X to the editor, its residual and refinement in the dialog.
TEST_F(FunctionCallTest, SolveShowsXAndKeepsTheResidualInView)
{
    store({{4}, {8}}, "B");
    type(Rows{{2, 0}, {0, 4}});
    call("Solve A·X = B");
    EXPECT_EQ(input(1).choice.text(), "Editor");
    choose(1, "B");
    form->FunctionCallOKClick();
    EXPECT_EQ(shown(), (Texts{{"2"}, {"2"}}));
    ASSERT_TRUE(form->FormFunctionCall.visible());
    EXPECT_EQ(form->FormFunctionCall.outputs(),
              (FunctionDialog::OutputRows{{"Residual max |A·X - B|", "0"},
                                          {"Refinement steps", "1"},
                                          {"Estimated forward error", "0"}}));
    form->FunctionCallOKClick();
    EXPECT_FALSE(form->FormFunctionCall.visible());
    form->Undo1Click();
    EXPECT_EQ(shown(), (Texts{{"2", "0"}, {"0", "4"}}));
}

TEST_F(FunctionCallTest, ScalarResultsStayInTheDialogUntilClose)
{
    type(Rows{{1, -2}, {-3, 4}});
    call("Norms");
    // The three rows for the results are there before anything is calculated.
    EXPECT_EQ(form->FormFunctionCall.outputs().size(), 3u);
    form->FunctionCallOKClick();
    ASSERT_TRUE(form->FormFunctionCall.visible());
    EXPECT_EQ(form->FormFunctionCall.okCaption(), "Close");
    // The column sums of absolute values are 4 and 6, the row sums 3 and 7, and the squares add up
    // to 1 + 4 + 9 + 16 = 30.
    EXPECT_EQ(form->FormFunctionCall.outputs(),
              (FunctionDialog::OutputRows{{"1-norm", "6"},
                                          {"Infinity norm", "7"},
                                          {"Frobenius norm", text(std::sqrt(30.0))}}));
    // No matrix was shown, so there is nothing to undo and the editor keeps its texts.
    EXPECT_EQ(form->undoValue(), nullptr);
    EXPECT_EQ(shown(), (Texts{{"1", "-2"}, {"-3", "4"}}));
    form->FunctionCallOKClick();
    EXPECT_FALSE(form->FormFunctionCall.visible());
}

// One refused call and its message. A null number or second leaves that input as the dialog opened
// it.
struct Refusal
{
    const char* name;
    const char* function;
    const char* number; // for k, when the function has it
    bool single;        // Single mode in the editor
    const char* second; // the stored item for B, or nullptr
    std::string message;
};

TEST_F(FunctionCallTest, RefusalsChangeNothing)
{
    store({{1, 2, 3}, {4, 5, 6}}, "Wide");
    ListItem& number = form->LVMatrix.addItem();
    number.setCaption("Number");
    number.setValue(std::make_unique<mathmatrix::MatrixSingle>(2.0));
    const Refusal cases[] = {
        {"fraction", "Power A^k", "1.5", false, nullptr,
         "k must be a whole number from -1000000 to 1000000, not \"1.5\"."},
        {"word", "Power A^k", "two", false, nullptr,
         "k must be a whole number from -1000000 to 1000000, not \"two\"."},
        {"too large", "Power A^k", "1000001", false, nullptr,
         "k must be a whole number from -1000000 to 1000000, not \"1000001\"."},
        {"not square", "Trace", nullptr, false, nullptr, "A: This matrix isn't square."},
        {"sizes differ", "Hadamard product", nullptr, false, "Wide",
         "Hadamard product isn't allowed for matrixes with different sizes."},
        {"editor holds a number", "Trace", nullptr, true, nullptr,
         "A must be a matrix, and the editor holds a single number."},
        {"stored number", "Hadamard product", nullptr, false, "Number",
         "B must be a matrix, and \"Number\" holds a single number."},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        platform.clearErrors();
        form->CBSingle.setChecked(false);
        type(Texts{{"1", "x", "3"}});
        if (c.single) {
            type(Texts{{"7"}});
            form->CBSingle.setChecked(true);
        }
        const Texts before = shown();
        call(c.function);
        if (c.number)
            input(1).number.setText(c.number);
        if (c.second)
            choose(1, c.second);
        form->FunctionCallOKClick();
        EXPECT_EQ(platform.errors(), std::vector<std::string>{c.message});
        EXPECT_TRUE(form->FormFunctionCall.visible());
        if (!c.number && !c.second && !c.single) {
            // The editor was read (its "x" became "0"), but no result was shown.
            EXPECT_EQ(shown(), (Texts{{"1", "0", "3"}}));
        } else if (c.number) {
            EXPECT_EQ(shown(), before); // refused before the editor was read
        }
        EXPECT_EQ(form->undoValue(), nullptr);
        form->FunctionCallCancelClick();
    }
}

// A keypad command cleans up also after a refusal; a function's refusal leaves the editor as it
// was, its rounding residues included.
TEST_F(FunctionCallTest, ARefusedMatrixFunctionDoesNotCleanUp)
{
    type(Rows{{1, 1e-20, 3}});
    call("Power A^k");
    form->FunctionCallOKClick();
    EXPECT_EQ(platform.errors(), std::vector<std::string>{"A: This matrix isn't square."});
    EXPECT_EQ(shown(), (Texts{{"1", "1E-20", "3"}}));
    form->BtnTranClick();
    EXPECT_EQ(shown(), (Texts{{"1", "0", "3"}}));
}

// The dialog remembers the list as it was when it opened; an item gone since is refused.
TEST_F(FunctionCallTest, AStoredInputRemovedMeanwhileIsRefused)
{
    store({{1, 2}}, "B");
    type(Rows{{3, 4}});
    call("Hadamard product");
    choose(1, "B");
    // Moves only the focus, which is enough for the removal. Selecting the item would show it in
    // the editor and overwrite 3 and 4.
    form->LVMatrix.userFocus(form->LVMatrix.item(0));
    form->BtnRemoveClick();
    form->FunctionCallOKClick();
    EXPECT_EQ(platform.errors(), std::vector<std::string>{"The stored matrix \"B\" chosen for B "
                                                          "is no longer in the list."});
    EXPECT_EQ(shown(), (Texts{{"3", "4"}}));
}

// Renaming in place may repeat a name: each choice stands for the item listed in its place
// when the dialog opened, also after the list has changed around it.
TEST_F(FunctionCallTest, RepeatedNamesPickTheItemChosen)
{
    store({{1, 2}}, "A");
    store({{5, 6}}, "B");
    form->LVMatrix.userRename(form->LVMatrix.item(1), "A");
    const auto hadamardWith = [this](int choice, int removed) {
        type(Rows{{3, 4}});
        call("Hadamard product");
        input(1).choice.setItemIndex(choice);
        if (removed >= 0) {
            form->LVMatrix.userFocus(form->LVMatrix.item(removed));
            form->BtnRemoveClick();
        }
        form->FunctionCallOKClick();
        form->FunctionCallCancelClick();
    };
    hadamardWith(2, -1);
    EXPECT_EQ(shown(), (Texts{{"15", "24"}}));

    // The second A moves into the first one's place: still the second A, not refused.
    hadamardWith(2, 0);
    EXPECT_EQ(shown(), (Texts{{"15", "24"}}));
    EXPECT_TRUE(platform.errors().empty());

    // The first A, removed: refused, although an A now holds its place.
    store({{1, 2}}, "A");
    ASSERT_EQ(form->LVMatrix.item(0)->caption(), "A");
    hadamardWith(1, 0);
    EXPECT_EQ(platform.errors(), std::vector<std::string>{"The stored matrix \"A\" chosen for B "
                                                          "is no longer in the list."});
    EXPECT_EQ(shown(), (Texts{{"3", "4"}}));
}

TEST_F(FunctionCallTest, CancelAndCancelledRunsChangeNothing)
{
    type(Rows{{1, 1}, {1, 0}});
    call("Power A^k");
    form->FunctionCallCancelClick();
    EXPECT_FALSE(form->FormFunctionCall.visible());
    call("Power A^k");
    // Makes the platform cancel the run. This is not an error: no message appears, and the dialog
    // stays open with the editor unchanged.
    platform.cancelAfter(0);
    form->FunctionCallOKClick();
    EXPECT_TRUE(form->FormFunctionCall.visible());
    EXPECT_TRUE(platform.errors().empty());
    EXPECT_EQ(shown(), (Texts{{"1", "1"}, {"1", "0"}}));
    EXPECT_EQ(form->undoValue(), nullptr);
}

TEST_F(FunctionCallTest, OverflowPassesToTheDefaultErrorBox)
{
    // Already the square, 1e400, is beyond the largest double of about 1.8e308.
    type(Rows{{1e200}});
    call("Power A^k");
    // Unlike the refusals, this exception leaves the click handler instead of being reported
    // there, so the test catches it itself. The editor, the undo value and the open dialog must be
    // untouched even so.
    EXPECT_TRUE(throwsExactly<mathmatrix::FloatingPointError>([&] { form->FunctionCallOKClick(); },
                                                              "Floating point overflow"));
    EXPECT_EQ(shown(), (Texts{{"1E200"}}));
    EXPECT_EQ(form->undoValue(), nullptr);
    EXPECT_TRUE(form->FormFunctionCall.visible());
}

} // namespace
} // namespace workspace
