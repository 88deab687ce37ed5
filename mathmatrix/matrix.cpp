#include "mathmatrix/mathmatrix.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace mathmatrix {

namespace {

void requireCell(const Matrix& m, std::int32_t row, std::int32_t col)
{
    if (row < 0 || row >= m.Rows || col < 0 || col >= m.Cols) {
        throw std::range_error("This cell is out of matrix range.");
    }
}

} // namespace

Matrix::Matrix(std::int32_t rows, std::int32_t cols)
{
    Kind = kKindMatrix;
    allocate(rows, cols);
    for (std::int32_t i = 0; i < Rows; ++i) {
        std::fill_n(Entries[i], Cols, 0.0);
    }
}

Matrix::Matrix(std::int32_t n) : Matrix(n, n)
{
}

Matrix::Matrix(const Matrix& source) : MatrixObject(source)
{
    Kind = kKindMatrix;
    allocate(source.Rows, source.Cols);
    for (std::int32_t i = 0; i < Rows; ++i) {
        std::copy_n(source.Entries[i], Cols, Entries[i]);
    }
    DeterminantStale = source.DeterminantStale;
    DeterminantCache = source.DeterminantCache;
}

Matrix::~Matrix()
{
    release();
}

// The one place of raw storage: a row-pointer array and one array per row. Nothing is kept
// when an allocation fails part way.
void Matrix::allocate(std::int32_t rows, std::int32_t cols)
{
    if (rows < 0 || cols < 0) {
        throw std::invalid_argument("The size of a matrix can't be negative.");
    }
    auto table = std::make_unique<double*[]>(static_cast<std::size_t>(rows));
    std::int32_t made = 0;
    try {
        for (; made < rows; ++made) {
            table[made] = new double[static_cast<std::size_t>(cols)];
        }
    } catch (...) {
        while (made > 0) {
            delete[] table[--made];
        }
        throw;
    }
    Entries = table.release();
    Rows = rows;
    Cols = cols;
}

void Matrix::release() noexcept
{
    if (Entries == nullptr) {
        return;
    }
    for (std::int32_t i = 0; i < Rows; ++i) {
        delete[] Entries[i];
    }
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
