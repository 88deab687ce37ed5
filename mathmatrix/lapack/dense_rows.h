// A dense row-major array of doubles in one block, the form the BLAS kernels take.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

namespace mathmatrix::lapack {

class DenseRows
{
public:
    // Entries left unset. Rows start on cache lines, and their stride avoids a multiple of 4 KiB,
    // at which the rows of a column block would all compete for the same cache sets.
    DenseRows(std::int32_t rows, std::int32_t cols)
        : m_rows(rows), m_cols(cols), m_stride(strideFor(cols)),
          m_values(static_cast<double*>(::operator new[](
              static_cast<std::size_t>(std::max<std::int64_t>(1, m_stride* rows)) * sizeof(double),
              kAlignment)))
    {
    }

    DenseRows(const DenseRows& other) : DenseRows(other.m_rows, other.m_cols)
    {
        std::copy(other.m_values.get(), other.m_values.get() + m_stride * m_rows, m_values.get());
    }
    DenseRows(DenseRows&&) noexcept = default;
    DenseRows& operator=(DenseRows&&) noexcept = default;
    DenseRows& operator=(const DenseRows&) = delete;

    std::int32_t rows() const { return m_rows; }
    std::int32_t cols() const { return m_cols; }
    std::int64_t stride() const { return m_stride; }
    double* row(std::int32_t i) { return m_values.get() + i * m_stride; }
    const double* row(std::int32_t i) const { return m_values.get() + i * m_stride; }
    double* at(std::int32_t i, std::int32_t j) { return row(i) + j; }
    const double* at(std::int32_t i, std::int32_t j) const { return row(i) + j; }

private:
    static constexpr std::align_val_t kAlignment{64};
    struct Release
    {
        void operator()(double* values) const noexcept { ::operator delete[](values, kAlignment); }
    };

    static std::int64_t strideFor(std::int32_t cols)
    {
        std::int64_t stride = (std::int64_t(cols) + 7) / 8 * 8;
        if (stride % 512 == 0) {
            stride += 8;
        }
        return stride;
    }

    std::int32_t m_rows;
    std::int32_t m_cols;
    std::int64_t m_stride;
    std::unique_ptr<double[], Release> m_values;
};

} // namespace mathmatrix::lapack
