/*
 * Multiplies and divides rational matrices by way of integer ones. Multiply clears the
 * denominators by rows on the left and by columns on the right, checks the memory for the result,
 * multiplies the integer matrices tile by tile and divides each entry by its row and column
 * denominators. Divide inverts the divisor and hands the inverse to Multiply. Both split one
 * progress range between their steps.
 */
#include "exact/detail/flint_values.h"
#include "exact/detail/memory.h"
#include "exact/detail/reporter.h"
#include "exact/exact.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace exact {
namespace {

double largestBits(const fmpz* values, slong count)
{
    slong bits = 0;
    for (slong i = 0; i < count; ++i) {
        bits = std::max<slong>(bits, static_cast<slong>(fmpz_bits(values + i)));
    }
    return static_cast<double>(bits);
}

// A view of a block of a, with r2 and c2 exclusive. It shares the entries of a, which must outlive
// it; copying is deleted because two destructors would clear the same view.
class Window
{
public:
    Window(const fmpz_mat_struct* a, slong r1, slong c1, slong r2, slong c2)
    {
        fmpz_mat_window_init(m_value, a, r1, c1, r2, c2);
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window() { fmpz_mat_window_clear(m_value); }
    operator fmpz_mat_struct*() { return m_value; }

private:
    fmpz_mat_t m_value;
};

} // namespace

// A = S^-1 P with the rows of A cleared, B = Q T^-1 with its columns cleared: A B = S^-1 (P Q)
// T^-1, whose entry (i, j) is (P Q)(i, j) / (s_i t_j). P Q is computed in tiles of bounded work
// (FLINT picks its own algorithm for each), with a report between two tiles.
RationalMatrix RationalMatrix::Multiply(const RationalMatrix& other, const Progress& progress) const
{
    if (cols() != other.rows()) {
        throw std::invalid_argument("Multiplication isn't allowed for this matrixes.");
    }
    const slong m = rows();
    const slong k = cols();
    const slong n = other.cols();
    const detail::Reporter reporter(progress);
    detail::IntegerMatrix p(m, k);
    detail::IntegerVector s(m);
    detail::IntegerMatrix q(k, n);
    detail::IntegerVector t(n);
    fmpq_mat_get_fmpz_mat_rowwise(p, s.data(), m_value);
    fmpq_mat_get_fmpz_mat_colwise(q, t.data(), other.m_value);
    // FLINT returns the bit count negated when an entry is negative, hence the abs.
    const double pBits = static_cast<double>(std::abs(fmpz_mat_max_bits(p)));
    const double qBits = static_cast<double>(std::abs(fmpz_mat_max_bits(q)));
    const double denominatorBits = largestBits(s.data(), m) + largestBits(t.data(), n);
    const double entries = static_cast<double>(m) * n;
    // An entry sums k products, which adds about log2(k) bits: with 10 and 20 bits and k = 3 the
    // estimate is 10 + 20 + 2 + 1 = 33.
    const double productBits = pBits + qBits + std::log2(static_cast<double>(k) + 1.0) + 1.0;
    detail::requireMemory(detail::rationalEntriesBytes(entries, productBits, denominatorBits) +
                          entries * detail::integerBytes(productBits));
    reporter.report(0.02);

    RationalMatrix result(rows(), other.cols());
    if (m == 0 || n == 0) {
        return result;
    }
    // Units of a tile of r x c entries: r c k products of the entries' words.
    const double perEntry =
        static_cast<double>(std::max<slong>(k, 1)) * (1.0 + pBits / 64.0) * (1.0 + qBits / 64.0);
    // Solves side * side * perEntry = 5 * unitsPerReport(), with a floor of 16 so that costly
    // entries don't shrink the tiles to single cells. With side 100, a 250 x 120 result takes 3 x
    // 2 tiles.
    const slong side = std::max<slong>(
        16, static_cast<slong>(std::sqrt(5.0 * detail::unitsPerReport() / perEntry)));
    const double total = entries * perEntry;
    double done = 0.0;
    const detail::Reporter work = reporter.part(0.02, 1.0);
    detail::Integer denominator;
    for (slong r = 0; r < m; r += side) {
        const slong r2 = std::min(m, r + side);
        Window left(p, r, 0, r2, k);
        for (slong c = 0; c < n; c += side) {
            const slong c2 = std::min(n, c + side);
            Window right(q, 0, c, k, c2);
            detail::IntegerMatrix tile(r2 - r, c2 - c);
            // With k = 0 the sums are empty: the tile stays zero, as it was created, and so does
            // the result.
            if (k > 0) {
                fmpz_mat_mul(tile, left, right);
            }
            for (slong i = r; i < r2; ++i) {
                for (slong j = c; j < c2; ++j) {
                    fmpz_mul(denominator, s[i], t[j]);
                    fmpq_set_fmpz_frac(fmpq_mat_entry(result.m_value, i, j), tile.at(i - r, j - c),
                                       denominator);
                }
            }
            done += static_cast<double>(r2 - r) * (c2 - c) * perEntry;
            work.report(done / total);
        }
    }
    return result;
}

RationalMatrix RationalMatrix::Divide(const RationalMatrix& other, const Progress& progress) const
{
    if (rows() != other.rows() || cols() != other.cols()) {
        throw std::invalid_argument("Division isn't allowed for matrixes with different sizes.");
    }
    const detail::Reporter reporter(progress);
    // The quotient is A B^-1, so the inverse is the right operand; computing it gets the first 0.6
    // of the progress range.
    const RationalMatrix inverse = other.Inverse(reporter.part(0.0, 0.6).progress());
    return Multiply(inverse, reporter.part(0.6, 1.0).progress());
}

} // namespace exact
