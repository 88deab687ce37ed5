// The floating mode's steps end where the keypad and the Function group end, bit for bit:
// Tri, Det and Inv (the diagonal pivot with the keypad's guard), and the pivoting functions
// (partial pivoting).
#include "steps_cases.h"

#include "main/steps/compute.h"
#include "main/steps/document_builder.h"
#include "main/steps/floating_arithmetic.h"
#include "main/steps/formats.h"
#include "main/steps/gauss_jordan_steps.h"
#include "main/steps/reduced_echelon_steps.h"
#include "main/steps/triangular_steps.h"
#include "mathmatrix/mathmatrix.h"
#include "mathmatrix/row_echelon.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace workspace::steps {
namespace {

using testing::MatrixCase;
using testing::Rows;
using testing::SystemCase;
using A = FloatingArithmetic;

std::unique_ptr<mathmatrix::Matrix> matrixOf(const Rows& rows)
{
    const auto r = static_cast<std::int32_t>(rows.size());
    const auto c = static_cast<std::int32_t>(rows[0].size());
    auto m = std::make_unique<mathmatrix::Matrix>(r, c);
    for (std::int32_t i = 0; i < r; ++i) {
        for (std::int32_t j = 0; j < c; ++j) {
            m->SetCell(i, j, rows[i][j]);
        }
    }
    return m;
}

const Step<double>& lastStep(const Trace<double>& trace)
{
    return trace.steps.back();
}

double entryOf(const Trace<double>& trace, std::int32_t i, std::int32_t j)
{
    return lastStep(trace).entries[std::size_t(i) * std::size_t(trace.width()) + std::size_t(j)];
}

// Every bit, zero signs included.
void expectSameBits(double expected, double actual, std::int32_t i, std::int32_t j)
{
    EXPECT_EQ(std::bit_cast<std::uint64_t>(expected), std::bit_cast<std::uint64_t>(actual))
        << "entry (" << i << ", " << j << "): " << expected << " against " << actual;
}

// The right part of the last step against a matrix: every value equal; zeros of either sign
// (the library writes its solutions' zeros afresh as +0).
void expectRightPart(const mathmatrix::Matrix& expected, const Trace<double>& trace)
{
    for (std::int32_t i = 0; i < expected.Rows; ++i) {
        for (std::int32_t j = 0; j < expected.Cols; ++j) {
            const double actual = entryOf(trace, i, trace.columns + j);
            if (expected.Entries[i][j] == 0.0) {
                EXPECT_EQ(actual, 0.0) << "entry (" << i << ", " << j << ")";
            } else {
                expectSameBits(expected.Entries[i][j], actual, i, j);
            }
        }
    }
}

// The left part of a finished Gauss-Jordan: exactly E.
void expectIdentityLeft(const Trace<double>& trace)
{
    for (std::int32_t i = 0; i < trace.rows; ++i) {
        for (std::int32_t j = 0; j < trace.columns; ++j) {
            EXPECT_EQ(entryOf(trace, i, j), i == j ? 1.0 : 0.0) << "(" << i << ", " << j << ")";
        }
    }
}

TEST(StepsKeypad, TriangularFormEndsInTheBitsOfTri)
{
    for (const MatrixCase& c : testing::squareCases()) {
        SCOPED_TRACE(c.name);
        const Rows rows = testing::doublesOf(c.texts);
        const auto a = matrixOf(rows);
        const auto expected = a->Triangular();
        const Trace<double> trace =
            triangularSteps<A>(testing::inputOf<double>(rows), PivotRule::Diagonal, true, {});
        for (std::int32_t i = 0; i < a->Rows; ++i) {
            for (std::int32_t j = 0; j < a->Cols; ++j) {
                expectSameBits(expected->Entries[i][j], entryOf(trace, i, j), i, j);
            }
        }
    }
}

TEST(StepsKeypad, DeterminantEndsInTheValueOfDet)
{
    for (const MatrixCase& c : testing::squareCases()) {
        SCOPED_TRACE(c.name);
        const Rows rows = testing::doublesOf(c.texts);
        const double expected = matrixOf(rows)->Determinant();
        const Trace<double> trace =
            determinantSteps<A>(testing::inputOf<double>(rows), PivotRule::Diagonal, true, {});
        const DeterminantOutcome<double>& d = *trace.determinant;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(expected),
                  std::bit_cast<std::uint64_t>(d.formula ? *d.formula : d.value))
            << expected;
        // The last matrix is Tri's elimination stopped where Det stops.
        EXPECT_EQ(d.pivots.size(), rows.size());
    }
}

TEST(StepsKeypad, InverseEndsInTheBitsOfInvOrRefusesWithIt)
{
    for (const MatrixCase& c : testing::squareCases()) {
        SCOPED_TRACE(c.name);
        const Rows rows = testing::doublesOf(c.texts);
        const auto a = matrixOf(rows);
        std::unique_ptr<mathmatrix::Matrix> expected;
        try {
            expected = a->Inverse();
        } catch (const std::logic_error&) {
        }
        const Trace<double> trace =
            inverseSteps<A>(testing::inputOf<double>(rows), PivotRule::Diagonal, true, {});
        ASSERT_EQ(expected == nullptr, trace.ending != Ending::Done);
        if (expected) {
            expectRightPart(*expected, trace);
            expectIdentityLeft(trace);
        }
    }
}

// The Function group's pivoting functions compute on double-precision kernels and refine
// their solutions, so they agree with the partial-pivoting steps (the keypad's own 80-bit
// elimination) in what they refuse and to within rounding in what they give.
void expectNearRightPart(const mathmatrix::Matrix& expected, const Trace<double>& trace)
{
    double largest = 1.0;
    for (std::int32_t i = 0; i < expected.Rows; ++i) {
        for (std::int32_t j = 0; j < expected.Cols; ++j) {
            largest = std::max(largest, std::fabs(expected.Entries[i][j]));
        }
    }
    for (std::int32_t i = 0; i < expected.Rows; ++i) {
        for (std::int32_t j = 0; j < expected.Cols; ++j) {
            EXPECT_NEAR(entryOf(trace, i, trace.columns + j), expected.Entries[i][j],
                        1e-12 * largest)
                << "(" << i << ", " << j << ")";
        }
    }
}

TEST(StepsKeypad, PartialPivotingAgreesWithThePivotingFunctions)
{
    for (const MatrixCase& c : testing::squareCases()) {
        SCOPED_TRACE(c.name);
        const Rows rows = testing::doublesOf(c.texts);
        const auto a = matrixOf(rows);
        const StepInput<double> input = testing::inputOf<double>(rows);
        const double determinant = a->DeterminantPivoting();
        const Trace<double> det = determinantSteps<A>(input, PivotRule::Partial, false, {});
        EXPECT_NEAR(det.determinant->value, determinant,
                    1e-12 * std::max(1.0, std::fabs(determinant)));

        std::unique_ptr<mathmatrix::Matrix> inverse;
        try {
            inverse = a->InversePivoting();
        } catch (const std::logic_error&) {
        }
        const Trace<double> inv = inverseSteps<A>(input, PivotRule::Partial, false, {});
        ASSERT_EQ(inverse == nullptr, inv.ending != Ending::Done);
        if (inverse) {
            expectNearRightPart(*inverse, inv);
        }
    }
}

TEST(StepsKeypad, SolveAgreesWithTheSolutionOfTheFunctionGroup)
{
    for (const SystemCase& c : testing::systemCases()) {
        SCOPED_TRACE(c.name);
        const Rows aRows = testing::doublesOf(c.a);
        const Rows bRows = testing::doublesOf(c.b);
        const auto a = matrixOf(aRows);
        const auto b = matrixOf(bRows);
        std::unique_ptr<mathmatrix::Matrix> expected;
        try {
            expected = a->SolvePivoting(*b);
        } catch (const std::logic_error&) {
        }
        const Trace<double> trace =
            solveSteps<A>(testing::inputOf<double>(aRows), testing::inputOf<double>(bRows),
                          PivotRule::Partial, true, {});
        ASSERT_EQ(expected == nullptr, trace.ending != Ending::Done);
        if (expected) {
            expectNearRightPart(*expected, trace);
            expectIdentityLeft(trace);
        }
    }
}

// Many small matrices of the kinds a hand computation meets (small integers with many zeros,
// one-decimal fractions, rows that are combinations of others), through all three keys: the
// table above cannot think of every path of the guard.
TEST(StepsKeypad, RandomMatricesEndInTheKeypadsBits)
{
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; ++round) {
        const auto n = static_cast<std::int32_t>(2 + random() % 5);
        Rows rows(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n)));
        const bool decimals = round % 3 == 1;
        for (auto& row : rows) {
            for (double& x : row) {
                const int k = static_cast<int>(random() % 7) - 3; // -3 .. 3
                x = decimals ? k / 10.0 : (random() % 3 == 0 ? 0.0 : k);
            }
        }
        if (round % 3 == 2) {
            // The last row a combination of the first two.
            const double p = static_cast<int>(random() % 5) - 2;
            const double q = static_cast<int>(random() % 5) - 2;
            for (std::int32_t j = 0; j < n; ++j) {
                rows[n - 1][j] = p * rows[0][j] + q * rows[1][j];
            }
        }
        SCOPED_TRACE(::testing::Message() << "round " << round);
        const auto a = matrixOf(rows);
        const StepInput<double> input = testing::inputOf<double>(rows);

        const auto triangular = a->Triangular();
        const Trace<double> tri = triangularSteps<A>(input, PivotRule::Diagonal, false, {});
        for (std::int32_t i = 0; i < n; ++i) {
            for (std::int32_t j = 0; j < n; ++j) {
                ASSERT_EQ(std::bit_cast<std::uint64_t>(triangular->Entries[i][j]),
                          std::bit_cast<std::uint64_t>(entryOf(tri, i, j)));
            }
        }
        const Trace<double> det = determinantSteps<A>(input, PivotRule::Diagonal, false, {});
        const DeterminantOutcome<double>& d = *det.determinant;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(a->Determinant()),
                  std::bit_cast<std::uint64_t>(d.formula ? *d.formula : d.value));
        std::unique_ptr<mathmatrix::Matrix> inverse;
        try {
            inverse = a->Inverse();
        } catch (const std::logic_error&) {
        }
        const Trace<double> inv = inverseSteps<A>(input, PivotRule::Diagonal, false, {});
        ASSERT_EQ(inverse == nullptr, inv.ending != Ending::Done);
        if (inverse) {
            expectRightPart(*inverse, inv);
        }
    }
}

// The reduced echelon form with the rule Partial is the Function group's, with its rank and
// its values to a few ulps: on the table and on random matrices of every shape up to 5 x 6
// with dependent rows and columns.
TEST(StepsKeypad, ReducedEchelonFormIsTheFunctionGroups)
{
    std::vector<Rows> matrices;
    for (const MatrixCase& c : testing::squareCases()) {
        matrices.push_back(testing::doublesOf(c.texts));
    }
    for (const SystemCase& c : testing::systemCases()) {
        Rows system = testing::doublesOf(c.a);
        const Rows b = testing::doublesOf(c.b);
        for (std::size_t i = 0; i < system.size(); ++i) {
            system[i].insert(system[i].end(), b[i].begin(), b[i].end());
        }
        matrices.push_back(system);
    }
    std::mt19937 random(7);
    for (int round = 0; round < 500; ++round) {
        const auto rows = static_cast<std::size_t>(1 + random() % 5);
        const auto cols = static_cast<std::size_t>(1 + random() % 6);
        Rows m(rows, std::vector<double>(cols));
        for (auto& row : m) {
            for (double& x : row) {
                x = (static_cast<int>(random() % 9) - 4) / (round % 2 == 0 ? 1.0 : 10.0);
            }
        }
        if (rows > 2) {
            for (std::size_t j = 0; j < cols; ++j) {
                m[rows - 1][j] = m[0][j] - 2 * m[1][j];
            }
        }
        matrices.push_back(m);
    }
    for (std::size_t k = 0; k < matrices.size(); ++k) {
        SCOPED_TRACE(::testing::Message() << "matrix " << k);
        const auto a = matrixOf(matrices[k]);
        const mathmatrix::RowEchelon expected = mathmatrix::ReducedRowEchelon(*a);
        const Trace<double> trace = reducedEchelonSteps<A>(testing::inputOf<double>(matrices[k]),
                                                           PivotRule::Partial, true, {});
        ASSERT_EQ(trace.rank, static_cast<std::int32_t>(expected.pivotColumns.size()));
        // The Function group updates in double on the BLAS kernels, the steps in 80 bits one
        // column at a time: the same pivots, values apart by rounding relative to the row's
        // largest entry (an entry that cancels may end as 0 in one and as a residue in the other).
        for (std::int32_t i = 0; i < a->Rows; ++i) {
            const double* row = expected.reduced->Entries[i];
            double largest = 1.0;
            for (std::int32_t j = 0; j < a->Cols; ++j) {
                largest = std::max(largest, std::fabs(row[j]));
            }
            for (std::int32_t j = 0; j < a->Cols; ++j) {
                EXPECT_NEAR(entryOf(trace, i, j), row[j], 64.0 * 0x1p-53 * largest)
                    << "(" << i << ", " << j << ")";
            }
        }
        EXPECT_TRUE(makeDocument<A>(trace, kDefaultCheckTolerance, '.').everyCheckHolds());
    }
}

// The floating mode's control checks hold within the relative rule on every case and
// procedure (rows that cancel to residues included), and a wrong control value is caught.
TEST(StepsKeypad, ControlChecksHoldWithinTheRelativeRule)
{
    for (const MatrixCase& c : testing::squareCases()) {
        SCOPED_TRACE(c.name);
        const StepInput<double> input = testing::inputOf<double>(testing::doublesOf(c.texts));
        for (const PivotRule rule : {PivotRule::Diagonal, PivotRule::Partial}) {
            for (const Trace<double>& trace : {triangularSteps<A>(input, rule, true, {}),
                                               determinantSteps<A>(input, rule, true, {}),
                                               inverseSteps<A>(input, rule, true, {}),
                                               reducedEchelonSteps<A>(input, rule, true, {})}) {
                SCOPED_TRACE(static_cast<int>(trace.procedure));
                const StepsDocument d = makeDocument<A>(trace, kDefaultCheckTolerance, '.');
                EXPECT_TRUE(d.everyCheckHolds()) << plainText(d);
            }
        }
    }
    Trace<double> wrong = triangularSteps<A>(
        testing::inputOf<double>({{3, 1, 2}, {1, 2, 1}, {2, 1, 3}}), PivotRule::Diagonal, true, {});
    wrong.steps.back().control[2] += 0x1p-16; // beyond 1E-6 of the row's 8
    const StepsDocument d = makeDocument<A>(wrong, kDefaultCheckTolerance, '.');
    EXPECT_FALSE(d.everyCheckHolds());
    const RowCheck& check = d.steps.back().checks[2];
    EXPECT_FALSE(check.holds);
    EXPECT_EQ(check.difference.plain().substr(0, 11), "1.525878906") << check.difference.plain();
    EXPECT_TRUE(d.steps.back().checks[1].holds);
}

// Where the keypad's guard takes partial pivoting, the steps say so and show its steps.
TEST(StepsKeypad, GuardTakesPartialPivotingAndSaysWhy)
{
    const struct
    {
        const char* name;
        Rows rows;
        Fallback triangular;
        Fallback inverse;
        Ending inverseEnding;
    } cases[] = {
        {"Growth",
         {{1e-14, 1, 2, 1}, {1, 1, 1, 2}, {2, 1, 3, 1}, {1, 3, 1, 1}},
         Fallback::Growth,
         Fallback::Growth,
         Ending::Done},
        // Det's formula gives 0, the elimination's pivots are not 0.
        {"SingularByDet",
         {{-0.9, 0.9, 0.9}, {0.9, 0.5, -0.9}, {-2.7, 1.3, 2.7}},
         Fallback::None,
         Fallback::ZeroDeterminant,
         Ending::Singular},
        // Every pivot within rounding of 0 where the exact one is: singular to working
        // precision, with and without pivot search.
        {"SingularToWorkingPrecision",
         {{0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}, {0.7, 0.8, 0.9}},
         Fallback::None,
         Fallback::Singular,
         Ending::Singular},
        {"Plain", {{3, 1, 2}, {1, 2, 1}, {2, 1, 3}}, Fallback::None, Fallback::None, Ending::Done},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StepInput<double> input = testing::inputOf<double>(c.rows);
        const Trace<double> tri = triangularSteps<A>(input, PivotRule::Diagonal, false, {});
        EXPECT_EQ(tri.fallback, c.triangular);
        EXPECT_EQ(tri.rule,
                  c.triangular == Fallback::None ? PivotRule::Diagonal : PivotRule::Partial);
        if (c.triangular == Fallback::Growth) {
            EXPECT_GT(tri.growth, 4294967296.0);
            bool largest = false;
            for (const Step<double>& step : tri.steps) {
                largest |= step.reason == ExchangeReason::LargestEntry;
            }
            EXPECT_TRUE(largest) << "the pivoting steps are shown";
        }
        const Trace<double> inv = inverseSteps<A>(input, PivotRule::Diagonal, false, {});
        EXPECT_EQ(inv.fallback, c.inverse);
        EXPECT_EQ(inv.ending, c.inverseEnding);
    }
}

} // namespace
} // namespace workspace::steps
