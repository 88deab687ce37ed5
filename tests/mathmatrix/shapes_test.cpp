// Every operation on the thin and empty shapes (no rows, no columns, a single row, column or
// entry), with one worker and with many: each gives its result or its refusal, never a trap.
#include "reference.h"
#include "test_support.h"

#include "mathmatrix/mathmatrix.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace mathmatrix {
namespace {

using testing::fromRows;
using testing::Rows;
using testing::rowsOf;
using testing::sameEntries;
using testing::throwsExactly;

struct Shape
{
    const char* name;
    std::int32_t rows;
    std::int32_t cols;
};

// EntrywiseOperationsKeepTheShape picks its shapes from this array by index and pairs each with an
// expected text, so reordering the entries here breaks that test.
constexpr Shape kShapes[] = {{"0x0", 0, 0}, {"0x3", 0, 3}, {"3x0", 3, 0},
                             {"1x1", 1, 1}, {"1x3", 1, 3}, {"3x1", 3, 1}};
// The shapes of kShapes without 0x0 and 1x1, which count as square and have tests of their own.
constexpr Shape kNonSquare[] = {{"0x3", 0, 3}, {"3x0", 3, 0}, {"1x3", 1, 3}, {"3x1", 3, 1}};
constexpr std::int32_t kManyWorkers = 8;

// Entries 2, 3, 4, ... row by row; halved they leave the integer product's path.
std::unique_ptr<Matrix> operand(std::int32_t rows, std::int32_t cols, double scale = 1.0)
{
    auto m = std::make_unique<Matrix>(rows, cols);
    for (std::int32_t i = 0; i < rows; ++i) {
        for (std::int32_t j = 0; j < cols; ++j) {
            // With scale 1 a 1 x 3 operand is 2, 3, 4; with 0.5 it is 1, 1.5, 2. No entry is zero
            // for the scales used here, so a lost or skipped entry shows up against a zeroed
            // matrix.
            m->Entries[i][j] = (2.0 + i * cols + j) * scale;
        }
    }
    // The entries were written directly through Entries, so the flag is set by hand. An empty
    // operand gets 1 as well, although nothing was written to it.
    m->DeterminantStale = 1;
    return m;
}

std::string describe(const Shape& shape, std::int32_t workers)
{
    return std::string(shape.name) + ", workers " + std::to_string(workers);
}

// Runs each TEST_P below once per worker count. The override is a member, so the count holds from
// the construction of the fixture until its destruction, around the whole test body.
class Shapes : public ::testing::TestWithParam<std::int32_t>
{
protected:
    Shapes() : m_workers(GetParam()) {}

    testing::ThreadCountOverride m_workers;
};

INSTANTIATE_TEST_SUITE_P(Workers, Shapes, ::testing::Values(1, kManyWorkers),
                         [](const ::testing::TestParamInfo<std::int32_t>& info) {
                             // The returned text becomes the last part of the test's name, where
                             // googletest accepts only letters, digits and underscores.
                             return info.param == 1 ? std::string("One") : std::string("Many");
                         });

// Sum, difference, the by-number forms and the text keep the operand's shape on every one.
TEST_P(Shapes, EntrywiseOperationsKeepTheShape)
{
    struct Case
    {
        Shape shape;
        const char* text;
    };
    // Rows are joined by "\r\n" and entries by ";", with no separator at the end. Three rows
    // without columns therefore give two line breaks, while a matrix without rows gives an empty
    // text.
    const Case cases[] = {
        {kShapes[0], ""},
        {kShapes[1], ""},
        {kShapes[2], "\r\n\r\n"},
        {kShapes[3], "2.000000"},
        {kShapes[4], "2.000000;3.000000;4.000000"},
        {kShapes[5], "2.000000\r\n3.000000\r\n4.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.shape, GetParam()));
        const auto a = operand(c.shape.rows, c.shape.cols);
        const Matrix before(*a);
        const auto doubled = a->MultiplyByNumber(2.0);
        EXPECT_TRUE(sameEntries(*a->Add(*a), *doubled));
        EXPECT_TRUE(sameEntries(*a->Subtract(*a), Matrix(c.shape.rows, c.shape.cols)));
        EXPECT_TRUE(sameEntries(*doubled->DivideByNumber(2.0), *a));
        EXPECT_TRUE(sameEntries(*a->MultiplyByNumber(0.0), Matrix(c.shape.rows, c.shape.cols)));
        // -0.0 compares equal to 0.0, so it has to be refused like a plain zero. The refusal is
        // expected on the empty shapes too, where there is no entry to divide.
        EXPECT_TRUE(throwsExactly<std::logic_error>([&] { a->DivideByNumber(-0.0); },
                                                    "Unable to divide by zero."));
        EXPECT_EQ(a->ToText(), c.text);
        EXPECT_TRUE(sameEntries(*a, before));
        // An empty result has no entry to write: its cache stays current.
        const bool empty = c.shape.rows == 0 || c.shape.cols == 0;
        EXPECT_EQ(doubled->DeterminantStale, empty ? 0 : 1);
    }
}

TEST_P(Shapes, SumsOfOtherShapesAreRefused)
{
    for (const Shape& left : kShapes) {
        for (const Shape& right : kShapes) {
            // Equal shapes are the only pairs left out. 0x3 and 3x0 both hold no entries and must
            // still refuse each other, because the sizes are compared and not the number of
            // entries.
            if (left.rows == right.rows && left.cols == right.cols) {
                continue;
            }
            SCOPED_TRACE(std::string(left.name) + " and " + right.name);
            const Matrix a(left.rows, left.cols);
            const Matrix b(right.rows, right.cols);
            EXPECT_TRUE(throwsExactly<std::invalid_argument>(
                [&] { a.Add(b); }, "Summation isn't allowed for matrixes with different sizes."));
            EXPECT_TRUE(throwsExactly<std::invalid_argument>(
                [&] { a.Subtract(b); },
                "Substraction isn't allowed for matrixes with different sizes."));
            // Most of these left operands are not square, yet the size message is expected: Divide
            // compares the sizes before it asks for a square matrix.
            // SquareOnlyOperationsRefuseOtherShapes reaches the other message by dividing a matrix
            // by itself.
            EXPECT_TRUE(throwsExactly<std::invalid_argument>(
                [&] { a.Divide(b); }, "Division isn't allowed for matrixes with different sizes."));
        }
    }
}

// Every pair of shapes whose inner sizes agree, on the integer path and off it: the product of
// the definition, zeros for an inner size of 0, and the cache flag its writes leave.
TEST_P(Shapes, ProductsOfAgreeingShapes)
{
    for (const Shape& left : kShapes) {
        // Width 0 gives products without columns. With the 3x0 shape on the left, width 3 gives a
        // 3 x 3 result whose entries are sums of no terms, so zeros.
        for (const std::int32_t width : {0, 1, 3}) {
            for (const double scale : {1.0, 0.5}) {
                SCOPED_TRACE(describe(left, GetParam()) + " times " + std::to_string(left.cols) +
                             "x" + std::to_string(width) +
                             (scale == 1.0 ? ", integers" : ", halves"));
                const auto a = operand(left.rows, left.cols, scale);
                // The negated scale makes the products negative: 1x3 times 3x1 is -(4 + 9 + 16) =
                // -29 for integers and a quarter of that, -7.25, for halves.
                const auto b = operand(left.cols, width, -scale);
                const auto product = a->Multiply(*b);
                const auto expected = testing::referenceProduct(*a, *b);
                EXPECT_TRUE(sameEntries(*product, *expected));
                EXPECT_EQ(product->DeterminantStale, expected->DeterminantStale);
            }
        }
        const Matrix a(left.rows, left.cols);
        // One row too many for the inner size. For the 3x0 shape this means 0 against 1, which
        // must be refused although the left operand has no entries.
        const Matrix b(left.cols + 1, 2);
        EXPECT_TRUE(throwsExactly<std::invalid_argument>(
            [&] { a.Multiply(b); }, "Multiplication isn't allowed for this matrixes."));
    }
}

// The operations of square matrices refuse the others before they look at an entry.
TEST_P(Shapes, SquareOnlyOperationsRefuseOtherShapes)
{
    for (const Shape& shape : kNonSquare) {
        SCOPED_TRACE(describe(shape, GetParam()));
        const auto a = operand(shape.rows, shape.cols);
        // The other arguments get sizes that fit the row count of a, and Divide gets a itself, so
        // the shape of a is the one thing left to refuse.
        const std::vector<std::pair<const char*, std::function<void()>>> runs = {
            {"Triangular", [&] { a->Triangular(); }},
            {"Transpose", [&] { a->Transpose(); }},
            {"Identity", [&] { a->Identity(1.0); }},
            {"ControlColumn", [&] { a->ControlColumn(); }},
            {"Inverse", [&] { a->Inverse(); }},
            {"Divide", [&] { a->Divide(*a); }},
            {"DecomposeLU",
             [&] {
                 Matrix l(shape.rows);
                 Matrix u(shape.rows);
                 a->DecomposeLU(l, u);
             }},
            {"StepForm",
             [&] {
                 Matrix b(shape.rows, 1);
                 a->StepForm(b);
             }},
            {"Solve", [&] { a->Solve(Matrix(shape.rows, 1)); }},
        };
        for (const auto& [name, run] : runs) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(throwsExactly<std::logic_error>(run, testing::kNotSquare));
        }
        // Determinant looks for an empty matrix before it looks for a non-square one: 0x3 and 3x0
        // get the first message, 1x3 and 3x1 the second. Inverse, in the list above, reports the
        // same empty shapes as not square, so the two checks come in a different order there.
        const std::string determinantError =
            shape.rows == 0 || shape.cols == 0
                ? "Unable to calculate determinate for the non-existing matrix."
                : "Unable to calculate determinate for the non-square matrix.";
        EXPECT_TRUE(throwsExactly<std::logic_error>([&] { a->Determinant(); }, determinantError));
    }
}

// The 0 x 0 matrix is square: its forms are empty, its control column is an empty column, and
// it has no determinant, so no inverse and no quotient either.
TEST_P(Shapes, EmptySquareMatrix)
{
    const Matrix empty(0, 0);
    // The results are unique_ptrs, which cannot be copied out of a braced list, so the loop binds
    // them by reference.
    for (const auto& result : {empty.Triangular(), empty.Transpose(), empty.Identity(2.0)}) {
        EXPECT_TRUE(sameEntries(*result, empty));
    }
    // The control column has one column more than the operand at both sizes tested: 0 x 1 here and
    // 1 x 2 in SingleEntryMatrix.
    EXPECT_TRUE(sameEntries(*empty.ControlColumn(), Matrix(0, 1)));
    Matrix l(0);
    Matrix u(0);
    empty.DecomposeLU(l, u);
    EXPECT_TRUE(sameEntries(l, empty));
    EXPECT_TRUE(sameEntries(u, empty));
    Matrix b(0, 1);
    EXPECT_TRUE(sameEntries(*empty.StepForm(b), empty));
    EXPECT_TRUE(sameEntries(*empty.Solve(b), b));
    const char* const noDeterminant =
        "Unable to calculate determinate for the non-existing matrix.";
    EXPECT_TRUE(throwsExactly<std::logic_error>([&] { empty.Determinant(); }, noDeterminant));
    EXPECT_TRUE(throwsExactly<std::logic_error>([&] { empty.Inverse(); }, noDeterminant));
    EXPECT_TRUE(throwsExactly<std::logic_error>([&] { empty.Divide(empty); }, noDeterminant));
    // L is checked against the source's size even when there is nothing to factor; u is still 0 x
    // 0, so only L is at fault.
    Matrix wrongL(1);
    EXPECT_TRUE(
        throwsExactly<std::logic_error>([&] { empty.DecomposeLU(wrongL, u); },
                                        "Matrix L has the different size with the source matrix."));
}

TEST_P(Shapes, SingleEntryMatrix)
{
    const auto a = fromRows({{4}});
    EXPECT_EQ(a->Determinant(), 4.0);
    EXPECT_EQ(rowsOf(*a->Triangular()), (Rows{{4}}));
    EXPECT_EQ(rowsOf(*a->Transpose()), (Rows{{4}}));
    EXPECT_EQ(rowsOf(*a->Identity(1.0)), (Rows{{1}}));
    EXPECT_EQ(rowsOf(*a->ControlColumn()), (Rows{{4, 4}}));
    EXPECT_EQ(rowsOf(*a->Inverse()), (Rows{{0.25}}));
    // 2 divided by 4, the same as 2 times the inverse 0.25 checked above.
    EXPECT_EQ(rowsOf(*fromRows({{2}})->Divide(*a)), (Rows{{0.5}}));
    Matrix l(1);
    Matrix u(1);
    a->DecomposeLU(l, u);
    EXPECT_EQ(rowsOf(l), (Rows{{1}}));
    EXPECT_EQ(rowsOf(u), (Rows{{4}}));
    const auto b = fromRows({{6}});
    EXPECT_EQ(rowsOf(*a->Solve(*b)), (Rows{{1.5}}));
    // With a single row there is nothing to eliminate, so the form is the matrix itself and b,
    // which StepForm may rewrite, keeps its 6.
    EXPECT_EQ(rowsOf(*a->StepForm(*b)), (Rows{{4}}));
    EXPECT_EQ(rowsOf(*b), (Rows{{6}}));
    // The same zero matrix is refused for different reasons: Inverse reports the null determinant,
    // while StepForm reports that it has no steps.
    const auto zero = fromRows({{0}});
    EXPECT_TRUE(
        throwsExactly<std::logic_error>([&] { zero->Inverse(); }, testing::kNullDeterminant));
    Matrix c(1, 1);
    EXPECT_TRUE(throwsExactly<std::logic_error>([&] { zero->StepForm(c); }, testing::kNoSteps));
}

// The in-place operations keep the shape; element access outside an empty shape is refused.
TEST_P(Shapes, InPlaceOperationsAndAccess)
{
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(describe(shape, GetParam()));
        Matrix m(shape.rows, shape.cols);
        m.FillRandomIntegers();
        for (const Rows::value_type& row : rowsOf(m)) {
            for (const double x : row) {
                // A NaN fails the first comparison because it is unequal to itself, and an
                // infinity fails the second.
                EXPECT_TRUE(x == std::trunc(x) && std::fabs(x) <= 32767.0) << x;
            }
        }
        m.FillRandomReals();
        for (const Rows::value_type& row : rowsOf(m)) {
            for (const double x : row) {
                EXPECT_TRUE(std::isfinite(x) && std::fabs(x) <= 32767.0) << x;
            }
        }
        // The fills stay within 32767 in magnitude, so a threshold of 1e9 clears every entry.
        m.RemoveLessThan(1e9);
        EXPECT_TRUE(sameEntries(m, Matrix(shape.rows, shape.cols)));
        // Expected for the empty shapes as well, unlike the fresh empty result of
        // MultiplyByNumber, whose flag stays 0.
        EXPECT_EQ(m.DeterminantStale, 1);
        EXPECT_TRUE(sameEntries(Matrix(m), m));
        // Both indices are one past the end. On a shape without rows that is already row 0, and on
        // one without columns it is column 0.
        EXPECT_TRUE(throwsExactly<std::range_error>([&] { m.GetCell(shape.rows, 0); },
                                                    "This cell is out of matrix range."));
        EXPECT_TRUE(throwsExactly<std::range_error>([&] { m.SetCell(0, shape.cols, 1.0); },
                                                    "This cell is out of matrix range."));
    }
}

// Thin operands long enough that the product's work is shared among the workers (a single
// inner term per entry, and entries of a single row or column), against one worker and the
// definition.
TEST(ShapesOnManyWorkers, ThinProductsGiveTheBitsOfOneWorker)
{
    // A column times a row gives 2500 x 2500 = 6,250,000 entries of one term each; a row times the
    // square gives 2500 entries of 2500 terms, the same number of multiplications.
    constexpr std::int32_t n = 2500;
    struct Case
    {
        const char* name;
        std::unique_ptr<Matrix> a;
        std::unique_ptr<Matrix> b;
    };
    Case cases[] = {
        {"column times row, integers", testing::randomIntegerMatrix(n, 1, 70, 1000),
         testing::randomIntegerMatrix(1, n, 71, 1000)},
        {"column times row, fractions", testing::randomMatrix(n, 1, 72, 0.2),
         testing::randomMatrix(1, n, 73, 0.2)},
        {"row times a square", testing::randomMatrix(1, n, 74, 0.2),
         testing::randomMatrix(n, n, 75, 0.2)},
        {"no inner terms", std::make_unique<Matrix>(n, 0), std::make_unique<Matrix>(0, n)},
        {"no rows", std::make_unique<Matrix>(0, n), testing::randomIntegerMatrix(n, 3, 76, 9)},
        {"no columns", testing::randomIntegerMatrix(3, n, 77, 9), std::make_unique<Matrix>(n, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Matrix> alone;
        {
            // The inner block ends this override before the one for many workers begins, so the
            // two never overlap.
            const testing::ThreadCountOverride count(1);
            alone = c.a->Multiply(*c.b);
        }
        // Only the single-worker product is compared with the slow definition; the shared one is
        // compared with that product, which ties it to the definition too.
        EXPECT_TRUE(sameEntries(*alone, *testing::referenceProduct(*c.a, *c.b)));
        const testing::ThreadCountOverride count(kManyWorkers);
        const auto shared = c.a->Multiply(*c.b);
        EXPECT_TRUE(sameEntries(*shared, *alone));
        EXPECT_EQ(shared->DeterminantStale, alone->DeterminantStale);
    }
}

} // namespace
} // namespace mathmatrix
