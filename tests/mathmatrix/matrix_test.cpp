/*
 * Checks how Matrix is built, read, written, copied, swapped and destroyed. Much of it follows the
 * determinant cache: the stale mark starts at 0, turns to 1 when SetCell changes an entry, goes
 * along with a copy and stays behind in swapEntries. Tests write Eps, DeterminantCache and
 * DeterminantStale directly to set up a state, make one call and read the state back. The
 * out-of-memory case lowers a limit of the whole process, so it runs in a child process.
 */
#include "test_support.h"

#include "mathmatrix/mathmatrix.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <utility>

namespace mathmatrix {
namespace {

using testing::fromRows;
using testing::throwsExactly;

TEST(MatrixConstruction, SizeConstructorGivesZerosWithCurrentCache)
{
    const Matrix m(2, 3);
    EXPECT_EQ(m.Rows, 2);
    EXPECT_EQ(m.Cols, 3);
    EXPECT_EQ(m.Kind, kKindMatrix);
    EXPECT_EQ(m.Eps, 1e-6);
    EXPECT_EQ(m.DeterminantStale, 0);
    EXPECT_EQ(m.DeterminantCache, 0.0);
    EXPECT_FALSE(m.IsSquare());
    for (std::int32_t i = 0; i < 2; ++i) {
        for (std::int32_t j = 0; j < 3; ++j) {
            EXPECT_EQ(m.GetCell(i, j), 0.0);
            // -0.0 compares equal to 0.0, so the comparison above cannot see a negative zero; the
            // sign needs its own check.
            EXPECT_FALSE(std::signbit(m.GetCell(i, j)));
        }
    }
    const Matrix square(3);
    EXPECT_EQ(square.Rows, 3);
    EXPECT_EQ(square.Cols, 3);
    EXPECT_TRUE(square.IsSquare());
}

TEST(MatrixConstruction, EmptyShapesAreValid)
{
    const Matrix empty(0, 0);
    EXPECT_TRUE(empty.IsSquare());
    // A matrix without rows still has a non-null row table, so emptiness shows in Rows and Cols,
    // not in the pointer.
    EXPECT_NE(empty.Entries, nullptr);
    EXPECT_TRUE(throwsExactly<std::range_error>([&] { empty.GetCell(0, 0); },
                                                "This cell is out of matrix range."));
    const Matrix noColumns(3, 0);
    EXPECT_EQ(noColumns.Rows, 3);
    EXPECT_FALSE(noColumns.IsSquare());
    // Row 1 exists here, so only the column check can refuse this cell: with Cols at 0, column 0
    // is already past the end.
    EXPECT_TRUE(throwsExactly<std::range_error>([&] { noColumns.GetCell(1, 0); },
                                                "This cell is out of matrix range."));
}

TEST(MatrixConstruction, NegativeSizeIsRefused)
{
    // Each size is negative in turn while the other is valid, so a check of only one of them would
    // not pass; the last line covers the square constructor.
    EXPECT_THROW(Matrix(-1, 2), std::invalid_argument);
    EXPECT_THROW(Matrix(2, -1), std::invalid_argument);
    EXPECT_THROW(Matrix(-3), std::invalid_argument);
}

#if !defined(__SANITIZE_ADDRESS__)
// The address space the process maps now, in bytes (OpenBLAS alone reserves buffers for each of
// its threads when it is loaded).
rlim_t mappedBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0) {
            // The number starts after the seven characters of "VmSize:"; stoull skips the blanks
            // before it and stops at the unit behind it. The kernel reports units of 1024 bytes.
            return rlim_t(std::stoull(line.substr(7))) * 1024;
        }
    }
    return 0;
}

// Runs in a child process whose address space is too small for the matrix: the first rows fit,
// a later one does not. Exits with 7 when std::bad_alloc arrives and allocation works again.
[[noreturn]] void allocateBeyondTheLimit()
{
    // RLIMIT_AS counts everything already mapped, so the 1 GiB of headroom is added to the present
    // size. The matrix below needs 20000 * 20000 * 8 = 3.2e9 bytes, about three times that
    // headroom.
    const rlim_t bytes = mappedBytes() + (rlim_t(1) << 30);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
    try {
        const Matrix huge(20000, 20000);
    } catch (const std::bad_alloc&) {
        // Needs 8 MB under the same limit, so it checks that the failed constructor has left room
        // for further work.
        const Matrix fine(1000, 1000);
        std::exit(fine.Rows == 1000 ? 7 : 1);
    }
    // Reached only if the huge matrix could be built; the status 0 then fails the test, which
    // expects 7.
    std::exit(0);
}

TEST(MatrixConstructionDeathTest, AllocationFailureThrowsBadAlloc)
{
    EXPECT_EXIT(allocateBeyondTheLimit(), ::testing::ExitedWithCode(7), "");
}
#endif

TEST(MatrixAccess, CellOutsideTheMatrixIsRefused)
{
    struct Case
    {
        const char* name;
        std::int32_t row;
        std::int32_t col;
    };
    const Case cases[] = {
        {"row past the end", 2, 0},
        {"column past the end", 0, 3},
        {"negative row", -1, 0},
        {"negative column", 0, -1},
    };
    Matrix m(2, 3);
    // The last valid cell, one below each size, has to work before the cells just outside are
    // tried.
    m.SetCell(1, 2, 4.5);
    EXPECT_EQ(m.GetCell(1, 2), 4.5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(throwsExactly<std::range_error>([&] { m.GetCell(c.row, c.col); },
                                                    "This cell is out of matrix range."));
        // The write before the loop left the mark at 1. It is cleared here so that a refused write
        // which still marked the matrix would be noticed.
        m.DeterminantStale = 0;
        EXPECT_TRUE(throwsExactly<std::range_error>([&] { m.SetCell(c.row, c.col, 5.0); },
                                                    "This cell is out of matrix range."));
        EXPECT_EQ(m.DeterminantStale, 0);
    }
}

TEST(MatrixAccess, SetCellMarksStaleOnlyWhenTheEntryChanges)
{
    Matrix m(2, 2);
    m.SetCell(0, 0, 0.0);
    EXPECT_EQ(m.DeterminantStale, 0);
    m.SetCell(0, 0, -0.0);
    EXPECT_EQ(m.DeterminantStale, 0);
    EXPECT_FALSE(std::signbit(m.GetCell(0, 0))) << "-0.0 compares equal to 0.0: not stored";
    m.SetCell(0, 0, 2.0);
    EXPECT_EQ(m.DeterminantStale, 1);
    m.DeterminantStale = 0;
    m.SetCell(0, 0, 2.0);
    EXPECT_EQ(m.DeterminantStale, 0);
    EXPECT_EQ(m.GetCell(0, 0), 2.0);
}

TEST(MatrixCopy, TakesOverEntriesEpsAndCache)
{
    auto source = fromRows({{1.0, -0.0}, {3.0, 4.0}}, false);
    source->Eps = 0.25;
    // The determinant of these entries is 4, so -2 can reach the copy only by being carried over,
    // not by being calculated anew.
    source->DeterminantCache = -2.0;
    const Matrix current(*source);
    EXPECT_TRUE(testing::sameEntries(current, *source));
    EXPECT_EQ(current.Eps, 0.25);
    EXPECT_EQ(current.Kind, kKindMatrix);
    EXPECT_EQ(current.DeterminantStale, 0);
    EXPECT_EQ(current.DeterminantCache, -2.0);
    EXPECT_NE(current.Entries[0], source->Entries[0]) << "rows are copied, not shared";

    source->DeterminantStale = 1;
    const Matrix stale(*source);
    EXPECT_EQ(stale.DeterminantStale, 1);
}

// Small and large matrices, rows that are not a whole number of cache lines: every row starts
// on a cache line, fresh entries are +0.0 (also where freed rows are used again), and a copy is
// a full copy.
TEST(MatrixStorage, RowsAreSeparateZeroedAndCopiedAtEverySize)
{
    // The rows take 40, 2984 and 8168 bytes, none a multiple of 64, so rows packed end to end
    // would fail the alignment check.
    for (const auto& [rows, cols] : {std::pair{3, 5}, {700, 373}, {513, 1021}}) {
        SCOPED_TRACE(::testing::Message() << rows << " x " << cols);
        auto m = std::make_unique<Matrix>(rows, cols);
        bool zero = true;
        for (std::int32_t i = 0; i < rows; ++i) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(m->Entries[i]) % 64, 0u);
            for (std::int32_t j = 0; j < cols; ++j) {
                zero &= m->Entries[i][j] == 0.0 && !std::signbit(m->Entries[i][j]);
                // Every column count is below 10000, so each cell gets a value of its own: 20005
                // is row 2, column 5. The fresh entry must be tested before this overwrites it.
                m->Entries[i][j] = i * 10000.0 + j;
            }
        }
        EXPECT_TRUE(zero);
        const Matrix copy(*m);
        // The original goes before the next matrix is built, so that its freed, non-zero rows may
        // be used again there. It also means the copy is read after its source is gone, which
        // works only if it owns its rows.
        m.reset();
        const Matrix again(rows, cols);
        bool copied = true;
        bool zeroAgain = true;
        for (std::int32_t i = 0; i < rows; ++i) {
            for (std::int32_t j = 0; j < cols; ++j) {
                copied &= copy.Entries[i][j] == i * 10000.0 + j;
                zeroAgain &= again.Entries[i][j] == 0.0;
            }
        }
        EXPECT_TRUE(copied);
        EXPECT_TRUE(zeroAgain);
    }
}

TEST(MatrixStorage, SwapEntriesExchangesShapesAndKeepsCaches)
{
    auto a = fromRows({{1.0, 2.0}, {3.0, 4.0}}, false);
    auto b = fromRows({{5.0, 6.0, 7.0}}, true);
    a->DeterminantCache = -2.0;
    // Only the shape and the entries change places. Afterwards a holds a 1 x 3 row beside the -2
    // that belonged to its former 2 x 2 entries, so whoever calls this must put the cache and its
    // mark right.
    a->swapEntries(*b);
    EXPECT_EQ(a->Rows, 1);
    EXPECT_EQ(a->Cols, 3);
    EXPECT_EQ(a->GetCell(0, 2), 7.0);
    EXPECT_EQ(a->DeterminantCache, -2.0);
    EXPECT_EQ(a->DeterminantStale, 0);
    EXPECT_EQ(b->Rows, 2);
    EXPECT_EQ(b->GetCell(1, 0), 3.0);
    EXPECT_EQ(b->DeterminantStale, 1);
}

TEST(MatrixObjectTest, DeletingThroughTheBaseDestroysTheDerivedValue)
{
    std::unique_ptr<MatrixObject> value = std::make_unique<Matrix>(50, 40);
    EXPECT_EQ(value->Kind, kKindMatrix);
    // The assignment deletes the 50 x 40 matrix through a MatrixObject pointer, which the language
    // defines only if the base has a virtual destructor.
    value = std::make_unique<MatrixSingle>(2.5);
    EXPECT_EQ(value->Kind, kKindSingle);
    EXPECT_EQ(static_cast<MatrixSingle&>(*value).Value, 2.5);
}

} // namespace
} // namespace mathmatrix
