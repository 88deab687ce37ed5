#include "mathmatrix/mathmatrix.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace mathmatrix {
namespace {

void requireCell(const Matrix& m, std::int32_t row, std::int32_t col)
{
    if (row < 0 || row >= m.Rows || col < 0 || col >= m.Cols) {
        throw std::range_error("This cell is out of matrix range.");
    }
}

// The rows lie in one block, each starting on a cache line of its own: workers that share a
// matrix's columns out among them then never write into the same line of a row, as long as
// their column ranges are multiples of kLine / sizeof(double) wide. A large block asks for huge
// pages: the first touch of fresh memory then costs a fault per 2 MiB rather than per 4 KiB,
// which for a result written once (a Kronecker product of 72 MB) took longer than the
// arithmetic.
constexpr std::size_t kLine = 64;
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kHugeBlock = std::size_t(4) << 20;

std::size_t rowStride(std::int32_t cols)
{
    constexpr std::size_t kPerLine = kLine / sizeof(double);
    return (static_cast<std::size_t>(cols) + kPerLine - 1) / kPerLine * kPerLine;
}

// Zeroed, or left for the caller to fill.
double* allocateBlock(std::int32_t rows, std::int32_t cols, bool zeroed)
{
    const std::size_t doubles = static_cast<std::size_t>(rows) * rowStride(cols);
    if (doubles > std::numeric_limits<std::size_t>::max() / sizeof(double) / 2) {
        throw std::bad_alloc();
    }
    const bool huge = doubles * sizeof(double) >= kHugeBlock;
    const std::size_t alignment = huge ? kHugePage : kLine;
    const std::size_t bytes =
        (std::max(doubles * sizeof(double), kLine) + alignment - 1) / alignment * alignment;
    void* block = std::aligned_alloc(alignment, bytes);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
#if defined(__linux__)
    if (huge) {
        ::madvise(block, bytes, MADV_HUGEPAGE);
    }
#endif
    if (zeroed) {
        std::memset(block, 0, doubles * sizeof(double));
    }
    return static_cast<double*>(block);
}

} // namespace

Matrix::Matrix(std::int32_t rows, std::int32_t cols)
{
    allocate(rows, cols, true);
    Kind = kKindMatrix;
}

Matrix::Matrix(std::int32_t n) : Matrix(n, n)
{
}

Matrix::Matrix(std::int32_t rows, std::int32_t cols, Unfilled)
{
    allocate(rows, cols, false);
    Kind = kKindMatrix;
}

Matrix::Matrix(const Matrix& source) : MatrixObject(source)
{
    Kind = kKindMatrix;
    allocate(source.Rows, source.Cols, false);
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
    std::swap(m_block, other.m_block);
    std::swap(Rows, other.Rows);
    std::swap(Cols, other.Cols);
}

// On bad_alloc nothing is left allocated.
void Matrix::allocate(std::int32_t rows, std::int32_t cols, bool zeroed)
{
    if (rows < 0 || cols < 0) {
        throw std::invalid_argument("A matrix can't have a negative size.");
    }
    auto pointers = std::make_unique<double*[]>(static_cast<std::size_t>(rows));
    double* const block = allocateBlock(rows, cols, zeroed);
    const std::size_t stride = rowStride(cols);
    for (std::int32_t r = 0; r < rows; ++r) {
        pointers[static_cast<std::size_t>(r)] = block + static_cast<std::size_t>(r) * stride;
    }
    Entries = pointers.release();
    m_block = block;
    Rows = rows;
    Cols = cols;
}

// The row pointers may have been exchanged (a row swap); the block is freed by its own address.
void Matrix::release() noexcept
{
    delete[] Entries;
    Entries = nullptr;
    std::free(m_block);
    m_block = nullptr;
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
