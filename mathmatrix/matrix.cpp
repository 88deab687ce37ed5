#include "mathmatrix/detail/storage.h"
#include "mathmatrix/mathmatrix.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TABULON_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TABULON_ADDRESS_SANITIZER 1
#endif
#ifdef TABULON_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace mathmatrix {
namespace {

void requireCell(const Matrix& m, std::int32_t row, std::int32_t col)
{
    if (row < 0 || row >= m.Rows || col < 0 || col >= m.Cols) {
        throw std::range_error("This cell is out of matrix range.");
    }
}

// Under AddressSanitizer every row is followed by a cache line of poisoned guard entries, so
// that running past a row's end is caught although all rows share one block.
#ifdef TABULON_ADDRESS_SANITIZER
constexpr std::size_t kGuardEntries = detail::kRowStep;
#else
constexpr std::size_t kGuardEntries = 0;
#endif

std::size_t rowStride(std::int32_t cols)
{
    const std::size_t step = detail::kRowStep;
    return (static_cast<std::size_t>(cols) + step - 1) / step * step + kGuardEntries;
}

// Marks the entries after each row's end as not to be touched.
void poisonGuards(double* const* rows, std::int32_t rowCount, std::int32_t cols)
{
#ifdef TABULON_ADDRESS_SANITIZER
    const std::size_t guard = (rowStride(cols) - static_cast<std::size_t>(cols)) * sizeof(double);
    for (std::int32_t r = 0; r < rowCount; ++r) {
        ASAN_POISON_MEMORY_REGION(rows[r] + cols, guard);
    }
#else
    static_cast<void>(rows);
    static_cast<void>(rowCount);
    static_cast<void>(cols);
#endif
}

// Gives the guards back before the block is released, which may map it again elsewhere.
void unpoisonBlock(double* block, std::size_t count)
{
#ifdef TABULON_ADDRESS_SANITIZER
    ASAN_UNPOISON_MEMORY_REGION(block, count * sizeof(double));
#else
    static_cast<void>(block);
    static_cast<void>(count);
#endif
}

std::size_t entryCount(std::int32_t rows, std::int32_t cols)
{
    return static_cast<std::size_t>(rows) * rowStride(cols);
}

} // namespace

Matrix::Matrix(std::int32_t rows, std::int32_t cols)
{
    allocate(rows, cols);
    if (!detail::entriesStartZero(entryCount(rows, cols))) {
        for (std::int32_t r = 0; r < rows; ++r) {
            std::fill_n(Entries[r], cols, 0.0);
        }
    }
    Kind = kKindMatrix;
}

Matrix::Matrix(std::int32_t n) : Matrix(n, n)
{
}

Matrix::Matrix(const Matrix& source) : MatrixObject(source)
{
    Kind = kKindMatrix;
    allocate(source.Rows, source.Cols);
    for (std::int32_t r = 0; r < Rows; ++r) {
        std::copy(source.Entries[r], source.Entries[r] + Cols, Entries[r]);
    }
    DeterminantStale = source.DeterminantStale;
    DeterminantCache = source.DeterminantCache;
}

Matrix::~Matrix()
{
    release();
}

void Matrix::swapEntries(Matrix& other) noexcept
{
    std::swap(Entries, other.Entries);
    std::swap(m_storage, other.m_storage);
    std::swap(Rows, other.Rows);
    std::swap(Cols, other.Cols);
}

// One block for all rows, each row on a multiple of kRowStep entries; the entries are left
// uninitialised for the constructors to fill. On bad_alloc nothing is left allocated.
void Matrix::allocate(std::int32_t rows, std::int32_t cols)
{
    if (rows < 0 || cols < 0) {
        throw std::invalid_argument("A matrix can't have a negative size.");
    }
    const std::size_t stride = rowStride(cols);
    auto pointers = std::make_unique<double*[]>(static_cast<std::size_t>(rows));
    m_storage = detail::allocateEntries(entryCount(rows, cols));
    for (std::int32_t r = 0; r < rows; ++r) {
        pointers[r] = m_storage + static_cast<std::size_t>(r) * stride;
    }
    poisonGuards(pointers.get(), rows, cols);
    Entries = pointers.release();
    Rows = rows;
    Cols = cols;
}

void Matrix::release() noexcept
{
    if (m_storage != nullptr) {
        unpoisonBlock(m_storage, entryCount(Rows, Cols));
    }
    detail::releaseEntries(m_storage, entryCount(Rows, Cols));
    m_storage = nullptr;
    delete[] Entries;
    Entries = nullptr;
}

double Matrix::GetCell(std::int32_t row, std::int32_t col) const
{
    requireCell(*this, row, col);
    return Entries[row][col];
}

void Matrix::SetCell(std::int32_t row, std::int32_t col, double value)
{
    requireCell(*this, row, col);
    if (Entries[row][col] != value) {
        Entries[row][col] = value;
        DeterminantStale = 1;
    }
}

} // namespace mathmatrix
