#include "exact/detail/diagonal_elimination.h"
#include "exact/detail/fraction_free.h"
#include "exact/detail/memory.h"
#include "exact/detail/modular.h"
#include "exact/detail/modular_lu.h"
#include "exact/detail/parallel.h"
#include "exact/exact.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace exact {
namespace {

// The elimination of A = S^-1 B behind Triangular and LU: B's integers on primes, with the row
// exchanges refused for LU.
struct Eliminated
{
    Eliminated(const fmpq_mat_struct* a, bool lu, const detail::Reporter& reporter)
        : integer(a->r, a->r), e(a->r)
    {
        detail::clearRowDenominators(integer, a, reporter.part(0.0, 0.02));
        detail::requireMemory((lu ? 3.0 : 2.0) * detail::eliminationBytes(integer.numerators));
        detail::eliminationIntegers(e, integer.numerators, lu, lu, reporter.part(0.02, 1.0));
    }
    void fractions(RationalMatrix& upper, RationalMatrix* lower,
                   const detail::Reporter& reporter) const;

    detail::IntegerRows integer;
    detail::EliminationIntegers e;
};

// The fractions of the elimination of A from B's integers: row i of U is N(i, j) / (d_i
// s_origin(i)) for j >= i, d_i the last pivot N(k, k) before i (1 for none), as the elimination of
// A exchanges the same rows as that of B and row i of B's form is s_origin(i) times A's. With lower
// (no exchanges), L(p, k) = M(p, k) s_k / (N(k, k) s_p): B's multiplier M(p, k) / N(k, k) scaled
// back to A's rows. Each entry is reduced by its own gcd, rows on all workers.
void Eliminated::fractions(RationalMatrix& upper, RationalMatrix* lower,
                           const detail::Reporter& reporter) const
{
    const detail::IntegerVector& scales = integer.scales;
    const slong n = e.values.rows();
    if (n == 0) {
        return;
    }
    const slong passedOver = n;
    std::vector<slong> lastPivot(static_cast<std::size_t>(n), -1);
    for (slong i = 1; i < n; ++i) {
        lastPivot[i] = e.steps.pivotRows[i - 1] == passedOver ? lastPivot[i - 1] : i - 1;
    }
    // The divisors grow down the rows; the last pivot's size is that of most of them.
    const slong last = lastPivot[n - 1];
    const double divisorLimbs =
        last < 0 ? 1.0 : static_cast<double>(fmpz_size(e.values.at(last, last)));
    detail::Meter meter(reporter);
    detail::forEachMetered(
        0, n, static_cast<double>(n) * detail::gcdUnits(divisorLimbs),
        [&](slong i) {
            detail::Integer divisor;
            fmpz_set(divisor, scales[e.steps.origin[i]]);
            if (lastPivot[i] >= 0) {
                fmpz_mul(divisor, divisor, e.values.at(lastPivot[i], lastPivot[i]));
            }
            for (slong j = i; j < n; ++j) {
                fmpq_set_fmpz_frac(fmpq_mat_entry(upper.raw(), i, j), e.values.at(i, j), divisor);
            }
            double units = static_cast<double>(n - i) *
                           detail::gcdUnits(static_cast<double>(fmpz_size(divisor)));
            if (lower != nullptr) {
                fmpq_one(fmpq_mat_entry(lower->raw(), i, i));
                detail::Integer numerator;
                for (slong k = 0; k < i; ++k) {
                    if (e.steps.pivotRows[k] == passedOver) {
                        continue;
                    }
                    fmpz_mul(numerator, e.values.at(i, k), scales[k]);
                    fmpz_mul(divisor, e.values.at(k, k), scales[i]);
                    fmpq_set_fmpz_frac(fmpq_mat_entry(lower->raw(), i, k), numerator, divisor);
                }
                units += static_cast<double>(i) *
                         detail::gcdUnits(static_cast<double>(fmpz_size(divisor)));
            }
            return units;
        },
        meter);
}

} // namespace

RationalMatrix RationalMatrix::Triangular(const Progress& progress) const
{
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    const detail::Reporter reporter(progress);
    const Eliminated eliminated(m_value, false, reporter.part(0.0, 0.9));
    RationalMatrix result(rows(), rows());
    eliminated.fractions(result, nullptr, reporter.part(0.9, 1.0));
    return result;
}

// Doolittle without exchanges: A = L U with U the triangular form (no exchange allowed) and L
// its multipliers.
void RationalMatrix::DecomposeLU(RationalMatrix& L, RationalMatrix& U,
                                 const Progress& progress) const
{
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    if (!L.IsSquare() || L.rows() != rows()) {
        throw std::logic_error("Matrix L has the different size with the source matrix.");
    }
    if (!U.IsSquare() || U.rows() != rows()) {
        throw std::logic_error("Matrix U has the different size with the source matrix.");
    }
    const detail::Reporter reporter(progress);
    const Eliminated eliminated(m_value, true, reporter.part(0.0, 0.9));
    RationalMatrix lower(rows(), rows());
    RationalMatrix upper(rows(), rows());
    eliminated.fractions(upper, &lower, reporter.part(0.9, 1.0));
    reporter.report(1.0);
    L = std::move(lower);
    U = std::move(upper);
}

namespace {

// Fraction-free Gauss-Jordan: every pivot row in turn clears its column in all other rows, so
// at the end each pivot row holds the pivot minor times its row of the reduced form.
struct Reduced
{
    Reduced(slong rows, slong cols) : integer(rows, cols) {}
    detail::IntegerRows integer;
    detail::Integer pivot; // the last pivot: every pivot row's pivot entry
    std::vector<slong> pivotColumns;
};

// Whether the rank is min(rows, cols), shown modulo one prime: a rank modulo a prime is never
// above the rank, so full rank there is full rank. A non-square matrix is only tried where
// FLINT's rank modulo the prime is quick (it cannot be cancelled).
bool fullRankModuloPrime(const fmpz_mat_struct* m, const detail::Reporter& reporter)
{
    const slong rows = m->r;
    const slong cols = m->c;
    const mp_limb_t p = detail::Primes().next();
    if (rows == cols) {
        detail::ModularMatrix residues(rows, cols, p);
        detail::reduce(residues, m, reporter.part(0.0, 0.1));
        const detail::ModularLU lu(residues, reporter.part(0.1, 1.0));
        return !lu.singular();
    }
    constexpr double kQuickRank = 2.0e8;
    if (static_cast<double>(rows) * cols * std::min(rows, cols) > kQuickRank) {
        return false;
    }
    detail::ModularMatrix residues(rows, cols, p);
    detail::reduce(residues, m, reporter);
    return nmod_mat_rank(residues) == std::min(rows, cols);
}

void reduceRows(Reduced& r, const detail::Reporter& reporter)
{
    fmpz_mat_struct* m = r.integer.numerators;
    detail::requireMemory(2.0 * detail::eliminationBytes(m));
    const slong rows = m->r;
    const slong cols = m->c;
    fmpz_one(r.pivot);
    detail::Meter meter(reporter);
    const slong steps = std::min(rows, cols);
    slong row = 0;
    for (slong c = 0; c < cols && row < rows; ++c) {
        slong p = row;
        while (p < rows && fmpz_is_zero(fmpz_mat_entry(m, p, c))) {
            ++p;
        }
        if (p == rows) {
            continue;
        }
        fmpz_mat_swap_rows(m, nullptr, row, p);
        detail::forEachMetered(
            0, rows, detail::rowUnits(cols, fmpz_mat_entry(m, row, c)),
            [&](slong i) {
                return i == row ? 0.0 : detail::eliminateRow(m, i, row, c, 0, r.pivot);
            },
            meter, static_cast<double>(row) / steps, static_cast<double>(row + 1) / steps);
        fmpz_set(r.pivot, fmpz_mat_entry(m, row, c));
        r.pivotColumns.push_back(c);
        ++row;
    }
}

} // namespace

RationalMatrix RationalMatrix::ReducedRowEchelonForm(const Progress& progress) const
{
    const detail::Reporter reporter(progress);
    Reduced r(rows(), cols());
    detail::clearRowDenominators(r.integer, m_value, reporter.part(0.0, 0.02));
    if (IsSquare() && fullRankModuloPrime(r.integer.numerators, reporter.part(0.02, 0.1))) {
        return Identity(Rational(1));
    }
    reduceRows(r, reporter.part(0.1, 1.0));
    RationalMatrix result(rows(), cols());
    const fmpz_mat_struct* m = r.integer.numerators;
    for (slong i = 0; i < static_cast<slong>(r.pivotColumns.size()); ++i) {
        for (slong j = 0; j < cols(); ++j) {
            fmpq_set_fmpz_frac(fmpq_mat_entry(result.m_value, i, j), fmpz_mat_entry(m, i, j),
                               r.pivot);
        }
    }
    return result;
}

std::int32_t RationalMatrix::Rank(const Progress& progress) const
{
    const detail::Reporter reporter(progress);
    Reduced r(rows(), cols());
    detail::clearRowDenominators(r.integer, m_value, reporter.part(0.0, 0.02));
    if (fullRankModuloPrime(r.integer.numerators, reporter.part(0.02, 0.1))) {
        return std::min(rows(), cols());
    }
    reduceRows(r, reporter.part(0.1, 1.0));
    return static_cast<std::int32_t>(r.pivotColumns.size());
}

RationalMatrix RationalMatrix::NullSpace(const Progress& progress) const
{
    const detail::Reporter reporter(progress);
    Reduced r(rows(), cols());
    detail::clearRowDenominators(r.integer, m_value, reporter.part(0.0, 0.02));
    if (cols() <= rows() && fullRankModuloPrime(r.integer.numerators, reporter.part(0.02, 0.1))) {
        return RationalMatrix(cols(), 0);
    }
    reduceRows(r, reporter.part(0.1, 1.0));
    const slong rank = static_cast<slong>(r.pivotColumns.size());
    std::vector<char> isPivot(static_cast<std::size_t>(cols()), 0);
    for (const slong c : r.pivotColumns) {
        isPivot[c] = 1;
    }
    RationalMatrix basis(cols(), static_cast<std::int32_t>(cols() - rank));
    const fmpz_mat_struct* m = r.integer.numerators;
    detail::Integer negated;
    slong column = 0;
    for (slong f = 0; f < cols(); ++f) {
        if (isPivot[f]) {
            continue;
        }
        fmpq_one(fmpq_mat_entry(basis.m_value, f, column));
        for (slong i = 0; i < rank; ++i) {
            fmpz_neg(negated, fmpz_mat_entry(m, i, f));
            fmpq_set_fmpz_frac(fmpq_mat_entry(basis.m_value, r.pivotColumns[i], column), negated,
                               r.pivot);
        }
        ++column;
    }
    return basis;
}

} // namespace exact
