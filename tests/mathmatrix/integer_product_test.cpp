#include "reference.h"
#include "test_support.h"

#include "mathmatrix/detail/integer_product.h"
#include "mathmatrix/mathmatrix.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace mathmatrix {
namespace {

using testing::fromRows;

using testing::referenceProduct;

TEST(IntegerProduct, TakenOnlyWhileEveryPartialSumIsBelowTwoToThe53)
{
    struct Case
    {
        const char* name;
        std::int32_t inner;
        double largestA;
        double largestB;
        bool exact;
    };
    const double p20 = 0x1p20;
    const double p27 = 0x1p27;
    const Case cases[] = {
        {"just below the bound", 64, p20, p27 - 1, true},
        {"at the bound", 64, p20, p27, false},
        {"inner size counts", 65, p20, p27 - 2, false},
        {"small integers", 1000, 32767, 32767, true},
        {"zero right operand", 3, 0x1p52, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = fromRows(std::vector<std::vector<double>>(
            3, std::vector<double>(static_cast<std::size_t>(c.inner), -c.largestA)));
        auto b = fromRows(std::vector<std::vector<double>>(static_cast<std::size_t>(c.inner),
                                                           std::vector<double>(2, c.largestB)));
        EXPECT_EQ(detail::integerProductIsExact(*a, *b), c.exact);
    }
}

TEST(IntegerProduct, FractionsTakeTheExtendedPath)
{
    EXPECT_FALSE(detail::integerProductIsExact(*fromRows({{1, 0.5}}), *fromRows({{1}, {1}})));
    EXPECT_FALSE(detail::integerProductIsExact(*fromRows({{1, 2}}), *fromRows({{1e-300}, {1}})));
    EXPECT_TRUE(detail::integerProductIsExact(*fromRows({{-0.0, -3}}), *fromRows({{7}, {-0.0}})));
}

// At the bound the double kernel runs and must give the extended steps' bits, zero signs and
// cache flag included; past it the extended kernel runs, where partial sums round (a blocked
// or reordered double sum would give other values there).
TEST(IntegerProduct, EqualsTheExtendedStepsAtAndPastTheBound)
{
    struct Case
    {
        const char* name;
        std::int32_t rows, inner, cols;
        double largestA, largestB;
        double zeroShare;
        bool exact;
    };
    const Case cases[] = {
        {"at the bound, ragged sizes", 37, 600, 29, 0x1p21, 7158278.0, 0.1, true},
        {"at the bound, mostly zeros", 21, 64, 19, 0x1p20, 0x1p27 - 1, 0.9, true},
        {"past the bound", 23, 600, 31, 0x1p40, 0x1p20, 0.1, false},
        {"past the bound by one", 9, 64, 11, 0x1p20, 0x1p27, 0.0, false},
        // Large enough for every worker: chunks of rows cut into column parts, a short last
        // chunk and a short last panel.
        {"on every worker, column parts", 250, 300, 203, 0x1p20, 0x1p24, 0.3, true},
    };
    for (const Case& c : cases) {
        for (const std::int32_t threads : testing::kThreadCounts) {
            SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
            const testing::ThreadCountOverride count(threads);
            const auto a =
                testing::randomIntegerMatrix(c.rows, c.inner, 31, c.largestA, c.zeroShare);
            const auto b =
                testing::randomIntegerMatrix(c.inner, c.cols, 32, c.largestB, c.zeroShare);
            ASSERT_EQ(detail::integerProductIsExact(*a, *b), c.exact);
            const auto product = a->Multiply(*b);
            const auto reference = referenceProduct(*a, *b);
            EXPECT_TRUE(testing::sameEntries(*product, *reference));
            EXPECT_EQ(product->DeterminantStale, reference->DeterminantStale);
        }
    }
}

// Exact sums that cancel to zero: SetCell's rule decides the zero's sign, as on the other path.
TEST(IntegerProduct, ZeroSumsKeepTheSignOfTheWrites)
{
    const auto a = fromRows({{-0.0, 0.0, 2.0}, {3.0, -3.0, 0.0}});
    const auto b = fromRows({{1.0, -0.0}, {1.0, 5.0}, {-0.0, 0.0}});
    ASSERT_TRUE(detail::integerProductIsExact(*a, *b));
    const auto product = a->Multiply(*b);
    EXPECT_TRUE(testing::sameEntries(*product, *referenceProduct(*a, *b)));
    EXPECT_EQ(product->DeterminantStale, 1);
}

} // namespace
} // namespace mathmatrix
