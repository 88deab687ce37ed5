// The memory of a matrix's entries: one block for all rows, on huge pages when it is large.
#pragma once

#include <cstddef>

namespace mathmatrix::detail {

// Rows start on a cache line of their own: workers that share a matrix's columns out among them
// then never write into the same line of a row, as long as their column ranges are multiples
// of kRowStep entries wide.
inline constexpr std::size_t kRowAlignment = 64;
inline constexpr std::size_t kRowStep = kRowAlignment / sizeof(double);

// Uninitialised room for `count` doubles (null for none), aligned to kRowAlignment; throws
// std::bad_alloc.
double* allocateEntries(std::size_t count);

// Whether a block of `count` doubles from allocateEntries already holds +0.0 everywhere.
bool entriesStartZero(std::size_t count);

// Gives back a block of allocateEntries(count).
void releaseEntries(double* entries, std::size_t count) noexcept;

} // namespace mathmatrix::detail
