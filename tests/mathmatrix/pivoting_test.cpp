/*
 * Exercises Gaussian elimination on matrices whose pivots are tiny or zero, where dividing by them
 * would swamp the other entries. A helper runs the elimination without pivot search directly and
 * tells whether it breaks down, and several tests use that answer to establish which path a matrix
 * takes before they judge the public operations. Results are then held against hand-checked
 * values, the plain loops of the reference header, runs on other thread counts, or numpy.
 * Bit-for-bit comparisons hold only if both sides round in the same order.
 */
#include "reference.h"
#include "test_support.h"

#include "mathmatrix/elimination/blocked_elimination.h"
#include "mathmatrix/mathmatrix.h"
#include "mathmatrix/random.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace mathmatrix {
namespace {

using testing::fromRows;
using testing::Rows;
using testing::rowsOf;
using testing::sameEntries;
using testing::throwsExactly;

// max |a x - I|, in extended precision.
double identityResidual(const Matrix& a, const Matrix& x)
{
    double largest = 0.0;
    for (std::int32_t i = 0; i < a.Rows; ++i) {
        for (std::int32_t j = 0; j < x.Cols; ++j) {
            // Starting the diagonal sums at -1 subtracts the identity inside the same
            // accumulation, so the small difference is not lost by rounding a x to double first.
            Extended sum = i == j ? -1.0L : 0.0L;
            for (std::int32_t k = 0; k < a.Cols; ++k) {
                sum += Extended(a.Entries[i][k]) * x.Entries[k][j];
            }
            largest = std::max(largest, double(std::fabs(sum)));
        }
    }
    return largest;
}

// What the elimination without pivot search finds, as Determinant runs it.
detail::BlockedOutcome unpivoted(const Matrix& a, bool& everyPivot)
{
    // The elimination works in a matrix of its own, so a can still serve as the operand of the
    // checks that follow.
    Matrix work(a.Rows, a.Rows, Matrix::Unfilled{});
    detail::BlockedElimination elimination(work.Entries, a.Rows, {}, {}, a.Entries);
    // An empty callback: there is nobody to report to and nobody who could cancel the run.
    const Progress none;
    const detail::BlockedOutcome outcome = elimination.run(detail::ProgressReporter(none));
    // The pivots are looked up in work, which dies with this function, so the answer has to leave
    // through everyPivot.
    everyPivot = detail::hasEveryPivot(outcome, work.Entries, a.Rows);
    return outcome;
}

bool guardTrips(const Matrix& a)
{
    bool everyPivot = false;
    const detail::BlockedOutcome outcome = unpivoted(a, everyPivot);
    // Two different failures count: entries that grew too far, and a pivot that is missing
    // altogether.
    return detail::grewTooMuch(outcome) || !everyPivot;
}

// Small leading pivots of well-conditioned matrices.
const Rows kTiny2 = {{1e-20, 1}, {1, 1}};
// Without an exchange the first factor is about 1 / 1e-18 = 1e18, and 3 - 1e18 * 1 rounds to -1e18
// in double, so the 3 is lost. The exact determinant is 7e-18 - 3, which rounds to -3.
const Rows kTiny3 = {{1e-18, 1, 2}, {1, 3, 4}, {2, 5, 9}};
const Rows kTiny4 = {{1e-18, 1, 2, 3}, {1, 3, 4, 5}, {2, 5, 9, 1}, {3, 1, 2, 8}};
// The largest factor of column 0 would be 2 / 1e-17 = 2e17, past the 2^53 (about 9e15) up to which
// double holds every integer.
const Rows kTiny5 = {{1e-17, 2, -1, -1, -1},
                     {2, -1, 0, -1, -2},
                     {-1, 0, -1, 1, 1},
                     {2, 2, -3, -2, 1},
                     {0, 1, -3, 1, 1}};
// Differs from kTiny4 in the leading entry only. The cofactor of that entry is 59, so the exact
// determinant is -87 + 59e-8 = -86.99999941.
const Rows kSmall4 = {{1e-8, 1, 2, 3}, {1, 3, 4, 5}, {2, 5, 9, 1}, {3, 1, 2, 8}};

// Calls the ordinary operations, not those with Pivoting in their names, so right answers show
// that the operations change over to row exchanges by themselves.
TEST(PartialPivotingGuard, SmallLeadingPivotsGiveTheRightAnswers)
{
    const auto a2 = fromRows(kTiny2);
    // The determinant 1e-20 - 1 rounds to -1, so the inverse is {{1, -1}, {-1, 1e-20}} with its
    // signs flipped. That is short enough to be demanded exactly.
    EXPECT_EQ(rowsOf(*a2->Inverse()), (Rows{{-1, 1}, {1, -1e-20}}));
    EXPECT_EQ(rowsOf(*a2->Solve(*fromRows({{1}, {2}}))), (Rows{{1}, {1}}));
    EXPECT_EQ(rowsOf(*a2->Divide(*a2)), (Rows{{1, 0}, {0, 1}}));

    const auto a3 = fromRows(kTiny3);
    EXPECT_LT(identityResidual(*a3, *a3->Inverse()), 1e-15);
    EXPECT_EQ(a3->Determinant(), -3.0);

    const auto a4 = fromRows(kTiny4);
    EXPECT_NEAR(a4->Determinant(), -87.0, 1e-13);
    EXPECT_LT(identityResidual(*a4, *a4->Inverse()), 1e-15);
    // An entry below the diagonal is what remains after subtracting a multiple with a rounded
    // factor, so a tiny residue may stay there and the check does not ask for exact zeros.
    const auto t = a4->Triangular();
    double product = 1.0;
    for (std::int32_t i = 0; i < 4; ++i) {
        product *= t->Entries[i][i];
        for (std::int32_t j = 0; j < i; ++j) {
            EXPECT_LT(std::fabs(t->Entries[i][j]), 1e-15) << i << ", " << j;
        }
    }
    // The result does not tell how many rows were exchanged, and each exchange flips the sign, so
    // only the magnitude of the product can be compared.
    EXPECT_NEAR(std::fabs(product), 87.0, 1e-13);
    // StepForm changes b in place along with the rows. Column 0 holds 1e-18, 1, 2, 3, so row 3
    // moves to the top and b's single 1 gives way to the 0 of row 3.
    Matrix b(4, 1);
    b.Entries[0][0] = 1.0;
    const auto step = a4->StepForm(b);
    EXPECT_EQ(step->Entries[0][0], 3.0); // the largest entry of column 0 pivots
    EXPECT_EQ(b.Entries[0][0], 0.0);     // b took the exchange

    EXPECT_NEAR(fromRows(kTiny5)->Determinant(), -22.0, 1e-13);
}

TEST(PartialPivotingGuard, TripsOnlyWhereTheEliminationBreaksDown)
{
    for (const Rows& rows : {kTiny2, kTiny3, kTiny4, kTiny5}) {
        EXPECT_TRUE(guardTrips(*fromRows(rows)));
    }
    // Growth of about 10^8 costs eight digits, within the guard's limit: the bits stay.
    const auto small = fromRows(kSmall4);
    EXPECT_FALSE(guardTrips(*small));
    // The exact comparison pins the path taken: this value is about 3e-7 away from the true
    // -86.99999941, which partial pivoting reaches to within 1e-12 on the next line.
    EXPECT_EQ(small->Determinant(), -86.99999907773109);
    EXPECT_NEAR(small->DeterminantPivoting(), -86.99999941, 1e-12);
    EXPECT_LT(identityResidual(*small, *small->InversePivoting()), 1e-15);
}

// DecomposeLU hands back l and u alone, with no place for a row order, so it refuses a matrix for
// which the other operations exchange rows.
TEST(PartialPivotingGuard, FactorsWithoutExchangesAreRefused)
{
    const auto a = fromRows(kTiny2);
    Matrix l(2);
    Matrix u(2);
    // A marker: finding the 7 again after the refusal shows that the outputs were left as they
    // came in.
    u.Entries[0][0] = 7.0;
    EXPECT_TRUE(throwsExactly<std::logic_error>(
        [&] { a->DecomposeLU(l, u); }, "Unable to decompose this matrix without row exchanges."));
    EXPECT_EQ(rowsOf(l), (Rows{{0, 0}, {0, 0}}));
    EXPECT_EQ(rowsOf(u), (Rows{{7, 0}, {0, 0}}));
}

// Singular matrices are refused by either path, with the messages of the elimination without
// pivot search.
TEST(PartialPivotingGuard, SingularMatricesAreStillRefused)
{
    // Row 1 is twice row 0 and the factors that arise, such as 2 or -0.5, are exact in binary, so
    // a row cancels to exact zeros and the determinant is 0.0 rather than a small residue.
    const Rows singular = {{1, 2, 3, 4}, {2, 4, 6, 8}, {1, 0, 1, 0}, {0, 1, 0, 1}};
    EXPECT_EQ(fromRows(singular)->Determinant(), 0.0);
    EXPECT_TRUE(throwsExactly<std::logic_error>([&] { fromRows(singular)->Inverse(); },
                                                testing::kNullDeterminant));
    EXPECT_TRUE(throwsExactly<std::logic_error>(
        [] {
            fromRows({{1, 2}, {2, 4}})->Inverse();
        },
        testing::kNullDeterminant));
    Matrix b(4, 1);
    EXPECT_TRUE(throwsExactly<std::logic_error>([&] { fromRows(singular)->StepForm(b); },
                                                testing::kNoSteps));
    EXPECT_EQ(fromRows(singular)->DeterminantPivoting(), 0.0);
    EXPECT_TRUE(throwsExactly<std::logic_error>([&] { fromRows(singular)->InversePivoting(); },
                                                testing::kNullDeterminant));
    // The same singular matrix is reported as kNoSteps when solving but as kNullDeterminant when
    // inverting, so the two messages must not be merged.
    EXPECT_TRUE(throwsExactly<std::logic_error>(
        [&] { fromRows(singular)->SolvePivoting(Matrix(4, 2)); }, testing::kNoSteps));
}

// "Rnd" and "RndF" matrices grow far less than the guard allows, so they keep the bits of the
// elimination without pivot search.
TEST(PartialPivotingGuard, RandomMatricesKeepTheirBits)
{
    double largestGrowth = 0.0;
    for (const std::int32_t n : {2, 3, 4, 5, 10, 33, 50, 100, 300, 500, 1000}) {
        for (const bool reals : {false, true}) {
            SCOPED_TRACE(std::to_string(n) + (reals ? " RndF" : " Rnd"));
            // The random fill takes its seed from this clock. Holding it at n makes the matrix the
            // same on each run, and the empty function set after the fill removes the fixed clock
            // before other code draws numbers.
            SetRandomClock([n] { return std::int64_t(n); });
            Matrix a(n);
            if (reals) {
                a.FillRandomReals();
            } else {
                a.FillRandomIntegers();
            }
            SetRandomClock({});
            bool everyPivot = false;
            const detail::BlockedOutcome outcome = unpivoted(a, everyPivot);
            EXPECT_TRUE(everyPivot);
            EXPECT_FALSE(detail::grewTooMuch(outcome));
            // Growth is the largest value stored during the elimination relative to the largest
            // entry of the operand, so it does not depend on the scale of the matrix.
            largestGrowth = std::max(largestGrowth, outcome.largestStored / outcome.largestOperand);
            // The reference goes cell by cell and needs about n^3 / 3 updates, a thousand times
            // more for n = 1000 than for n = 100. It exchanges rows only at an exactly zero pivot,
            // which small integer matrices can well produce.
            if (n <= 100) {
                EXPECT_TRUE(
                    sameEntries(*a.Triangular(), *testing::referenceTriangularExchanging(a)));
            }
        }
    }
    // Goes into the test's XML report, so the distance from the limit can be followed even while
    // the test passes.
    RecordProperty("LargestGrowth", std::to_string(largestGrowth));
    EXPECT_LT(largestGrowth, 1e8);
}

// A sparse matrix whose elimination without pivot search grows by 10^17.
std::unique_ptr<Matrix> grownSparse(std::int32_t n)
{
    auto m = testing::randomMatrix(n, n, 44, 0.7);
    // For n = 300 this clears nine diagonal entries, 0, 37, ..., 296. The first pivot is therefore
    // exactly zero, while the later positions may be filled by earlier steps before their turn
    // comes.
    for (std::int32_t i = 0; i < n; i += 37) {
        m->Entries[i][i] = 0.0;
    }
    return m;
}

// The determinant of the elimination with partial pivoting in the column order: the diagonal
// product rounded after every multiplication, its sign flipped per exchange.
double referencePivotedDeterminant(const Matrix& a)
{
    // eliminatePivoting works in place, so it gets a copy and a stays usable for the operation
    // under test.
    Matrix t(a);
    const std::int32_t exchanges = testing::eliminatePivoting(t, nullptr);
    double d = t.Entries[0][0];
    // Starts from the first pivot, so a needs at least one row. Multiplying from the top down
    // matters: another order would round differently and break the bit comparison.
    for (std::int32_t i = 1; i < a.Rows; ++i) {
        d = testing::rounded(Extended(t.Entries[i][i]) * d);
    }
    return exchanges % 2 == 0 ? d : -d;
}

// Right-hand side that turns a reference solve into a reference inverse. A new matrix starts out
// as zeros, so only the diagonal is set.
Matrix unitMatrix(std::int32_t n)
{
    Matrix unit(n);
    for (std::int32_t i = 0; i < n; ++i) {
        unit.Entries[i][i] = 1.0;
    }
    return unit;
}

// Where the elimination without pivot search breaks down, the keypad's Inverse and Determinant
// take the blocked elimination with partial pivoting, which keeps the column order's bits.
TEST(PartialPivoting, EqualsTheColumnOrderBitForBit)
{
    for (const Rows& rows : {kTiny3, kTiny4, kTiny5}) {
        const auto a = fromRows(rows);
        SCOPED_TRACE(a->Rows);
        // A precondition, not a result: if the guard did not trip, Inverse and Determinant would
        // take the other path and the comparison with the pivoting reference would mean nothing.
        ASSERT_TRUE(guardTrips(*a));
        EXPECT_TRUE(sameEntries(*Matrix(*a).Inverse(),
                                *testing::referenceSolvePivoting(*a, unitMatrix(a->Rows))));
        // A power of two changes exponents only, so pivots and factors stay the same. For the 3 by
        // 3 matrix the determinant becomes about -3 * 2^-12.
        const auto scaled = a->MultiplyByNumber(0x1p-4);
        EXPECT_TRUE(
            testing::sameBits(Matrix(*scaled).Determinant(), referencePivotedDeterminant(*scaled)));
    }
}

// Where the guard trips, the operations give the bits of partial pivoting.
TEST(PartialPivotingGuard, GrownMatricesTakeThePivotingBits)
{
    const auto grown = grownSparse(300);
    ASSERT_TRUE(guardTrips(*grown));
    EXPECT_TRUE(sameEntries(*grown->Triangular(), *testing::referenceTriangularPivoting(*grown)));
    EXPECT_TRUE(sameEntries(*Matrix(*grown).Inverse(),
                            *testing::referenceSolvePivoting(*grown, unitMatrix(300))));
    // Scaling each of the 300 rows by 2^-8 scales the determinant by 2^-2400, exactly as far as
    // the pivots go, which keeps the running product within the range of double.
    const auto scaled = grown->MultiplyByNumber(0x1p-8);
    EXPECT_TRUE(
        testing::sameBits(Matrix(*scaled).Determinant(), referencePivotedDeterminant(*scaled)));
    const auto b = testing::randomMatrix(300, 1, 91);
    // StepForm overwrites its column, while the reference and the later Solve still need the
    // original b, hence the copies.
    Matrix column(*b);
    const auto step = grown->StepForm(column);
    Matrix t(*grown);
    Matrix x(*b);
    // Passing x makes the right-hand side take the same exchanges and subtractions as t, which is
    // what StepForm does to its column.
    testing::eliminatePivoting(t, &x);
    EXPECT_TRUE(sameEntries(*step, t));
    EXPECT_TRUE(sameEntries(column, x));
    EXPECT_TRUE(sameEntries(*grown->Solve(*b), *testing::referenceSolvePivoting(*grown, *b)));
}

TEST(PartialPivoting, ShapesAndRefusals)
{
    const Matrix empty(0, 0);
    // The determinant of a 0 by 0 matrix is the empty product, 1, and its inverse is again 0 by 0.
    EXPECT_EQ(empty.DeterminantPivoting(), 1.0);
    const auto inverse = empty.InversePivoting();
    EXPECT_EQ(inverse->Rows, 0);
    EXPECT_EQ(inverse->Cols, 0);
    // The solution has as many columns as the right-hand side, even where there are no rows to
    // solve, and the reverse holds below for a right-hand side without columns.
    const auto none = empty.SolvePivoting(Matrix(0, 3));
    EXPECT_EQ(none->Rows, 0);
    EXPECT_EQ(none->Cols, 3);
    const auto noColumns = fromRows({{2, 1}, {1, 1}})->SolvePivoting(Matrix(2, 0));
    EXPECT_EQ(noColumns->Rows, 2);
    EXPECT_EQ(noColumns->Cols, 0);

    // The determinant is 2 * 3 - 1 * 1 = 5, so the first column solves to (9 - 5) / 5 = 0.8 and
    // (10 - 3) / 5 = 1.4. The zero second column must come out as +0.0.
    const auto x = fromRows({{2, 1}, {1, 3}})->SolvePivoting(*fromRows({{3, 0}, {5, 0}}));
    EXPECT_EQ(rowsOf(*x)[1][1], 0.0);
    EXPECT_FALSE(std::signbit(rowsOf(*x)[1][1]));
    EXPECT_NEAR(rowsOf(*x)[0][0], 0.8, 1e-15);
    EXPECT_EQ(x->DeterminantStale, 1);

    EXPECT_TRUE(throwsExactly<std::logic_error>([] { Matrix(2, 3).SolvePivoting(Matrix(2, 1)); },
                                                testing::kNotSquare));
    // Matrix(2, 2) is all zeros and thus singular as well, yet the size message is expected:
    // shapes are checked before any elimination.
    EXPECT_TRUE(
        throwsExactly<std::invalid_argument>([] { Matrix(2, 2).SolvePivoting(Matrix(3, 1)); },
                                             "Solving isn't allowed for this matrixes."));
    EXPECT_TRUE(throwsExactly<std::logic_error>([] { Matrix(2, 3).InversePivoting(); },
                                                testing::kNotSquare));
    EXPECT_TRUE(throwsExactly<std::logic_error>(
        [] { Matrix(2, 3).DeterminantPivoting(); },
        "Unable to calculate determinate for the non-square matrix."));
    // The matrix is invertible, but 1 / 1e-310 = 1e310 exceeds the largest double, about 1.8e308,
    // and must be reported instead of stored as infinity.
    EXPECT_TRUE(throwsExactly<FloatingPointError>(
        [] {
            fromRows({{1e-310, 0}, {0, 1}})->InversePivoting();
        },
        testing::kOverflow));
    // Both pivots are finite; it is their product, 1e400, that overflows.
    EXPECT_TRUE(throwsExactly<FloatingPointError>(
        [] {
            fromRows({{1e200, 0}, {0, 1e200}})->DeterminantPivoting();
        },
        testing::kOverflow));
    // Here the division in the back substitution overflows: 1e10 / 1e-300 = 1e310.
    EXPECT_TRUE(throwsExactly<FloatingPointError>(
        [] {
            fromRows({{1e-300, 0}, {0, 1}})->SolvePivoting(*fromRows({{1e10}, {1}}));
        },
        testing::kOverflow));
}

TEST(PartialPivoting, SameBitsOnEveryWorkerCount)
{
    constexpr std::int32_t n = 300;
    const auto dense = testing::randomMatrix(n, n, 80);
    const auto sparse = grownSparse(n);
    const auto b = testing::randomMatrix(n, 9, 81, 0.3);
    // Results are compared by position, so a run has to push them in a fixed order; the index
    // printed on failure refers to that order.
    struct Results
    {
        std::vector<std::unique_ptr<Matrix>> values;
        std::vector<double> numbers;
    };
    const auto run = [&] {
        Results r;
        r.values.push_back(dense->SolvePivoting(*b));
        r.values.push_back(sparse->SolvePivoting(*b));
        r.values.push_back(dense->InversePivoting());
        r.values.push_back(sparse->Triangular());
        r.values.push_back(Matrix(*sparse).Inverse());
        // Scaled by a power of two (exactly) so that the determinants stay in range.
        r.numbers.push_back(dense->MultiplyByNumber(0x1p-8)->DeterminantPivoting());
        r.numbers.push_back(sparse->MultiplyByNumber(0x1p-8)->Determinant());
        return r;
    };
    // The one-thread baseline is taken in a block of its own, so that its override has ended
    // before the loop sets other counts.
    Results alone;
    {
        const testing::ThreadCountOverride count(1);
        alone = run();
    }
    for (const std::int32_t threads : testing::kThreadCounts) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        const testing::ThreadCountOverride count(threads);
        const Results shared = run();
        for (std::size_t v = 0; v < alone.values.size(); ++v) {
            EXPECT_TRUE(sameEntries(*shared.values[v], *alone.values[v])) << "value " << v;
        }
        for (std::size_t v = 0; v < alone.numbers.size(); ++v) {
            EXPECT_TRUE(testing::sameBits(shared.numbers[v], alone.numbers[v])) << "number " << v;
        }
    }
}

// numpy (LAPACK's partial pivoting) agrees to rounding on well-conditioned matrices.
TEST(PartialPivoting, AgreesWithNumpy)
{
    // A non-zero status means that the interpreter or the module is missing, and the test is then
    // skipped rather than failed.
    if (std::system("/usr/bin/python3 -c 'import numpy' 2>/dev/null") != 0) {
        GTEST_SKIP() << "Debian's python3-numpy is not installed";
    }
    std::vector<std::unique_ptr<Matrix>> cases;
    for (const Rows& rows : {kTiny2, kTiny3, kTiny4, kTiny5, kSmall4}) {
        cases.push_back(fromRows(rows));
    }
    cases.push_back(testing::randomMatrix(60, 60, 90));
    // The process id keeps test processes that run at the same time out of each other's files.
    const auto folder =
        std::filesystem::temp_directory_path() / ("tabulon-numpy-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        std::ofstream out(folder / "in.txt");
        // Seventeen significant digits are enough to read a double back unchanged, so numpy gets
        // the very same matrices.
        out.precision(17);
        for (const auto& a : cases) {
            out << a->Rows << "\n";
            for (std::int32_t i = 0; i < a->Rows; ++i) {
                for (std::int32_t j = 0; j < a->Cols; ++j) {
                    out << a->Entries[i][j] << (j + 1 < a->Cols ? " " : "\n");
                }
            }
        }
    }
    // Per case: the determinant, the inverse's rows, the solution of a x = (1, 2, ..., n).
    const std::string script =
        "import sys, numpy\n"
        "lines = open(sys.argv[1]).read().split('\\n')\n"
        "out = open(sys.argv[2], 'w')\n"
        "k = 0\n"
        "while k < len(lines) and lines[k]:\n"
        "    n = int(lines[k])\n"
        "    a = numpy.array([[float(x) for x in lines[k + 1 + i].split()] for i in range(n)])\n"
        "    k += n + 1\n"
        "    b = numpy.arange(1.0, n + 1.0)\n"
        "    values = [numpy.linalg.det(a)] + list(numpy.linalg.inv(a).flat) + "
        "list(numpy.linalg.solve(a, b))\n"
        "    out.write(' '.join('%.17g' % v for v in values) + '\\n')\n";
    {
        // The temporary stream is closed at the end of this statement, so the script is completely
        // on disk before python starts. The block around the input file serves the same purpose.
        std::ofstream(folder / "compare.py") << script;
    }
    const std::string command = "/usr/bin/python3 " + (folder / "compare.py").string() + " " +
                                (folder / "in.txt").string() + " " + (folder / "out.txt").string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(folder / "out.txt");
    // The script writes one line per matrix in the order of the input, so reading the lines in
    // step with cases pairs them up.
    for (const auto& a : cases) {
        const std::int32_t n = a->Rows;
        SCOPED_TRACE(n);
        std::string line;
        ASSERT_TRUE(std::getline(in, line));
        std::istringstream values(line);
        double det = 0.0;
        values >> det;
        EXPECT_NEAR(a->DeterminantPivoting(), det, 1e-12 * std::fabs(det));
        const auto inverse = a->InversePivoting();
        Matrix b(n, 1);
        for (std::int32_t i = 0; i < n; ++i) {
            b.Entries[i][0] = i + 1.0;
        }
        const auto x = a->SolvePivoting(b);
        double scale = 0.0;
        // Holds the n * n entries of the inverse row by row, then the n entries of the solution.
        // For n = 2, indices 0 to 3 are the inverse and 4 to 5 the solution.
        std::vector<double> expected(static_cast<std::size_t>(n * n + n));
        for (double& v : expected) {
            values >> v;
            scale = std::max(scale, std::fabs(v));
        }
        for (std::int32_t i = 0; i < n; ++i) {
            for (std::int32_t j = 0; j < n; ++j) {
                // The tolerance is relative to the largest expected value, not to each entry,
                // since an entry much smaller than its neighbours cannot be expected to agree to
                // twelve digits of its own.
                EXPECT_NEAR(inverse->Entries[i][j], expected[i * n + j], 1e-12 * scale);
            }
            EXPECT_NEAR(x->Entries[i][0], expected[n * n + i], 1e-12 * scale);
        }
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace mathmatrix
