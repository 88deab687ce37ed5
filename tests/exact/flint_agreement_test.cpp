// The multimodular operations against FLINT's own (uninterruptible) calls on larger operands
// than the fractions oracle takes: integers, fractions, entries of hundreds of digits, and
// zeros that need row exchanges.
#include "exact_test_support.h"

#include "exact/exact.h"

#include <flint/fmpq_mat.h>
#include <gtest/gtest.h>

namespace exact {
namespace {

struct Operand
{
    const char* name;
    RationalMatrix a;
};

// The zeros at the top left leave no pivot there, so elimination has to exchange rows. The order
// must not exceed half the matrix: the first 40 of 90 rows keep nonzeros in 50 columns and can
// still be independent, while 46 rows confined to 44 columns never could be.
RationalMatrix withZeroBlock(RationalMatrix a, std::int32_t order)
{
    for (std::int32_t i = 0; i < order; ++i) {
        for (std::int32_t j = 0; j < order; ++j) {
            a.set(i, j, 0);
        }
    }
    return a;
}

// Changes one entry in every third row, at a column that moves with the row: with 40 columns, row
// 3 changes at column 21 and row 6 at column 2. The factor has 189 digits, and the added 1/7
// brings in a new denominator and keeps an entry that was 0 from staying 0.
RationalMatrix withHugeEntries(RationalMatrix a)
{
    const Rational big = *Rational::parse("123456789012345678901234567890123456789e150");
    for (std::int32_t i = 0; i < a.rows(); i += 3) {
        a.set(i, (i * 7) % a.cols(), a.at(i, (i * 7) % a.cols()) * big + Rational(1, 7));
    }
    return a;
}

// Every operand has to be invertible, because the test asserts that FLINT finds an inverse and a
// solution. The fixed seeds make that repeatable; a changed seed or size needs it checked again.
std::vector<Operand> operands()
{
    std::vector<Operand> list;
    list.push_back({"integers 120", testing::randomMatrix(120, 120, 1)});
    list.push_back({"fractions 70", testing::randomMatrix(70, 70, 2, 999, 97)});
    list.push_back({"zero block 90", withZeroBlock(testing::randomMatrix(90, 90, 3), 40)});
    list.push_back({"huge entries 40", withHugeEntries(testing::randomMatrix(40, 40, 4, 9, 5))});
    list.push_back({"sparse 60", testing::randomMatrix(60, 60, 5, 3, 1, 3)});
    return list;
}

TEST(ExactAgreesWithFlint, DeterminantInverseAndSolve)
{
    for (const Operand& operand : operands()) {
        SCOPED_TRACE(operand.name);
        const RationalMatrix& a = operand.a;
        const slong n = a.rows();
        Rational expected;
        fmpq_mat_det(expected.raw(), a.raw());
        EXPECT_EQ(a.Determinant(), expected);

        RationalMatrix inverse(a.rows(), a.rows());
        // FLINT returns 0 for a singular matrix. The assertion stops the test there, since the
        // product below reuses this inverse.
        ASSERT_TRUE(fmpq_mat_inv(inverse.raw(), a.raw()));
        EXPECT_EQ(a.Inverse(), inverse);

        // One column, a few, and a block that grows with the order: 30 columns for order 120, 10
        // for order 40.
        for (const std::int32_t columns : {1, 3, static_cast<std::int32_t>(n / 4)}) {
            SCOPED_TRACE(columns);
            const RationalMatrix b = testing::randomMatrix(a.rows(), columns, 9, 50, 11);
            RationalMatrix x(a.rows(), columns);
            ASSERT_TRUE(fmpq_mat_solve(x.raw(), a.raw(), b.raw()));
            EXPECT_EQ(a.Solve(b), x);
        }
        RationalMatrix product(a.rows(), a.rows());
        fmpq_mat_mul(product.raw(), a.raw(), inverse.raw());
        EXPECT_EQ(a.Multiply(inverse), product);
    }
}

TEST(ExactAgreesWithFlint, SingularMatricesAreFoundSingular)
{
    RationalMatrix a = testing::randomMatrix(80, 80, 7, 9, 4);
    for (std::int32_t j = 0; j < 80; ++j) { // row 79 = row 3 - 2 row 5
        // Only row 79 is written, and rows 3 and 5 are only read, so the dependency is exact.
        a.set(79, j, a.at(3, j) - Rational(2) * a.at(5, j));
    }
    EXPECT_TRUE(a.Determinant().isZero());
    EXPECT_THROW(a.Inverse(), std::logic_error);
    EXPECT_THROW(a.Solve(testing::randomMatrix(80, 1, 8)), std::logic_error);
    EXPECT_EQ(a.Rank(), 79);
    // Rank 79 with 80 columns leaves a kernel of dimension 1, hence a single basis column.
    const RationalMatrix kernel = a.NullSpace();
    ASSERT_EQ(kernel.cols(), 1);
    EXPECT_TRUE(a.Multiply(kernel).isZero());
}

} // namespace
} // namespace exact
