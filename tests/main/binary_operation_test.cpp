/*
 * Tests the form's two-operand keys: a value is typed, an operator pressed, a second value typed
 * and "=" pressed, and then the editor, the held operands, the undo value and the reported errors
 * are compared. After a result, the second operand can stay held, so that a further "=" applies it
 * to the editor's value again. The tests run once with a point and once with a comma as decimal
 * separator, which is why cell texts with fractions are mostly built by helpers.
 */
#include "workspace_fixture.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace workspace {
namespace {

class BinaryOperationTest : public LocaleTest
{
protected:
    // The top-left cell must hold a number in the notation of the separator under test.
    double single() const
    {
        return static_cast<double>(*textToNumber(form->SGMatrix.cell(0, 0), GetParam()));
    }
};

// One run on single numbers: first, key, second, then one press of "=" for each entry of results.
// Each result is the first operand of the next press: 2 + 3 gives 5, then 5 + 3 gives 8.
struct SingleSequence
{
    const char* name;
    double first;
    void (TFormMain::*key)();
    double second;
    std::vector<double> results; // after each "="
};

TEST_P(BinaryOperationTest, RepeatedEqualsAppliesTheSameSecondOperand)
{
    // The values are exact in binary, so they can be compared with EXPECT_EQ: 2 / 8 is 0.25 and
    // 0.25 / 8 is 0.03125. The cases share one form, so each operator key must first drop the
    // second operand held from the case before.
    const SingleSequence cases[] = {
        {"Sum", 2, &TFormMain::BtnPlusClick, 3, {5, 8, 11}},
        {"Difference", 10, &TFormMain::BtnMinClick, 4, {6, 2}},
        {"Quotient", 2, &TFormMain::BtnDivClick, 8, {0.25, 0.03125}},
        {"Product", 3, &TFormMain::BtnMultClick, -2, {-6, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        typeSingle(c.first);
        (form.get()->*c.key)();
        EXPECT_EQ(form->secondOperand(), nullptr);
        typeSingle(c.second);
        for (double expected : c.results) {
            form->BtnIsClick();
            EXPECT_EQ(single(), expected);
            EXPECT_TRUE(form->CBSingle.checked());
            EXPECT_TRUE(isSingleValue(form->secondOperand(), c.second));
        }
    }
    EXPECT_TRUE(platform.errors().empty());
}

TEST_P(BinaryOperationTest, EqualsBeforeAnOperatorChangesNothing)
{
    type(Texts{{"1,5"}});
    form->BtnIsClick();
    EXPECT_EQ(form->SGMatrix.cell(0, 0), "1,5"); // not even read
    EXPECT_EQ(form->undoValue(), nullptr);
    EXPECT_EQ(form->secondOperand(), nullptr);
}

TEST_P(BinaryOperationTest, ASecondOperatorDiscardsTheFirstOperand)
{
    typeSingle(2);
    form->BtnPlusClick();
    typeSingle(3);
    form->BtnPlusClick();
    EXPECT_EQ(form->pendingOperation(), Operation::Sum);
    form->BtnIsClick();
    // The second "+" took 3 as the new first operand, and "=" adds the editor's 3 to it. Had the 2
    // been kept, 2 + 3 would show 5.
    EXPECT_EQ(single(), 6);

    // An operator also drops the held second operand: state Armed again.
    form->BtnMultClick();
    EXPECT_EQ(form->secondOperand(), nullptr);
    EXPECT_EQ(form->pendingOperation(), Operation::Product);
    EXPECT_TRUE(isSingleValue(form->firstOperand(), 6));
}

TEST_P(BinaryOperationTest, MatrixTimesNumberEitherWay)
{
    type(Rows{{1, 2}, {3, 4}});
    form->BtnMultClick();
    typeSingle(3);
    form->BtnIsClick();
    // readMatrix() also presses "+", so a sum is pending afterwards; the "*" of the next sequence
    // replaces it.
    EXPECT_EQ(readMatrix(), (Rows{{3, 6}, {9, 12}}));

    typeSingle(3);
    form->BtnMultClick();
    type(Rows{{1, 2}, {3, 4}});
    form->BtnIsClick();
    EXPECT_EQ(readMatrix(), (Rows{{3, 6}, {9, 12}}));
}

TEST_P(BinaryOperationTest, CellsThatComputeNothingStillRecordUndoAndCleanUp)
{
    // A pairing of matrix and number for which the operator has no result; firstIsMatrix tells
    // which of the two is typed first.
    struct Case
    {
        const char* name;
        bool firstIsMatrix;
        void (TFormMain::*key)();
    };
    const Case cases[] = {
        {"MatrixPlusNumber", true, &TFormMain::BtnPlusClick},
        {"MatrixMinusNumber", true, &TFormMain::BtnMinClick},
        {"NumberPlusMatrix", false, &TFormMain::BtnPlusClick},
        {"NumberMinusMatrix", false, &TFormMain::BtnMinClick},
        {"NumberOverMatrix", false, &TFormMain::BtnDivClick},
    };
    // The threshold lies above the 0.25 typed below, so a clean-up of a matrix shows as a 0 in
    // that place.
    form->EditEPS.setText(text(0.5));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.firstIsMatrix)
            type(Rows{{1, 2}, {3, 4}});
        else
            typeSingle(4);
        (form.get()->*c.key)();
        if (c.firstIsMatrix)
            typeSingle(0.25);
        else
            type(Rows{{0.25, 2}, {3, 4}});
        form->BtnIsClick();
        EXPECT_TRUE(platform.errors().empty());
        // No result: the editor keeps the second operand, cleaned with EPS 0.5 (a matrix
        // entry small beside its row and column; a single number stays as it is).
        if (c.firstIsMatrix) {
            EXPECT_EQ(shown(), (Texts{{text(0.25)}}));
            EXPECT_TRUE(isSingleValue(form->undoValue(), 0.25));
        } else {
            EXPECT_EQ(readMatrix(), (Rows{{0, 2}, {3, 4}}));
            // The undo value is recorded before the clean-up, so it still has 0.25 where the
            // editor shows 0.
            EXPECT_EQ(entriesOf(form->undoValue()), (Rows{{0.25, 2}, {3, 4}}));
        }
    }
}

TEST_P(BinaryOperationTest, AfterANothingCellTheNextEqualsTakesTheEditorAsFirstOperand)
{
    type(Rows{{1, 2}, {3, 4}});
    form->BtnPlusClick();
    typeSingle(3);
    form->BtnIsClick();
    // Matrix plus number computes nothing, so the editor still shows the second operand.
    EXPECT_EQ(single(), 3);
    form->BtnIsClick(); // 3 + 3
    EXPECT_EQ(single(), 6);
}

TEST_P(BinaryOperationTest, AGuardedRefusalKeepsTheOperandsAndCleansTheEditor)
{
    form->EditEPS.setText(text(0.001));
    type(Rows{{1, 2}, {3, 4}});
    form->BtnPlusClick();
    // A 1x3 matrix cannot be added to a 2x2 one. The refusal arrives as a reported message, not as
    // an exception, and 0.0005 lies below the EPS of 0.001 to show that the clean-up still runs.
    type(Rows{{0.0005, 5, 6}});
    form->BtnIsClick();
    EXPECT_EQ(
        platform.errors(),
        (std::vector<std::string>{"Summation isn't allowed for matrixes with different sizes."}));
    EXPECT_EQ(shown(), (Texts{{"0", "5", "6"}}));
    // The clean-up changes the editor alone: the held operand and the undo value keep 0.0005.
    EXPECT_EQ(entriesOf(form->secondOperand()), (Rows{{0.0005, 5, 6}}));
    EXPECT_EQ(entriesOf(form->firstOperand()), (Rows{{1, 2}, {3, 4}}));
    EXPECT_EQ(entriesOf(form->undoValue()), (Rows{{0.0005, 5, 6}}));
}

TEST_P(BinaryOperationTest, QuotientRefusalsEscapeWithoutCleanUp)
{
    form->EditEPS.setText(text(0.5));
    type(Rows{{1, 0.25}});
    form->BtnDivClick();
    typeSingle(0);
    // A matrix over the number 0 leaves BtnIsClick() as an exception, and nothing is reported
    // through the platform.
    EXPECT_TRUE(
        throwsExactly<std::logic_error>([&] { form->BtnIsClick(); }, "Unable to divide by zero."));
    EXPECT_TRUE(platform.errors().empty());
    // The second operand and the undo value are set before the division is tried, so both are
    // there after the exception.
    EXPECT_TRUE(isSingleValue(form->secondOperand(), 0));
    EXPECT_TRUE(isSingleValue(form->undoValue(), 0));

    // Matrix by matrix of other sizes: the size check of the quotient, also unguarded.
    type(Rows{{1, 2}, {3, 4}});
    form->BtnDivClick();
    // A 2x2 matrix over a 3x3 one. The 0.25 is below the EPS of 0.5, so it would show a clean-up.
    type(Rows{{1, 2, 0.25}, {3, 4, 5}, {6, 7, 8}});
    EXPECT_THROW(form->BtnIsClick(), std::invalid_argument);
    EXPECT_EQ(form->SGMatrix.cell(2, 0), text(0.25)); // no clean-up ran
}

TEST_P(BinaryOperationTest, FloatingPointFaultsPassEvenGuardedCells)
{
    typeSingle(1);
    form->BtnDivClick();
    typeSingle(0);
    // A number over 0 gives FloatingPointError, unlike the matrix over 0 in the test before, which
    // gives a plain logic_error.
    EXPECT_TRUE(throwsExactly<mathmatrix::FloatingPointError>([&] { form->BtnIsClick(); },
                                                              "Floating point division by zero"));
    // 1e308 times 10 is 1e309, beyond the largest double of about 1.8e308.
    typeSingle(1e308);
    form->BtnMultClick();
    typeSingle(10);
    EXPECT_TRUE(throwsExactly<mathmatrix::FloatingPointError>([&] { form->BtnIsClick(); },
                                                              "Floating point overflow"));
    EXPECT_TRUE(platform.errors().empty());
}

TEST_P(BinaryOperationTest, MatrixQuotientAndProductResults)
{
    type(Rows{{2, 4}, {6, 8}});
    form->BtnDivClick();
    typeSingle(4);
    form->BtnIsClick();
    EXPECT_EQ(readMatrix(), (Rows{{0.5, 1}, {1.5, 2}}));

    type(Rows{{1, 2}, {3, 4}});
    form->BtnDivClick();
    type(Rows{{1, 0}, {0, 2}});
    form->BtnIsClick();
    // The quotient is the first matrix times the inverse of the second, in that order. The inverse
    // of {1, 0}, {0, 2} is {1, 0}, {0, 0.5}, which halves the second column: 2 becomes 1 and 4
    // becomes 2. The other order would halve the second row.
    EXPECT_EQ(readMatrix(), (Rows{{1, 1}, {3, 2}}));
}

TEST_P(BinaryOperationTest, AResultOfAnotherSizeArmsTheSequenceAgain)
{
    type(Rows{{1, 2, 3}, {4, 5, 6}});
    form->BtnMultClick();
    type(Rows{{1, 0}, {0, 1}, {1, 1}});
    form->BtnIsClick();
    // The first row is 1 + 3 = 4 and 2 + 3 = 5, the second 4 + 6 = 10 and 5 + 6 = 11.
    EXPECT_EQ(readMatrix(), (Rows{{4, 5}, {10, 11}}));
    // readMatrix pressed "+": arm a product again the way the user would.
    type(Rows{{1, 2, 3}, {4, 5, 6}});
    form->BtnMultClick();
    type(Rows{{1, 0}, {0, 1}, {1, 1}});
    form->BtnIsClick();
    EXPECT_EQ(form->secondOperand(), nullptr); // dropped by the size change
    // With no second operand held, "=" takes the editor's value as the second one and keeps the
    // 2x3 matrix as the first. Its 3 columns do not fit the 2 rows of the product, so the
    // multiplication is refused.
    form->BtnIsClick();                        // 2x3 times the 2x2 product in the editor
    EXPECT_EQ(platform.errors(),
              (std::vector<std::string>{"Multiplication isn't allowed for this matrixes."}));
    EXPECT_EQ(entriesOf(form->secondOperand()), (Rows{{4, 5}, {10, 11}}));
}

TEST_P(BinaryOperationTest, ASameSizedResultKeepsRepeating)
{
    type(Rows{{1, 1}, {0, 1}});
    form->BtnMultClick();
    // Nothing is typed after "*", so the editor still holds A and supplies the second operand as
    // well.
    form->BtnIsClick(); // A * A
    form->BtnIsClick(); // (A*A) * A
    EXPECT_NE(form->secondOperand(), nullptr);
    form->CBAutoEPS.setChecked(false);
    // The first operand is the left factor of the last product, one step behind the editor: after
    // two presses it is A squared, while the editor shows A cubed. The third press moves it on to
    // A cubed, {1, 3}, {0, 1}.
    EXPECT_EQ(entriesOf(form->firstOperand()), (Rows{{1, 2}, {0, 1}}));
    form->BtnIsClick();
    EXPECT_EQ(entriesOf(form->firstOperand()), (Rows{{1, 3}, {0, 1}}));
}

TEST_P(BinaryOperationTest, CleanUpZeroesTinyProductEntriesWhileChecked)
{
    form->CBAutoEPS.setChecked(false);
    // Multiplying by the identity gives the first matrix back, so 1e-9 arrives in the result
    // unchanged and only the clean-up can turn it into 0. EPS is not set here; the test relies on
    // the form's initial value being large enough.
    type(Rows{{1e-9, 1}, {1, 1}});
    form->BtnMultClick();
    type(Rows{{1, 0}, {0, 1}});
    form->BtnIsClick();
    EXPECT_EQ(shown()[0][0], "1E-9");

    form->CBAutoEPS.setChecked(true);
    type(Rows{{1e-9, 1}, {1, 1}});
    form->BtnMultClick();
    type(Rows{{1, 0}, {0, 1}});
    form->BtnIsClick();
    EXPECT_EQ(shown(), (Texts{{"0", "1"}, {"1", "1"}}));
}

// The character reaches the tests as GetParam(), and localeName supplies the name suffix of each
// run.
INSTANTIATE_TEST_SUITE_P(Locales, BinaryOperationTest, ::testing::Values('.', ','), localeName);

} // namespace
} // namespace workspace
