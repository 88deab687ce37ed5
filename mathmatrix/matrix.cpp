#include "mathmatrix/detail/storage.h"
#include "mathmatrix/mathmatrix.h"

#include <algorithm>
#include <memory>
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

std::size_t rowStride(std::int32_t cols)
{
    const std::size_t step = detail::kRowStep;
    return (static_cast<std::size_t>(cols) + step - 1) / step * step;
}

std::size_t entryCount(std::int32_t rows, std::int32_t cols)
{
    return static_cast<std::size_t>(rows) * rowStride(cols);
}

} // namespace

Matrix::Matrix(std::int32_t rows, std::int32_t cols)
{
    allocate(rows, cols);
    const std::size_t count = entryCount(rows, cols);
    if (!detail::entriesStartZero(count)) {
        std::fill_n(m_storage, count, 0.0);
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
    Entries = pointers.release();
    Rows = rows;
    Cols = cols;
}

void Matrix::release() noexcept
{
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
