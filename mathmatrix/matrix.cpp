#include "mathmatrix/mathmatrix.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

namespace mathmatrix {
namespace {

void requireCell(const Matrix& m, std::int32_t row, std::int32_t col)
{
    if (row < 0 || row >= m.Rows || col < 0 || col >= m.Cols) {
        throw std::range_error("This cell is out of matrix range.");
    }
}

// Rows start on a cache line of their own: workers that share a matrix's columns out among them
// then never write into the same line of a row, as long as their column ranges are multiples
// of kRowAlignment / sizeof(double) wide.
constexpr std::align_val_t kRowAlignment{64};

// Zeroed, or left for the caller to fill.
double* allocateRow(std::int32_t cols, bool zeroed)
{
    const auto count = static_cast<std::size_t>(cols);
    return zeroed ? new (kRowAlignment) double[count]() : new (kRowAlignment) double[count];
}

// The deallocation that matches allocateRow (double needs no destruction).
void releaseRow(double* row) noexcept
{
    ::operator delete[](row, kRowAlignment);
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
    std::swap(Rows, other.Rows);
    std::swap(Cols, other.Cols);
}

// Rows separately allocated, in row order, every entry 0.0 when zeroed is asked for. On
// bad_alloc the rows already allocated are released again before the exception leaves.
void Matrix::allocate(std::int32_t rows, std::int32_t cols, bool zeroed)
{
    if (rows < 0 || cols < 0) {
        throw std::invalid_argument("A matrix can't have a negative size.");
    }
    Entries = new double*[static_cast<std::size_t>(rows)]();
    try {
        for (std::int32_t r = 0; r < rows; ++r) {
            Entries[r] = allocateRow(cols, zeroed);
        }
    } catch (...) {
        for (std::int32_t r = 0; r < rows; ++r) {
            releaseRow(Entries[r]);
        }
        delete[] Entries;
        Entries = nullptr;
        throw;
    }
    Rows = rows;
    Cols = cols;
}

void Matrix::release() noexcept
{
    if (Entries != nullptr) {
        for (std::int32_t r = 0; r < Rows; ++r) {
            releaseRow(Entries[r]);
        }
        delete[] Entries;
        Entries = nullptr;
    }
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
