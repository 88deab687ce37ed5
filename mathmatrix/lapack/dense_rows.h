// A dense row-major array of doubles (or floats) in one block, the form the BLAS kernels take.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

namespace mathmatrix::lapack {

template <class T> class BasicDenseRows
{
public:
    // Entries left unset. Rows start on cache lines, and their stride avoids a multiple of 4 KiB,
    // at which the rows of a column block would all compete for the same cache sets.
    BasicDenseRows(std::int32_t rows, std::int32_t cols)
        : m_rows(rows), m_cols(cols), m_stride(strideFor(cols)),
          m_values(static_cast<T*>(::operator new[](
              static_cast<std::size_t>(std::max<std::int64_t>(1, m_stride* rows)) * sizeof(T),
              kAlignment)))
    {
    }

    BasicDenseRows(const BasicDenseRows& other) : BasicDenseRows(other.m_rows, other.m_cols)
    {
        std::copy(other.m_values.get(), other.m_values.get() + m_stride * m_rows, m_values.get());
    }
    BasicDenseRows(BasicDenseRows&&) noexcept = default;
    BasicDenseRows& operator=(BasicDenseRows&&) noexcept = default;
    BasicDenseRows& operator=(const BasicDenseRows&) = delete;

    std::int32_t rows() const { return m_rows; }
    std::int32_t cols() const { return m_cols; }
    std::int64_t stride() const { return m_stride; }
    T* row(std::int32_t i) { return m_values.get() + i * m_stride; }
    const T* row(std::int32_t i) const { return m_values.get() + i * m_stride; }
    T* at(std::int32_t i, std::int32_t j) { return row(i) + j; }
    const T* at(std::int32_t i, std::int32_t j) const { return row(i) + j; }

private:
    static constexpr std::align_val_t kAlignment{64};
    struct Release
    {
        void operator()(T* values) const noexcept { ::operator delete[](values, kAlignment); }
    };

    static std::int64_t strideFor(std::int32_t cols)
    {
        constexpr std::int64_t kLine = 64 / sizeof(T);
        constexpr std::int64_t kPage = 4096 / sizeof(T);
        std::int64_t stride = (std::int64_t(cols) + kLine - 1) / kLine * kLine;
        if (stride % kPage == 0) {
            stride += kLine;
        }
        return stride;
    }

    std::int32_t m_rows;
    std::int32_t m_cols;
    std::int64_t m_stride;
    std::unique_ptr<T[], Release> m_values;
};

using DenseRows = BasicDenseRows<double>;
using SingleDenseRows = BasicDenseRows<float>;

} // namespace mathmatrix::lapack
