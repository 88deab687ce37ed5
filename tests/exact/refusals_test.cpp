// The refusal messages and the edge shapes (0 x 0, 1 x 1, non-square) of every operation.
#include "exact_test_support.h"
#include "throws.h"

#include "exact/exact.h"

#include <functional>
#include <gtest/gtest.h>

namespace exact {
namespace {

using tabulon::testing::throwsExactly;
using testing::matrixOf;
using testing::number;

// The text shared by the ten operations in the table of NonSquareMatrices. Determinant is tested
// apart from them, as it refuses with words of its own.
const char* const kNotSquare = "This matrix isn't square.";

TEST(ExactRefusals, SizeMismatchesOfArithmetic)
{
    // 2 x 3 and 3 x 2 hold six entries each, so a test that compared entry counts instead of rows
    // and columns would let these pairs through.
    const RationalMatrix a(2, 3);
    const RationalMatrix b(3, 2);
    EXPECT_TRUE(throwsExactly<std::invalid_argument>(
        [&] { a.Add(b); }, "Summation isn't allowed for matrixes with different sizes."));
    EXPECT_TRUE(throwsExactly<std::invalid_argument>(
        [&] { a.Subtract(b); }, "Substraction isn't allowed for matrixes with different sizes."));
    // The product needs a's 3 columns to equal the right operand's rows. a has 2 rows, so a x a is
    // refused, although both operands have the same size.
    EXPECT_TRUE(throwsExactly<std::invalid_argument>(
        [&] { a.Multiply(a); }, "Multiplication isn't allowed for this matrixes."));
    EXPECT_TRUE(throwsExactly<std::invalid_argument>(
        [&] { a.Divide(b); }, "Division isn't allowed for matrixes with different sizes."));
    EXPECT_TRUE(throwsExactly<std::invalid_argument>(
        [&] { a.Hadamard(b); },
        "Hadamard product isn't allowed for matrixes with different sizes."));
    // A default Rational is zero. This refusal is a std::logic_error, while the size mismatches
    // above are std::invalid_argument.
    EXPECT_TRUE(throwsExactly<std::logic_error>([&] { a.DivideByNumber(Rational()); },
                                                "Unable to divide by zero."));
    EXPECT_TRUE(throwsExactly<std::invalid_argument>([] { RationalMatrix(-1, 2); },
                                                     "A matrix can't have a negative size."));
    // The product would have 70000 x 70000 = 4,900,000,000 rows, more than a 32-bit int can count,
    // though both operands are small enough to make.
    EXPECT_TRUE(throwsExactly<std::invalid_argument>(
        [] { RationalMatrix(70000, 1).Kronecker(RationalMatrix(70000, 1)); },
        "Kronecker product is too large for a matrix."));
}

TEST(ExactRefusals, NonSquareMatrices)
{
    const RationalMatrix a = matrixOf({{"1", "2", "3"}, {"4", "5", "6"}});
    RationalMatrix l(2, 2);
    RationalMatrix u(2, 2);
    // The lambdas capture a, l and u by reference, so these must outlive the table. The right side
    // given to Solve has a's two rows, and l and u are 2 x 2, which leaves the shape of a as the
    // reason to refuse.
    const std::vector<std::pair<const char*, std::function<void()>>> refusals = {
        {"Transpose", [&] { a.Transpose(); }},
        {"Identity", [&] { a.Identity(Rational(1)); }},
        {"Triangular", [&] { a.Triangular(); }},
        {"DecomposeLU", [&] { a.DecomposeLU(l, u); }},
        {"Inverse", [&] { a.Inverse(); }},
        {"Solve", [&] { a.Solve(RationalMatrix(2, 1)); }},
        {"ControlColumn", [&] { a.ControlColumn(); }},
        {"Power", [&] { a.Power(2); }},
        {"Trace", [&] { a.Trace(); }},
        {"ConditionNumber", [&] { a.ConditionNumber(); }},
    };
    for (const auto& [name, run] : refusals) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(throwsExactly<std::logic_error>(run, kNotSquare));
    }
    EXPECT_TRUE(throwsExactly<std::logic_error>(
        [&] { a.Determinant(); }, "Unable to calculate determinate for the non-square matrix."));
    // A default matrix is 0 x 0, which counts as square, so the determinant has a separate message
    // for it.
    EXPECT_TRUE(throwsExactly<std::logic_error>(
        [] { RationalMatrix().Determinant(); },
        "Unable to calculate determinate for the non-existing matrix."));
    // Inverse reports the empty matrix with the determinant's message, not with one about
    // inversion.
    EXPECT_TRUE(throwsExactly<std::logic_error>(
        [] { RationalMatrix().Inverse(); },
        "Unable to calculate determinate for the non-existing matrix."));
}

TEST(ExactRefusals, SingularMatrices)
{
    // The first row minus twice the second plus the third is zero, so the rank is 2 and the
    // determinant 0. Inverse, a negative power, the condition number and division by this matrix
    // all need its inverse and end in the same message.
    const RationalMatrix singular = matrixOf({{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}});
    const char* const kNull = "Matrix determinant is null. Matrix can't be inverted.";
    EXPECT_TRUE(throwsExactly<std::logic_error>([&] { singular.Inverse(); }, kNull));
    EXPECT_TRUE(throwsExactly<std::logic_error>([&] { singular.Power(-1); }, kNull));
    EXPECT_TRUE(throwsExactly<std::logic_error>([&] { singular.ConditionNumber(); }, kNull));
    EXPECT_TRUE(
        throwsExactly<std::logic_error>([&] { RationalMatrix(3, 3).Divide(singular); }, kNull));
    // b in the range of the matrix: still refused, as the solution is not unique.
    const RationalMatrix b = matrixOf({{"1"}, {"4"}, {"7"}});
    // b is the first column, so x = (1, 0, 0) solves the system, and so does x plus any multiple
    // of (1, -2, 1).
    EXPECT_TRUE(throwsExactly<std::logic_error>([&] { singular.Solve(b); },
                                                "Unable to made steps from this matrix"));
    // A right side with 2 rows for a 3 x 3 matrix gets the size message even though the matrix is
    // singular too: the shape is refused ahead of the elimination.
    EXPECT_TRUE(throwsExactly<std::invalid_argument>([&] { singular.Solve(RationalMatrix(2, 1)); },
                                                     "Solving isn't allowed for this matrixes."));
    EXPECT_TRUE(
        throwsExactly<std::logic_error>([&] { singular.Power(RationalMatrix::kMaxPower + 1); },
                                        "The power must lie between -1000000 and 1000000."));
    // This matrix has no inverse either, yet the message is the one about the range, so the limit
    // takes precedence over the singular matrix.
    EXPECT_TRUE(
        throwsExactly<std::logic_error>([&] { singular.Power(-RationalMatrix::kMaxPower - 1); },
                                        "The power must lie between -1000000 and 1000000."));
}

TEST(ExactRefusals, LUNeedsAnExchangeOnlyWhereAZeroPivotHasSomethingBelow)
{
    // The targets start out full of nines so that a partial write by the refused decomposition
    // would show in the comparison with before.
    RationalMatrix l = matrixOf({{"9", "9"}, {"9", "9"}});
    RationalMatrix u = l;
    const RationalMatrix before = l;
    EXPECT_TRUE(throwsExactly<std::logic_error>(
        [&] {
            // The first pivot is 0 with a 1 below it. No multiple of the first row can clear that
            // 1, so L x U doesn't exist without exchanging rows.
            matrixOf({{"0", "1"}, {"1", "1"}}).DecomposeLU(l, u);
        },
        "Unable to decompose this matrix without row exchanges."));
    EXPECT_EQ(l, before);
    EXPECT_EQ(u, before);
    RationalMatrix l3(3, 3);
    RationalMatrix u3(3, 3);
    RationalMatrix wrong(2, 2);
    const RationalMatrix a = matrixOf({{"0", "1", "2"}, {"0", "3", "4"}, {"0", "5", "7"}});
    // The other target has the right size in both calls, so the message must name the one that
    // doesn't fit.
    EXPECT_TRUE(
        throwsExactly<std::logic_error>([&] { a.DecomposeLU(wrong, u3); },
                                        "Matrix L has the different size with the source matrix."));
    EXPECT_TRUE(
        throwsExactly<std::logic_error>([&] { a.DecomposeLU(l3, wrong); },
                                        "Matrix U has the different size with the source matrix."));
    // A zero column is passed over: L x U is the matrix.
    a.DecomposeLU(l3, u3);
    EXPECT_EQ(l3.Multiply(u3), a);
    // The first column needs no multipliers. In the second, 5 over the pivot 3 gives 5/3, and U's
    // last entry becomes 7 - 5/3 x 4 = 1/3.
    EXPECT_EQ(l3, matrixOf({{"1", "0", "0"}, {"0", "1", "0"}, {"0", "5/3", "1"}}));
}

TEST(ExactShapes, EmptyAndOneByOne)
{
    // These operations accept 0 x 0, unlike Determinant and Inverse. Sums over no entries are
    // zero, and ControlColumn still adds its one column.
    const RationalMatrix empty;
    EXPECT_EQ(empty.Transpose().rows(), 0);
    EXPECT_EQ(empty.Identity(Rational(2)).rows(), 0);
    EXPECT_EQ(empty.Triangular().rows(), 0);
    EXPECT_EQ(empty.Multiply(empty).rows(), 0);
    EXPECT_EQ(empty.Add(empty).rows(), 0);
    EXPECT_EQ(empty.Solve(empty).rows(), 0);
    EXPECT_EQ(empty.Rank(), 0);
    EXPECT_EQ(empty.ReducedRowEchelonForm().rows(), 0);
    EXPECT_EQ(empty.Trace(), Rational());
    EXPECT_EQ(empty.NormOne(), Rational());
    EXPECT_EQ(empty.NormFrobenius(), 0.0);
    EXPECT_EQ(empty.ControlColumn().cols(), 1);
    EXPECT_EQ(empty.ToText(), "");
    // A result without rows keeps its column count: 0 x 3 times 3 x 2 is 0 x 2.
    EXPECT_EQ(RationalMatrix(0, 3).Multiply(RationalMatrix(3, 2)).cols(), 2);
    // With an inner size of 0 the entries are empty sums, so the product is a 2 x 3 matrix of
    // zeros.
    EXPECT_EQ(RationalMatrix(2, 0).Multiply(RationalMatrix(0, 3)), RationalMatrix(2, 3));

    const RationalMatrix one = matrixOf({{"-4/3"}});
    EXPECT_EQ(one.Determinant(), number("-4/3"));
    EXPECT_EQ(one.Inverse(), matrixOf({{"-3/4"}}));
    EXPECT_EQ(one.Triangular(), one);
    // The inverse is -3/4 and its square 9/16.
    EXPECT_EQ(one.Power(-2), matrixOf({{"9/16"}}));
    EXPECT_EQ(one.Power(0), matrixOf({{"1"}}));
    // Two right sides are solved at once, column by column: 2 / (-4/3) = -3/2 and (-4/3) / (-4/3)
    // = 1.
    EXPECT_EQ(one.Solve(matrixOf({{"2", "-4/3"}})), matrixOf({{"-3/2", "1"}}));
    EXPECT_EQ(one.ControlColumn(), matrixOf({{"-4/3", "-4/3"}}));
    EXPECT_EQ(matrixOf({{"0"}}).Rank(), 0);
    // The basis vectors are the columns of the result. Zero maps everything to zero, so its basis
    // is the single vector 1; an invertible matrix has no basis vectors, but the result keeps one
    // row for its one unknown.
    EXPECT_EQ(matrixOf({{"0"}}).NullSpace(), matrixOf({{"1"}}));
    EXPECT_EQ(one.NullSpace().cols(), 0);
    EXPECT_EQ(one.NullSpace().rows(), 1);
}

TEST(ExactEntries, AccessIsBoundsTested)
{
    // Valid rows are 0 to 1 and valid columns 0 to 2. The calls below step just past either end,
    // through reading, writing and text alike.
    RationalMatrix a(2, 3);
    const char* const kRange = "This cell is out of matrix range.";
    EXPECT_TRUE(throwsExactly<std::range_error>([&] { a.at(2, 0); }, kRange));
    EXPECT_TRUE(throwsExactly<std::range_error>([&] { a.at(0, -1); }, kRange));
    EXPECT_TRUE(throwsExactly<std::range_error>([&] { a.set(0, 3, 1); }, kRange));
    EXPECT_TRUE(throwsExactly<std::range_error>([&] { a.entryText(-1, 0); }, kRange));
    EXPECT_TRUE(
        throwsExactly<std::logic_error>([&] { a.set(0, 0, 1, 0); }, "Unable to divide by zero."));
    // 6 / -4 is stored reduced with the sign in the numerator, as -3/2. The double 0.1 becomes
    // 1/10, not the long binary fraction that the double really holds.
    a.set(0, 0, 6, -4);
    a.setFromDouble(0, 1, 0.1);
    a.set(1, 2, number("1e20"));
    EXPECT_EQ(a.entryText(0, 0), "-3/2");
    EXPECT_EQ(a.entryText(0, 1), "1/10");
    EXPECT_EQ(a.entryDecimalText(0, 0), "-1.5");
    EXPECT_EQ(a.entryDouble(1, 2), 1e20);
    // Semicolons part the cells and CR LF parts the rows, with nothing after the last row.
    EXPECT_EQ(a.ToText(), "-3/2;1/10;0\r\n0;0;100000000000000000000");
    // Moving leaves the source with no rows but still assignable. The copy made next is
    // independent: changing a leaves moved as it was.
    RationalMatrix moved(std::move(a));
    EXPECT_EQ(a.rows(), 0);
    EXPECT_EQ(moved.entryText(0, 0), "-3/2");
    a = moved;
    EXPECT_EQ(a, moved);
    a.set(0, 0, 1);
    EXPECT_FALSE(a == moved);
}

// One row of the table below. Both matrices are held by value, so the results are computed while
// the table is built, before the first comparison.
struct Worked
{
    const char* name;
    RationalMatrix result;
    RationalMatrix expected;
};

// The hand computations of the calculator's users.
TEST(ExactWorkedExamples, KeypadResults)
{
    const RationalMatrix a = matrixOf({{"2", "1", "0"}, {"1", "2", "1"}, {"0", "1", "3"}});
    EXPECT_EQ(a.Determinant(), Rational(7));
    // Tri subtracts multiples of the pivot row without scaling it: 2 - 1/3 x 1 = 5/3. Ctrl appends
    // the sum of each row: 3/2 - 27/10 = -6/5. A / A multiplies by the inverse; an entrywise
    // quotient would meet 0 / 0 here.
    const Worked cases[] = {
        {"Inv", a.Inverse(),
         matrixOf({{"5/7", "-3/7", "1/7"}, {"-3/7", "6/7", "-2/7"}, {"1/7", "-2/7", "3/7"}})},
        {"Tri", matrixOf({{"3", "1", "2"}, {"1", "2", "1"}, {"2", "1", "3"}}).Triangular(),
         matrixOf({{"3", "1", "2"}, {"0", "5/3", "1/3"}, {"0", "0", "8/5"}})},
        {"Tri exchanges at a zero", matrixOf({{"0", "1"}, {"2", "3"}}).Triangular(),
         matrixOf({{"2", "3"}, {"0", "1"}})},
        {"Tri passes a zero column over",
         matrixOf({{"0", "1", "2"}, {"0", "3", "4"}, {"0", "5", "7"}}).Triangular(),
         matrixOf({{"0", "1", "2"}, {"0", "3", "4"}, {"0", "0", "1/3"}})},
        {"Ctrl", matrixOf({{"1/2", "1/2"}, {"3/2", "-27/10"}}).ControlColumn(),
         matrixOf({{"1/2", "1/2", "1"}, {"3/2", "-27/10", "-6/5"}})},
        {"E", a.Identity(number("5/2")),
         matrixOf({{"5/2", "0", "0"}, {"0", "5/2", "0"}, {"0", "0", "5/2"}})},
        {"Tran", matrixOf({{"1", "2"}, {"3", "4"}}).Transpose(),
         matrixOf({{"1", "3"}, {"2", "4"}})},
        {"0.1 + 0.2", matrixOf({{"0.1"}}).Add(matrixOf({{"0.2"}})), matrixOf({{"3/10"}})},
        {"A / A", a.Divide(a), a.Identity(Rational(1))},
        {"Kronecker", matrixOf({{"1", "2"}}).Kronecker(matrixOf({{"1"}, {"1/10"}})),
         matrixOf({{"1", "2"}, {"1/10", "1/5"}})},
        {"Hadamard", matrixOf({{"1/2", "2"}}).Hadamard(matrixOf({{"2/3", "-1/4"}})),
         matrixOf({{"1/3", "-1/2"}})},
        {"times 3/2", matrixOf({{"2/3", "-1"}}).MultiplyByNumber(number("3/2")),
         matrixOf({{"1", "-3/2"}})},
        {"over -2", matrixOf({{"2/3", "-1"}}).DivideByNumber(number("-2")),
         matrixOf({{"-1/3", "1/2"}})},
    };
    for (const Worked& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected);
    }
    // With 9 in the corner the determinant would be 0. The extra 1 adds its cofactor, 1 x 5 - 2 x
    // 4 = -3.
    EXPECT_EQ(matrixOf({{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "10"}}).Determinant(),
              Rational(-3));
    RationalMatrix clean = matrixOf({{"1/1000000", "-1/10"}, {"-1/2000000", "3"}});
    // Magnitudes are compared, strictly: -1/10 stays, 1/1000000 equals the limit and stays, and
    // -1/2000000 becomes 0.
    clean.RemoveLessThan(number("0.000001"));
    EXPECT_EQ(clean, matrixOf({{"1/1000000", "-1/10"}, {"0", "3"}}));
    // No magnitude lies below a negative limit, so nothing changes.
    clean.RemoveLessThan(Rational(-1));
    EXPECT_EQ(clean, matrixOf({{"1/1000000", "-1/10"}, {"0", "3"}}));
}

TEST(ExactNorms, ExactWhereRationalDecimalsOtherwise)
{
    // NormOne is the largest column sum of magnitudes, 3 + 2 = 5, and NormInfinity the largest row
    // sum, 1/2 + 3 = 7/2. The Frobenius norm takes a square root, which may be irrational, so it
    // is a double.
    const RationalMatrix a = matrixOf({{"1/2", "-3"}, {"-1/4", "2"}});
    EXPECT_EQ(a.Trace(), number("5/2"));
    EXPECT_EQ(a.NormOne(), Rational(5));
    EXPECT_EQ(a.NormInfinity(), number("7/2"));
    EXPECT_DOUBLE_EQ(a.NormFrobenius(), std::sqrt(0.25 + 9 + 1.0 / 16 + 4));
    EXPECT_EQ(matrixOf({{"3", "4"}}).NormFrobenius(), 5.0);
    // det = 1/4, inverse [[8, 12], [1, 2]]: norm 14, so 5 x 14.
    EXPECT_EQ(a.ConditionNumber(), 70.0);
    // Beyond the double range and back.
    EXPECT_EQ(matrixOf({{"1e200", "1e200"}}).NormFrobenius(), std::sqrt(2.0) * 1e200);
    // Above, the squares of 1e200 overflow a double but the norm fits. Here the norm itself,
    // 1e400, is too large and becomes infinity.
    EXPECT_EQ(matrixOf({{"1e400"}}).NormFrobenius(), HUGE_VAL);
}

} // namespace
} // namespace exact
