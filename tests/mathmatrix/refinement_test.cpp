// The catalogue's solutions on the LAPACK kernels: correctly rounded against exact rational
// arithmetic, never less accurate than numpy, the same bits for every worker count, and a
// cancel that takes effect after a few reports.
#include "test_support.h"

#include "mathmatrix/lapack/lu_factors.h"
#include "mathmatrix/lapack/refinement.h"
#include "mathmatrix/mathmatrix.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace mathmatrix {
namespace {

using testing::fromRows;
using testing::Rows;
using testing::sameEntries;
using testing::throwsExactly;

// How many doubles lie between a and b (0 when they are equal).
std::int64_t ulpsApart(double a, double b)
{
    const auto ordered = [](double x) {
        std::int64_t bits = 0;
        std::memcpy(&bits, &x, sizeof bits);
        return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
    };
    const std::int64_t difference = ordered(a) - ordered(b);
    return difference < 0 ? -difference : difference;
}

struct System
{
    std::string name;
    std::unique_ptr<Matrix> a;
    std::unique_ptr<Matrix> b; // the identity for an inverse
    bool wellConditioned;      // condition number below 1e14
    bool inverse = false;      // solved by InversePivoting
};

Rows hilbert(std::int32_t n)
{
    Rows rows(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n)));
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t j = 0; j < n; ++j) {
            rows[i][j] = 1.0 / (i + j + 1);
        }
    }
    return rows;
}

// Rows scaled by powers of ten from 1e-150 to 1e150: partial pivoting alone would pick its
// pivots by the scale, not by the digits.
std::unique_ptr<Matrix> badlyScaled(std::int32_t n, std::uint32_t seed)
{
    auto a = testing::randomMatrix(n, n, seed);
    for (std::int32_t i = 0; i < n; ++i) {
        const double scale = std::pow(10.0, -150.0 + 300.0 * i / (n - 1));
        for (std::int32_t j = 0; j < n; ++j) {
            a->Entries[i][j] *= scale;
        }
    }
    return a;
}

std::unique_ptr<Matrix> identity(std::int32_t n)
{
    auto m = std::make_unique<Matrix>(n, n);
    for (std::int32_t i = 0; i < n; ++i) {
        m->Entries[i][i] = 1.0;
    }
    return m;
}

// Inverses large enough for the batch of all columns (sliced residuals, the forecast that
// settles a column after one correction): entries of every kind and scale, near-dependent rows,
// rows too far apart in scale for the sliced products, a tiny leading pivot.
void appendInverseProbes(std::vector<System>& systems)
{
    const auto add = [&](std::string name, std::unique_ptr<Matrix> a) {
        const std::int32_t n = a->Rows;
        systems.push_back({"inverse of " + name, std::move(a), identity(n), true, true});
    };
    add("random 24", testing::randomMatrix(24, 24, 500));
    add("random 40", testing::randomMatrix(40, 40, 501));
    auto integers = testing::randomMatrix(32, 32, 502);
    auto wide = testing::randomMatrix(24, 24, 503);
    auto close = testing::randomMatrix(30, 30, 504);
    const auto nudge = testing::randomMatrix(1, 30, 505);
    for (std::int32_t i = 0; i < 32; ++i) {
        for (std::int32_t j = 0; j < 32; ++j) {
            integers->Entries[i][j] = std::round(integers->Entries[i][j] * 100.0);
            if (i < 24 && j < 24) {
                wide->Entries[i][j] *= std::pow(10.0, ((i * 7 + j * 13) % 17) - 8.0);
            }
        }
    }
    for (std::int32_t j = 0; j < 30; ++j) {
        close->Entries[29][j] = close->Entries[0][j] + 1e-9 * nudge->Entries[0][j];
    }
    add("integers 32", std::move(integers));
    add("entries from 1e-8 to 1e8, 24", std::move(wide));
    add("two rows 1e-9 apart, 30", std::move(close));
    add("badly scaled rows 20", badlyScaled(20, 506));
    auto tiny = testing::randomMatrix(20, 20, 507);
    tiny->Entries[0][0] = 1e-18;
    add("tiny leading pivot 20", std::move(tiny));
}

std::vector<System> probes()
{
    std::vector<System> systems;
    for (const std::int32_t n : {3, 10, 40}) {
        systems.push_back({"random " + std::to_string(n), testing::randomMatrix(n, n, 100 + n),
                           testing::randomMatrix(n, 2, 200 + n), true});
    }
    systems.push_back({"Hilbert 8", fromRows(hilbert(8)), testing::randomMatrix(8, 1, 8), true});
    systems.push_back(
        {"Hilbert 10", fromRows(hilbert(10)), testing::randomMatrix(10, 1, 10), true});
    systems.push_back(
        {"Hilbert 12", fromRows(hilbert(12)), testing::randomMatrix(12, 1, 12), false});
    systems.push_back({"tiny leading pivot",
                       fromRows({{1e-18, 1, 2, 3}, {1, 3, 4, 5}, {2, 5, 9, 1}, {3, 1, 2, 8}}),
                       fromRows({{1}, {2}, {3}, {4}}), true});
    systems.push_back({"tiny leading pivot 5",
                       fromRows({{1e-17, 2, -1, -1, -1},
                                 {2, -1, 0, -1, -2},
                                 {-1, 0, -1, 1, 1},
                                 {2, 2, -3, -2, 1},
                                 {0, 1, -3, 1, 1}}),
                       testing::randomMatrix(5, 1, 5), true});
    auto scaled = badlyScaled(12, 77);
    auto right = testing::randomMatrix(12, 1, 78);
    for (std::int32_t i = 0; i < 12; ++i) {
        right->Entries[i][0] *= std::pow(10.0, -150.0 + 300.0 * i / 11);
    }
    systems.push_back({"badly scaled rows", std::move(scaled), std::move(right), true});
    appendInverseProbes(systems);
    return systems;
}

void writeMatrix(std::ostream& out, const Matrix& m)
{
    out << m.Rows << ' ' << m.Cols;
    for (std::int32_t i = 0; i < m.Rows; ++i) {
        for (std::int32_t j = 0; j < m.Cols; ++j) {
            out << ' ' << m.Entries[i][j];
        }
    }
    out << '\n';
}

// Per system: the exact solution rounded to the nearest doubles (python3's fractions, which
// round a fraction to float correctly), then numpy's solution where numpy is there.
const char* const kOracle = R"(
import sys
from fractions import Fraction
try:
    import numpy
except ImportError:
    numpy = None
def matrix(line):
    v = line.split(); r, c = int(v[0]), int(v[1])
    return [[float(x) for x in v[2 + i * c: 2 + (i + 1) * c]] for i in range(r)]
lines = open(sys.argv[1]).read().split('\n')
out = open(sys.argv[2], 'w')
for k in range(0, len(lines) - 1, 2):
    a, b = matrix(lines[k]), matrix(lines[k + 1])
    n, m = len(a), len(b[0])
    t = [[Fraction(x) for x in a[i]] + [Fraction(x) for x in b[i]] for i in range(n)]
    for i in range(n):
        p = next(r for r in range(i, n) if t[r][i] != 0)
        t[i], t[p] = t[p], t[i]
        for r in range(n):
            if r != i and t[r][i] != 0:
                f = t[r][i] / t[i][i]
                t[r] = [x - f * y for x, y in zip(t[r], t[i])]
    exact = [float(t[i][n + j] / t[i][i]) for i in range(n) for j in range(m)]
    theirs = list(numpy.linalg.solve(numpy.array(a), numpy.array(b)).flat) if numpy else exact
    out.write(' '.join(repr(x) for x in exact + theirs) + '\n')
)";

TEST(RefinedSolveAndInverse, CorrectlyRoundedAndNoLessAccurateThanNumpy)
{
    if (std::system("/usr/bin/python3 -c 'import fractions' >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "python3 is not installed";
    }
    const std::vector<System> systems = probes();
    const auto folder =
        std::filesystem::temp_directory_path() / ("tabulon-exact-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        std::ofstream in(folder / "in.txt");
        in.precision(17);
        for (const System& s : systems) {
            writeMatrix(in, *s.a);
            writeMatrix(in, *s.b);
        }
        std::ofstream(folder / "oracle.py") << kOracle;
    }
    const std::string command = "/usr/bin/python3 " + (folder / "oracle.py").string() + " " +
                                (folder / "in.txt").string() + " " + (folder / "out.txt").string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream results(folder / "out.txt");
    std::int64_t largestUlps = 0;
    for (const System& s : systems) {
        SCOPED_TRACE(s.name);
        std::string line;
        ASSERT_TRUE(std::getline(results, line));
        std::istringstream values(line);
        const std::int32_t count = s.b->Rows * s.b->Cols;
        std::vector<double> exact(static_cast<std::size_t>(count));
        std::vector<double> numpy(static_cast<std::size_t>(count));
        for (double& v : exact) {
            values >> v;
        }
        for (double& v : numpy) {
            values >> v;
        }
        Refinement refinement;
        const auto x = s.inverse ? s.a->InversePivoting({}, &refinement)
                                 : s.a->SolvePivoting(*s.b, {}, &refinement);
        std::int32_t notRounded = 0;
        double error = 0.0;
        double numpyError = 0.0;
        double scale = 0.0;
        for (std::int32_t i = 0; i < count; ++i) {
            const double mine = x->Entries[i / s.b->Cols][i % s.b->Cols];
            const double want = exact[static_cast<std::size_t>(i)];
            error = std::max(error, std::fabs(mine - want));
            numpyError = std::max(numpyError, std::fabs(numpy[static_cast<std::size_t>(i)] - want));
            scale = std::max(scale, std::fabs(want));
            if (s.wellConditioned) {
                EXPECT_LE(ulpsApart(mine, want), 4)
                    << "entry " << i << ": " << mine << " for " << want;
                largestUlps = std::max(largestUlps, ulpsApart(mine, want));
            }
            notRounded += mine != want ? 1 : 0;
        }
        // A column settled by the forecast is as correctly rounded as one that took the
        // correction that changed nothing.
        if (s.inverse && s.wellConditioned) {
            EXPECT_EQ(notRounded, 0);
        }
        EXPECT_LE(error, numpyError)
            << "relative " << error / scale << " against numpy's " << numpyError / scale;
        if (s.wellConditioned) {
            EXPECT_TRUE(refinement.settled);
            EXPECT_LT(refinement.corrections, 10);
            EXPECT_LT(refinement.forwardError, 1e-15);
        }
    }
    RecordProperty("LargestUlps", std::to_string(largestUlps));
    std::filesystem::remove_all(folder);
}

// The identity's columns refined as right-hand sides: an inverse of integers with an exact
// inverse in doubles comes out exactly.
TEST(RefinedInverse, ExactWhereTheInverseIsRepresentable)
{
    const auto a = fromRows({{4, 7, 2}, {3, 6, 1}, {2, 5, 3}});
    // det = 9; the inverse has ninths, not exact, but its correctly rounded entries are known.
    const Rows expected = {{13.0 / 9, -11.0 / 9, -5.0 / 9},
                           {-7.0 / 9, 8.0 / 9, 2.0 / 9},
                           {3.0 / 9, -6.0 / 9, 3.0 / 9}};
    Refinement refinement;
    const auto inverse = a->InversePivoting({}, &refinement);
    EXPECT_EQ(testing::rowsOf(*inverse), expected);
    EXPECT_TRUE(refinement.settled);
    EXPECT_TRUE(sameEntries(*fromRows({{2, 0}, {0, 8}})->InversePivoting(),
                            *fromRows({{0.5, 0}, {0, 0.125}})));
}

TEST(RefinedSolve, SameBitsOnEveryWorkerCount)
{
    constexpr std::int32_t n = 400;
    const auto dense = testing::randomMatrix(n, n, 300);
    const auto b = testing::randomMatrix(n, 3, 301);
    const auto small = testing::randomMatrix(120, 120, 302)->MultiplyByNumber(0.01);
    const auto run = [&] {
        std::vector<std::unique_ptr<Matrix>> values;
        values.push_back(dense->SolvePivoting(*b));
        values.push_back(badlyScaled(n, 303)->SolvePivoting(*b));
        values.push_back(small->InversePivoting());
        values.push_back(small->Power(7));
        values.push_back(small->Power(-3));
        auto numbers = std::make_unique<Matrix>(1, 2);
        numbers->Entries[0][0] = small->DeterminantPivoting();
        numbers->Entries[0][1] = dense->ConditionNumber();
        values.push_back(std::move(numbers));
        return values;
    };
    std::vector<std::unique_ptr<Matrix>> alone;
    {
        const testing::ThreadCountOverride count(1);
        alone = run();
    }
    std::vector<std::int32_t> counts(std::begin(testing::kThreadCounts),
                                     std::end(testing::kThreadCounts));
    counts.push_back(static_cast<std::int32_t>(std::max(1U, std::thread::hardware_concurrency())));
    for (const std::int32_t threads : counts) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        const testing::ThreadCountOverride count(threads);
        const auto shared = run();
        for (std::size_t v = 0; v < alone.size(); ++v) {
            EXPECT_TRUE(sameEntries(*shared[v], *alone[v])) << "value " << v;
        }
    }
}

// Single-precision factors only propose corrections: where the refinement settles from them,
// the solution has the bits of the one from double factors; where it cannot (a condition number
// beyond float's reach, entries beyond float's range, a solution spread wider than a float
// solve corrects), it gives way, and Solve's answer is still the double factors' one.
TEST(RefinedSolve, SingleFactorsSettleOnTheDoubleFactorsSolutionOrGiveWay)
{
    const auto wellConditioned = [](std::int32_t n, std::uint32_t seed) {
        auto a = testing::randomMatrix(n, n, seed);
        for (std::int32_t i = 0; i < n; ++i) {
            a->Entries[i][i] += 4.0;
        }
        return a;
    };
    auto integers = testing::randomMatrix(450, 450, 612);
    for (std::int32_t i = 0; i < 450; ++i) {
        for (std::int32_t j = 0; j < 450; ++j) {
            integers->Entries[i][j] = std::round(integers->Entries[i][j] * 1000.0);
        }
    }
    // The last row the first one but for 1e-9: condition number about 1e11.
    auto nearlyDependent = testing::randomMatrix(420, 420, 613);
    const auto nudge = testing::randomMatrix(1, 420, 614);
    for (std::int32_t j = 0; j < 420; ++j) {
        nearlyDependent->Entries[419][j] =
            nearlyDependent->Entries[0][j] + 1e-9 * nudge->Entries[0][j];
    }
    // x with entries 1 and 1e-30: b = A x leaves a solution spread 1e30 wide.
    auto spread = wellConditioned(400, 615);
    auto spreadB = std::make_unique<Matrix>(400, 1);
    for (std::int32_t i = 0; i < 400; ++i) {
        for (std::int32_t j = 0; j < 400; ++j) {
            spreadB->Entries[i][0] += spread->Entries[i][j] * (j % 2 == 0 ? 1.0 : 1e-30);
        }
    }
    auto large = wellConditioned(400, 616)->MultiplyByNumber(1e200);
    struct Case
    {
        const char* name;
        std::unique_ptr<Matrix> a;
        std::unique_ptr<Matrix> b;
        bool settles;
    };
    std::vector<Case> cases;
    cases.push_back({"random 400", testing::randomMatrix(400, 400, 610),
                     testing::randomMatrix(400, 1, 620), true});
    cases.push_back({"diagonally heavy 600, three columns", wellConditioned(600, 611),
                     testing::randomMatrix(600, 3, 621), true});
    cases.push_back(
        {"integers 450", std::move(integers), testing::randomMatrix(450, 1, 622), true});
    cases.push_back(
        {"condition 1e11", std::move(nearlyDependent), testing::randomMatrix(420, 1, 623), false});
    cases.push_back({"badly scaled rows 400", badlyScaled(400, 617),
                     testing::randomMatrix(400, 1, 624), false});
    cases.push_back(
        {"entries of 1e200", std::move(large), testing::randomMatrix(400, 1, 625), false});
    cases.push_back({"solution spread 1e30 wide", std::move(spread), std::move(spreadB), false});
    const Progress none;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const lapack::LuFactors single(*c.a, detail::ProgressReporter(none),
                                       lapack::Precision::Single);
        const lapack::LuFactors full(*c.a, detail::ProgressReporter(none));
        ASSERT_FALSE(full.singular());
        const auto expected =
            lapack::refinedSolution(*c.a, full, c.b.get(), nullptr, detail::ProgressReporter(none));
        const auto settled = lapack::settledSolution(*c.a, single, c.b.get(), nullptr,
                                                     detail::ProgressReporter(none));
        EXPECT_EQ(settled != nullptr, c.settles);
        if (settled != nullptr) {
            EXPECT_TRUE(sameEntries(*settled, *expected));
        }
        EXPECT_TRUE(sameEntries(*c.a->SolvePivoting(*c.b), *expected));
    }
}

// A cancel takes effect at the next report, and the reports come often enough that the work
// between two of them stays a small share of the whole: counted, not timed.
TEST(RefinedSolve, ProgressReportsOftenAndCancelStopsAtOnce)
{
    const testing::ThreadCountOverride one(1);
    constexpr std::int32_t n = 1200;
    const auto a = testing::randomMatrix(n, n, 400);
    const auto b = testing::randomMatrix(n, 1, 401);
    std::vector<double> fractions;
    a->SolvePivoting(*b, [&](double fraction) {
        fractions.push_back(fraction);
        return true;
    });
    ASSERT_GE(fractions.size(), 40U);
    double largestStep = fractions.front();
    for (std::size_t k = 1; k < fractions.size(); ++k) {
        EXPECT_GE(fractions[k], fractions[k - 1]);
        largestStep = std::max(largestStep, fractions[k] - fractions[k - 1]);
    }
    EXPECT_LE(largestStep, 0.05);
    EXPECT_EQ(fractions.back(), 1.0);

    for (const std::int32_t after : {1, 5}) {
        SCOPED_TRACE(after);
        std::int32_t reports = 0;
        double reached = 0.0;
        EXPECT_TRUE(throwsExactly<Cancelled>(
            [&] {
                a->InversePivoting([&](double fraction) {
                    reached = fraction;
                    return ++reports < after;
                });
            },
            "Cancelled"));
        EXPECT_EQ(reports, after);
        EXPECT_LT(reached, 0.25);
    }
}

// The largest operand of the cancel requirement: the third report comes after three pieces of
// the factorisation, a few milliseconds of work each, and the cancel there ends it.
TEST(RefinedSolve, CancelOfTheLargestSystemTakesEffectEarly)
{
    const testing::ThreadCountOverride one(1);
    constexpr std::int32_t n = 5000;
    Matrix a(n, n, Matrix::Unfilled{});
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t j = 0; j < n; ++j) {
            a.Entries[i][j] = ((i * 7919 + j * 104729) % 2003) - 1001.0 + (i == j ? 4096.0 : 0.0);
        }
    }
    const Matrix b(n, 1);
    std::int32_t reports = 0;
    double reached = 0.0;
    EXPECT_TRUE(throwsExactly<Cancelled>(
        [&] {
            a.SolvePivoting(b, [&](double fraction) {
                reached = fraction;
                return ++reports < 3;
            });
        },
        "Cancelled"));
    EXPECT_EQ(reports, 3);
    EXPECT_LT(reached, 0.01);
}

TEST(RefinedSolve, SingularMatricesAreRefused)
{
    for (const Rows& rows : {Rows{{1, 2}, {2, 4}}, Rows{{0, 0}, {0, 0}}}) {
        EXPECT_TRUE(throwsExactly<std::logic_error>(
            [&] {
                fromRows(rows)->SolvePivoting(*fromRows({{1}, {1}}));
            },
            testing::kNoSteps));
        EXPECT_TRUE(throwsExactly<std::logic_error>([&] { fromRows(rows)->InversePivoting(); },
                                                    testing::kNullDeterminant));
        EXPECT_TRUE(throwsExactly<std::logic_error>([&] { fromRows(rows)->Power(-2); },
                                                    testing::kNullDeterminant));
    }
}

} // namespace
} // namespace mathmatrix
