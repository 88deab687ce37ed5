#include "workspace_fixture.h"

#include "main/form/residues.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace workspace {
namespace {

TEST(Residues, EntriesSmallAgainstTheirRowOrColumnAreRemoved)
{
    struct Case
    {
        const char* name;
        Rows entries;
        double eps;
        Rows cleaned;
    };
    const Case cases[] = {
        {"BesideOneInTheRow", {{1, 1e-17}, {0, 1e-9}}, 1e-6, {{1, 0}, {0, 1e-9}}},
        {"BesideOneInTheColumn", {{1, 0}, {1e-17, 1e-9}}, 1e-6, {{1, 0}, {0, 1e-9}}},
        {"SmallDataStays", {{5e-7, 0}, {0, 0.25}}, 1e-6, {{5e-7, 0}, {0, 0.25}}},
        {"RelativeThreshold", {{1e-3, 1e-9, 1e-10}}, 1e-6, {{1e-3, 1e-9, 0}}},
        {"EqualToTheScaledThresholdStays", {{0.5, 0.25}}, 0.5, {{0.5, 0.25}}},
        {"NegativeZeroBecomesZero", {{-0.0, 1}}, 1e-6, {{0.0, 1}}},
        {"NegativeThresholdMeansTheMatrixsEps", {{1, 5e-7, 2e-6}}, -1, {{1, 0, 2e-6}}},
        {"HugeThresholdDoesNotOverflow", {{1e300, 1e200}}, 1e300, {{1e300, 0}}},
        {"AllBelowOneMillionth", {{1e-7, 1e-7}}, 1e-6, {{1e-7, 1e-7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto matrix = makeMatrix(c.entries);
        matrix->DeterminantStale = 0;
        removeResidues(*matrix, c.eps);
        EXPECT_EQ(entriesOf(matrix.get()), c.cleaned);
        EXPECT_FALSE(std::signbit(matrix->Entries[0][0]));
        EXPECT_EQ(matrix->DeterminantStale != 0, entriesOf(matrix.get()) != c.entries);
    }
}

TEST(Residues, TheDeterminantIsJudgedByItsOperandsRowMaxima)
{
    const auto diagonal = [](double x, int n) {
        Rows rows(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n)));
        for (int i = 0; i < n; ++i)
            rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = x;
        return makeMatrix(rows);
    };
    // diag(1e-4, 1e-4): the scale 1E-8 keeps the determinant 1E-8.
    const double small = logRowScale(*diagonal(1e-4, 2));
    EXPECT_FALSE(isDeterminantResidue(1e-8, 1e-6, small));
    EXPECT_TRUE(isDeterminantResidue(1e-15, 1e-6, small));
    // Rows of 1e200: the product overflows a double, its logarithm does not.
    const double huge = logRowScale(*diagonal(1e200, 5));
    EXPECT_TRUE(std::isfinite(huge));
    EXPECT_TRUE(isDeterminantResidue(1e-7, 1e-6, huge));
    EXPECT_FALSE(isDeterminantResidue(2e-6, 1e-6, huge)); // not below eps itself
    // A zero row: scale 0, so only a zero determinant is removed (-0 shows as 0).
    const double zero = logRowScale(*makeMatrix({{1, 2}, {0, 0}}));
    EXPECT_EQ(zero, -std::numeric_limits<double>::infinity());
    EXPECT_FALSE(isDeterminantResidue(1e-20, 1e-6, zero));
    EXPECT_TRUE(isDeterminantResidue(-0.0, 1e-6, zero));
    // A negative eps removes nothing, as Remove less leaves a single number then.
    EXPECT_FALSE(isDeterminantResidue(1e-20, -1, huge));
}

} // namespace
} // namespace workspace
