// Building matrices from literals and reading them back; thrown errors are checked by
// throwsExactly (tests/support/throws.h).
#pragma once

#include "throws.h"

#include "mathmatrix/mathmatrix.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

namespace mathmatrix::testing {

using Rows = std::vector<std::vector<double>>;

// Entries written straight into storage, so the cache stays as the size constructor left it
// unless stale is asked for.
inline std::unique_ptr<Matrix> fromRows(const Rows& rows, bool stale = true)
{
    const auto rowCount = static_cast<std::int32_t>(rows.size());
    const auto colCount = rows.empty() ? 0 : static_cast<std::int32_t>(rows[0].size());
    auto m = std::make_unique<Matrix>(rowCount, colCount);
    for (std::int32_t i = 0; i < rowCount; ++i) {
        for (std::int32_t j = 0; j < colCount; ++j) {
            m->Entries[i][j] = rows[i][j];
        }
    }
    m->DeterminantStale = stale ? 1 : 0;
    return m;
}

inline Rows rowsOf(const Matrix& m)
{
    Rows rows(static_cast<std::size_t>(m.Rows));
    for (std::int32_t i = 0; i < m.Rows; ++i) {
        rows[i].assign(m.Entries[i], m.Entries[i] + m.Cols);
    }
    return rows;
}

// Bitwise equality, so that -0.0 and +0.0 differ.
inline bool sameBits(double a, double b)
{
    return std::signbit(a) == std::signbit(b) && (a == b || (a != a && b != b));
}

inline ::testing::AssertionResult sameEntries(const Matrix& a, const Matrix& b)
{
    if (a.Rows != b.Rows || a.Cols != b.Cols) {
        return ::testing::AssertionFailure()
               << "sizes " << a.Rows << "x" << a.Cols << " and " << b.Rows << "x" << b.Cols;
    }
    for (std::int32_t i = 0; i < a.Rows; ++i) {
        for (std::int32_t j = 0; j < a.Cols; ++j) {
            if (!sameBits(a.Entries[i][j], b.Entries[i][j])) {
                return ::testing::AssertionFailure()
                       << "entry (" << i << ", " << j << "): " << a.Entries[i][j] << " vs "
                       << b.Entries[i][j];
            }
        }
    }
    return ::testing::AssertionSuccess();
}

using tabulon::testing::throwsExactly;

inline constexpr const char* kOverflow = "Floating point overflow";
inline constexpr const char* kNotSquare = "This matrix isn't square.";
inline constexpr const char* kNoSteps = "Unable to made steps from this matrix";
inline constexpr const char* kNullDeterminant =
    "Matrix determinant is null. Matrix can't be inverted.";

// A reproducible matrix of signed quotients like those of FillRandomReals.
inline std::unique_ptr<Matrix> randomMatrix(std::int32_t rows, std::int32_t cols,
                                            std::uint32_t seed, double zeroShare = 0.0)
{
    std::mt19937 engine(seed);
    std::uniform_int_distribution<int> draw(1, 32767);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto m = std::make_unique<Matrix>(rows, cols);
    for (std::int32_t i = 0; i < rows; ++i) {
        for (std::int32_t j = 0; j < cols; ++j) {
            const double sign = draw(engine) % 2 == 0 ? -1.0 : 1.0;
            const double value = sign * draw(engine) / draw(engine);
            // Zeros of both signs, as fills and earlier results leave them.
            m->Entries[i][j] = unit(engine) < zeroShare ? (sign < 0 ? -0.0 : 0.0) : value;
        }
    }
    m->DeterminantStale = 1;
    return m;
}

// A reproducible matrix of integers in [-largest, largest], with largest itself in entry
// (0, 0) and zeros of both signs among the others.
inline std::unique_ptr<Matrix> randomIntegerMatrix(std::int32_t rows, std::int32_t cols,
                                                   std::uint32_t seed, double largest,
                                                   double zeroShare = 0.1)
{
    std::mt19937_64 engine(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto m = std::make_unique<Matrix>(rows, cols);
    for (std::int32_t i = 0; i < rows; ++i) {
        for (std::int32_t j = 0; j < cols; ++j) {
            const double draw = unit(engine);
            const double value = std::floor(unit(engine) * (largest + 1.0));
            const bool negative = unit(engine) < 0.5;
            m->Entries[i][j] =
                draw < zeroShare ? (negative ? -0.0 : 0.0) : (negative ? -value : value);
        }
    }
    if (rows > 0 && cols > 0) {
        m->Entries[0][0] = largest;
    }
    m->DeterminantStale = 1;
    return m;
}

// Runs the library with a fixed number of workers for the lifetime of the object.
class ThreadCountOverride
{
public:
    explicit ThreadCountOverride(std::int32_t count) { SetThreadCount(count); }
    ~ThreadCountOverride() { SetThreadCount(0); }
    ThreadCountOverride(const ThreadCountOverride&) = delete;
    ThreadCountOverride& operator=(const ThreadCountOverride&) = delete;
};

inline constexpr std::int32_t kThreadCounts[] = {1, 2, 3, 8};

} // namespace mathmatrix::testing
