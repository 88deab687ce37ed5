// Matrices for the exact library's tests: literal ones, random ones from a fixed seed, and the
// notation the fractions oracle reads and writes.
#pragma once

#include "exact/exact.h"

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace exact::testing {

// A matrix from rows of entry texts: matrixOf({{"1/2", "3"}, {"0", "-1"}}).
inline RationalMatrix matrixOf(std::initializer_list<std::initializer_list<const char*>> rows)
{
    const std::int32_t rowCount = static_cast<std::int32_t>(rows.size());
    const std::int32_t colCount =
        rowCount == 0 ? 0 : static_cast<std::int32_t>(rows.begin()->size());
    RationalMatrix m(rowCount, colCount);
    std::int32_t i = 0;
    for (const auto& row : rows) {
        std::int32_t j = 0;
        for (const char* text : row) {
            m.set(i, j++, *Rational::parse(text));
        }
        ++i;
    }
    return m;
}

inline Rational number(std::string_view text)
{
    return *Rational::parse(text);
}

// Entries n / d with |n| <= numerators and 1 <= d <= denominators; about every
// zeroEvery-th entry 0 (never when zeroEvery is 0).
inline RationalMatrix randomMatrix(std::int32_t rows, std::int32_t cols, std::uint32_t seed,
                                   std::int64_t numerators = 9, std::int64_t denominators = 1,
                                   int zeroEvery = 0)
{
    std::mt19937 generator(seed);
    std::uniform_int_distribution<std::int64_t> numerator(-numerators, numerators);
    std::uniform_int_distribution<std::int64_t> denominator(1, denominators);
    std::uniform_int_distribution<int> zero(0, zeroEvery > 0 ? zeroEvery - 1 : 0);
    RationalMatrix m(rows, cols);
    for (std::int32_t i = 0; i < rows; ++i) {
        for (std::int32_t j = 0; j < cols; ++j) {
            const std::int64_t n = numerator(generator);
            const std::int64_t d = denominator(generator);
            if (zeroEvery > 0 && zero(generator) == 0) {
                continue;
            }
            m.set(i, j, n, d);
        }
    }
    return m;
}

// Rows separated by '|', entries by ','; "-" for a matrix without rows.
inline std::string notation(const RationalMatrix& m)
{
    if (m.rows() == 0) {
        return "-";
    }
    std::string out;
    for (std::int32_t i = 0; i < m.rows(); ++i) {
        if (i > 0) {
            out += '|';
        }
        for (std::int32_t j = 0; j < m.cols(); ++j) {
            if (j > 0) {
                out += ',';
            }
            m.appendEntryText(out, i, j);
        }
    }
    return out;
}

} // namespace exact::testing
