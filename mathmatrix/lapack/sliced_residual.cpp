#include "mathmatrix/lapack/sliced_residual.h"

#include "mathmatrix/detail/parallel.h"
#include "mathmatrix/lapack/lanes.h"
#include "mathmatrix/lapack/lapack.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

namespace mathmatrix::lapack {
namespace {

// Every product of slices and every sum of them stays a normal double within these exponents
// (checked before a batch: subnormal products would lose the exactness, overflow the value).
constexpr std::int32_t kLowestExponent = -1022;
constexpr std::int32_t kHighestExponent = 1023;

// The least e with |values[j]| < 2^e for every j, or none when all are zero.
std::optional<std::int32_t> exponentAbove(const double* values, std::int32_t count)
{
    const double largest = largestMagnitude(values, count);
    if (largest == 0.0) {
        return std::nullopt;
    }
    int exponent = 0;
    std::frexp(largest, &exponent); // largest = m 2^exponent, 0.5 <= m < 1
    return exponent;
}

// values = s0 + s1 + s2 exactly, for |values[j]| < 2^exponent: s0 on the grid 2^(exponent -
// bits), s1 on the grid 2^(exponent - 2 bits), s2 the rest. Adding 1.5 2^(g + 52) rounds a
// magnitude below 2^(g + 51) to the grid 2^g, as the sum's last bit is worth 2^g, and taking
// it away again is exact.
void slice(const double* values, std::int32_t count, std::int32_t exponent, std::int32_t bits,
           double* s0, double* s1, double* s2, double* rest)
{
    const double shift0 = std::ldexp(1.5, exponent - bits + 52);
    const double shift1 = std::ldexp(1.5, exponent - 2 * bits + 52);
    for (std::int32_t j = 0; j < count; ++j) {
        const double high = (values[j] + shift0) - shift0;
        const double low = values[j] - high;
        const double middle = (low + shift1) - shift1;
        s0[j] = high;
        s1[j] = middle;
        s2[j] = low - middle;
        rest[j] = low;
    }
}

// s + e = a + b exactly.
[[gnu::always_inline]] inline void twoSum(double a, double b, double& s, double& e)
{
    s = a + b;
    const double z = s - a;
    e = (a - (s - z)) + (b - z);
}

// Whether the shifts that slice values below 2^exponent are normal doubles.
bool slicesInRange(std::int32_t exponent, std::int32_t bits)
{
    return exponent - bits + 53 <= kHighestExponent && exponent - 2 * bits + 52 >= kLowestExponent;
}

void ensure(DenseRows& rows, std::int32_t count, std::int32_t cols)
{
    if (rows.rows() < count || rows.cols() != cols) {
        rows = DenseRows(count, cols);
    }
}

} // namespace

std::int32_t SlicedResidual::sliceBits(std::int32_t n)
{
    // 2 bits + ceil(log2 n) <= 53: a row's n products of two slices sum exactly.
    const auto logN = static_cast<std::int32_t>(
        std::bit_width(static_cast<std::uint32_t>(std::max<std::int32_t>(n, 2) - 1)));
    return (53 - logN) / 2;
}

SlicedResidual::SlicedResidual(const Matrix& a)
    : m_n(a.Rows), m_bits(sliceBits(a.Rows)), m_a0(a.Rows, a.Rows), m_a1(a.Rows, a.Rows),
      m_a2(a.Rows, a.Rows), m_rowExponent(static_cast<std::size_t>(a.Rows), kZeroRow)
{
    const std::int32_t n = m_n;
    constexpr std::int32_t kChunkRows = 64;
    const std::int32_t chunks = (n + kChunkRows - 1) / kChunkRows;
    const double size = n;
    detail::ChunkQueue queue(chunks);
    // An entry takes about as long as eight of the extended multiply-adds workersFor counts.
    detail::Team team(std::min(chunks, detail::workersFor(8.0 * size * size)));
    std::vector<double> unused(static_cast<std::size_t>(n) * team.workers());
    team.run([&](std::int32_t worker) {
        double* rest = unused.data() + static_cast<std::size_t>(worker) * n;
        for (std::int32_t chunk = queue.next(); chunk >= 0; chunk = queue.next()) {
            for (std::int32_t i = chunk * kChunkRows; i < std::min(n, (chunk + 1) * kChunkRows);
                 ++i) {
                const std::optional<std::int32_t> exponent = exponentAbove(a.Entries[i], n);
                if (!exponent || !slicesInRange(*exponent, m_bits)) {
                    std::fill(m_a0.row(i), m_a0.row(i) + n, 0.0);
                    std::fill(m_a1.row(i), m_a1.row(i) + n, 0.0);
                    std::fill(m_a2.row(i), m_a2.row(i) + n, 0.0);
                    m_rowExponent[static_cast<std::size_t>(i)] = exponent ? kOutOfRange : kZeroRow;
                    continue;
                }
                m_rowExponent[static_cast<std::size_t>(i)] = *exponent;
                slice(a.Entries[i], n, *exponent, m_bits, m_a0.row(i), m_a1.row(i), m_a2.row(i),
                      rest);
            }
        }
    });
    for (const std::int32_t e : m_rowExponent) {
        if (e == kOutOfRange) {
            m_usable = false;
        } else if (e != kZeroRow) {
            m_lowest = m_anyRow ? std::min(m_lowest, e) : e;
            m_highest = m_anyRow ? std::max(m_highest, e) : e;
            m_anyRow = true;
        }
    }
}

bool SlicedResidual::residuals(const double* xt, std::int64_t ldx, std::int32_t count,
                               const Matrix* b, const std::int32_t* columns, std::int32_t rowBegin,
                               std::int32_t rowEnd, double* r, std::int64_t ldr,
                               Scratch& scratch) const
{
    if (!m_usable) {
        return false;
    }
    const std::int32_t n = m_n;
    const std::int32_t bits = m_bits;
    std::vector<std::optional<std::int32_t>> exponents(static_cast<std::size_t>(count));
    for (std::int32_t t = 0; t < count; ++t) {
        const std::optional<std::int32_t> f = exponentAbove(xt + t * ldx, n);
        exponents[static_cast<std::size_t>(t)] = f;
        if (!f || !m_anyRow) {
            continue;
        }
        // The shifts of the slicing, the finest grid of an exact product (a1 x0, 2^(e + f -
        // 3 bits)) with room for the plain products' rounding below it, and the largest sum.
        const bool inRange = slicesInRange(*f, bits) &&
                             m_lowest + *f - 3 * bits - 53 >= kLowestExponent &&
                             m_highest + *f + 32 <= kHighestExponent;
        if (!inRange) {
            return false;
        }
    }
    ensure(scratch.x0, count, n);
    ensure(scratch.x1, count, n);
    ensure(scratch.x2, count, n);
    ensure(scratch.rest, count, n);
    const std::int32_t rows = rowEnd - rowBegin;
    ensure(scratch.p00, count, rows);
    ensure(scratch.p01, count, rows);
    ensure(scratch.p10, count, rows);
    ensure(scratch.low, count, rows);
    for (std::int32_t t = 0; t < count; ++t) {
        const std::optional<std::int32_t>& f = exponents[static_cast<std::size_t>(t)];
        if (!f) {
            for (DenseRows* s : {&scratch.x0, &scratch.x1, &scratch.x2, &scratch.rest}) {
                std::fill(s->row(t), s->row(t) + n, 0.0);
            }
            continue;
        }
        slice(xt + t * ldx, n, *f, bits, scratch.x0.row(t), scratch.x1.row(t), scratch.x2.row(t),
              scratch.rest.row(t));
    }
    const auto product = [&](Update update, const double* x, std::int64_t ldx, const DenseRows& a,
                             DenseRows& into) {
        multiplyTransposed(update, count, rows, n, x, ldx, a.row(rowBegin), a.stride(), into.row(0),
                           into.stride());
    };
    const std::int64_t ld = scratch.x0.stride();
    // The exact products, each summed on its own: two of them together could need a bit more.
    product(Update::Overwrite, scratch.x0.row(0), ld, m_a0, scratch.p00);
    product(Update::Overwrite, scratch.x1.row(0), ld, m_a0, scratch.p01);
    product(Update::Overwrite, scratch.x0.row(0), ld, m_a1, scratch.p10);
    // The rest, below 2^-2bits of the whole: a0 x2 + a1 (x1 + x2) + a2 x.
    product(Update::Overwrite, scratch.x2.row(0), ld, m_a0, scratch.low);
    product(Update::Add, scratch.rest.row(0), ld, m_a1, scratch.low);
    product(Update::Add, xt, ldx, m_a2, scratch.low);
    for (std::int32_t t = 0; t < count; ++t) {
        const std::int32_t c = columns[t];
        const double* p00 = scratch.p00.row(t);
        const double* p01 = scratch.p01.row(t);
        const double* p10 = scratch.p10.row(t);
        const double* low = scratch.low.row(t);
        double* out = r + t * ldr;
        for (std::int32_t i = rowBegin; i < rowEnd; ++i) {
            const double right = b != nullptr ? b->Entries[i][c] : (i == c ? 1.0 : 0.0);
            const std::int32_t k = i - rowBegin;
            double high;
            double error;
            double e;
            twoSum(right, -p00[k], high, error);
            twoSum(high, -p01[k], high, e);
            error += e;
            twoSum(high, -p10[k], high, e);
            error += e;
            out[i] = high + (error - low[k]);
        }
    }
    return true;
}

} // namespace mathmatrix::lapack
