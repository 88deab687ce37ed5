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

// The forward elimination behind Triangular and DecomposeLU on integer rows (row i of the
// rational matrix is row i of m divided by scales[i]). After it, row i of the form is row i of
// m divided by divisors[i] (the pivot before its step) and by the scale of the row it came
// from, origin[i].
struct Forward
{
    explicit Forward(slong n) : integer(n, n), divisors(n), origin(static_cast<std::size_t>(n)) {}
    detail::IntegerRows integer;
    detail::IntegerVector divisors;
    std::vector<slong> origin;
};

} // namespace

RationalMatrix RationalMatrix::Triangular(const Progress& progress) const
{
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    const slong n = rows();
    const detail::Reporter reporter(progress);
    Forward f(n);
    detail::clearRowDenominators(f.integer, m_value, reporter.part(0.0, 0.02));
    fmpz_mat_struct* m = f.integer.numerators;
    detail::requireMemory(2.0 * detail::eliminationBytes(m));
    for (slong i = 0; i < n; ++i) {
        f.origin[i] = i;
    }
    detail::Integer previous;
    fmpz_one(previous);
    const detail::Reporter work = reporter.part(0.02, 0.95);
    detail::Meter meter(work);
    for (slong k = 0; k < n; ++k) {
        fmpz_set(f.divisors[k], previous);
        if (k == n - 1) {
            break;
        }
        if (fmpz_is_zero(fmpz_mat_entry(m, k, k))) {
            slong r = k + 1;
            while (r < n && fmpz_is_zero(fmpz_mat_entry(m, r, k))) {
                ++r;
            }
            if (r == n) {
                continue; // no pivot in this column: passed over
            }
            fmpz_mat_swap_rows(m, nullptr, k, r);
            std::swap(f.origin[k], f.origin[r]);
        }
        // A row whose factor is 0 is scaled by pivot / previous all the same, as the next
        // step divides every row below by this pivot.
        detail::forEachMetered(
            k + 1, n, detail::rowUnits(n - k, fmpz_mat_entry(m, k, k)),
            [&](slong p) { return detail::eliminateRow(m, p, k, k, k + 1, previous); }, meter,
            detail::eliminationProgress(k, n), detail::eliminationProgress(k + 1, n));
        fmpz_set(previous, fmpz_mat_entry(m, k, k));
    }
    RationalMatrix result(rows(), rows());
    detail::Meter last(reporter.part(0.95, 1.0));
    detail::forEachMetered(
        0, n, static_cast<double>(n) * detail::gcdUnits(static_cast<double>(fmpz_size(previous))),
        [&](slong i) {
            detail::Integer divisor;
            fmpz_mul(divisor, f.divisors[i], f.integer.scales[f.origin[i]]);
            for (slong j = i; j < n; ++j) {
                fmpq_set_fmpz_frac(fmpq_mat_entry(result.m_value, i, j), fmpz_mat_entry(m, i, j),
                                   divisor);
            }
            return static_cast<double>(n - i) *
                   detail::gcdUnits(static_cast<double>(fmpz_size(divisor)));
        },
        last);
    return result;
}

// Doolittle without exchanges on the integer rows B = S A: B = L' U' gives A = (S^-1 L' S)
// (S^-1 U'), so L(p, k) = L'(p, k) s_k / s_p and U = S^-1 U'. The multiplier of row p at step k
// is m(p, k) / m(k, k) in the fraction-free form, as both carry the same divisor.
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
    const slong n = rows();
    const detail::Reporter reporter(progress);
    Forward f(n);
    detail::clearRowDenominators(f.integer, m_value, reporter.part(0.0, 0.02));
    fmpz_mat_struct* m = f.integer.numerators;
    detail::requireMemory(3.0 * detail::eliminationBytes(m));
    RationalMatrix lower(rows(), rows());
    detail::Integer previous;
    fmpz_one(previous);
    const detail::Reporter work = reporter.part(0.02, 0.95);
    detail::Meter meter(work);
    for (slong k = 0; k < n; ++k) {
        fmpz_set(f.divisors[k], previous);
        fmpq_one(fmpq_mat_entry(lower.m_value, k, k));
        if (k == n - 1) {
            break;
        }
        const fmpz* pivot = fmpz_mat_entry(m, k, k);
        if (fmpz_is_zero(pivot)) {
            for (slong p = k + 1; p < n; ++p) {
                if (!fmpz_is_zero(fmpz_mat_entry(m, p, k))) {
                    throw std::logic_error(
                        "Unable to decompose this matrix without row exchanges.");
                }
            }
            continue;
        }
        detail::forEachMetered(
            k + 1, n, detail::rowUnits(n - k, pivot),
            [&](slong p) {
                detail::Integer numerator;
                detail::Integer denominator;
                fmpz_mul(numerator, fmpz_mat_entry(m, p, k), f.integer.scales[k]);
                fmpz_mul(denominator, pivot, f.integer.scales[p]);
                fmpq_set_fmpz_frac(fmpq_mat_entry(lower.m_value, p, k), numerator, denominator);
                return detail::gcdUnits(static_cast<double>(fmpz_size(denominator))) +
                       detail::eliminateRow(m, p, k, k, k + 1, previous);
            },
            meter, detail::eliminationProgress(k, n), detail::eliminationProgress(k + 1, n));
        fmpz_set(previous, pivot);
    }
    RationalMatrix upper(rows(), rows());
    detail::Meter last(reporter.part(0.95, 1.0));
    detail::forEachMetered(
        0, n, static_cast<double>(n) * detail::gcdUnits(static_cast<double>(fmpz_size(previous))),
        [&](slong i) {
            detail::Integer divisor;
            fmpz_mul(divisor, f.divisors[i], f.integer.scales[i]);
            for (slong j = i; j < n; ++j) {
                fmpq_set_fmpz_frac(fmpq_mat_entry(upper.m_value, i, j), fmpz_mat_entry(m, i, j),
                                   divisor);
            }
            return static_cast<double>(n - i) *
                   detail::gcdUnits(static_cast<double>(fmpz_size(divisor)));
        },
        last);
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
