/*
 * Carries exact integer matrices to residues modulo primes and back. Rational rows are first
 * cleared of denominators, and bounds from the row and column norms tell how large a determinant
 * or a minor can get, hence how large the product of the primes must be. Each prime then gives a
 * matrix of residues, which CrtMatrix folds into its values one prime at a time. Its finish step
 * turns the values into signed integers, which are right once the modulus exceeds twice their
 * absolute value.
 */
#include "exact/detail/modular.h"

#include "exact/detail/parallel.h"

#include <flint/ulong_extras.h>

namespace exact::detail {

mp_limb_t Primes::next()
{
    // The primes ascend, so one Primes object does not repeat any; a repeated prime would have no
    // inverse in CrtMatrix::add.
    m_last = n_nextprime(m_last, 0);
    return m_last;
}

void clearRowDenominators(IntegerRows& target, const fmpq_mat_struct* a, const Reporter& reporter)
{
    Meter meter(reporter);
    Integer factor;
    for (slong i = 0; i < a->r; ++i) {
        const double fraction = static_cast<double>(i) / a->r;
        fmpz* scale = target.scales[i];
        fmpz_one(scale);
        for (slong j = 0; j < a->c; ++j) {
            // The scale must be complete before the second loop divides by the denominators. A row
            // 1/2, 1/3 gets the scale 6 and the numerators 3 and 2.
            fmpz_lcm(scale, scale, fmpq_denref(fmpq_mat_entry(a, i, j)));
        }
        for (slong j = 0; j < a->c; ++j) {
            const fmpq* x = fmpq_mat_entry(a, i, j);
            fmpz_divexact(factor, scale, fmpq_denref(x));
            fmpz_mul(target.numerators.at(i, j), fmpq_numref(x), factor);
            meter.add(gcdUnits(static_cast<double>(fmpz_size(fmpq_denref(x)))) +
                          productUnits(static_cast<double>(fmpz_size(fmpq_numref(x))),
                                       static_cast<double>(fmpz_size(scale))),
                      fraction);
        }
    }
}

// Multiplies the Euclidean norms of the rows or columns, each rounded up to an integer so that the
// product remains an upper bound: for the line (3, 1) the sum is 10, the root 3 with remainder 1,
// and the norm counts as 4. A zero line makes product 0 but leaves nonZeroProduct as it was.
void hadamardBound(HadamardBound& bound, const fmpz_mat_struct* a, bool byColumns)
{
    const slong lines = byColumns ? a->c : a->r;
    const slong length = byColumns ? a->r : a->c;
    Integer sum;
    Integer root;
    Integer remainder;
    fmpz_one(bound.product);
    fmpz_one(bound.nonZeroProduct);
    fmpz_zero(bound.smallest);
    for (slong i = 0; i < lines; ++i) {
        fmpz_zero(sum);
        for (slong j = 0; j < length; ++j) {
            const fmpz* x = byColumns ? fmpz_mat_entry(a, j, i) : fmpz_mat_entry(a, i, j);
            fmpz_addmul(sum, x, x);
        }
        fmpz_sqrtrem(root, remainder, sum);
        if (!fmpz_is_zero(remainder)) {
            fmpz_add_ui(root, root, 1);
        }
        fmpz_mul(bound.product, bound.product, root);
        if (!fmpz_is_zero(root)) {
            fmpz_mul(bound.nonZeroProduct, bound.nonZeroProduct, root);
        }
        if (i == 0 || fmpz_cmp(root, bound.smallest) < 0) {
            fmpz_set(bound.smallest, root);
        }
    }
}

void determinantBounds(fmpz_t determinant, fmpz_t minor, const fmpz_mat_struct* a)
{
    HadamardBound rows;
    HadamardBound cols;
    hadamardBound(rows, a, false);
    hadamardBound(cols, a, true);
    // Both bounds hold, so the smaller one is taken, and the minor's bound comes from the same
    // lines.
    const HadamardBound& best = fmpz_cmp(rows.product, cols.product) <= 0 ? rows : cols;
    fmpz_set(determinant, best.product);
    // Deleting a row and a column leaves the other rows no longer than they were, so a minor of
    // order n - 1 is at most the product of all norms but one, at most the product over the
    // rows that are not 0 divided by the smallest norm; a minor that keeps a zero row is 0.
    if (fmpz_is_zero(best.smallest)) {
        fmpz_set(minor, best.nonZeroProduct);
    } else {
        // The division is exact because smallest is one of the factors. Norms 4, 3 and 5 give 60
        // for the determinant and 20 for a minor; norms 0, 3 and 5 give 0 and 15.
        fmpz_divexact(minor, best.nonZeroProduct, best.smallest);
    }
}

void reduce(nmod_mat_struct* target, const fmpz_mat_struct* a, const Reporter& reporter)
{
    Meter meter(reporter);
    const mp_limb_t p = target->mod.n;
    for (slong i = 0; i < a->r; ++i) {
        const fmpz* row = a->rows[i];
        mp_limb_t* out = target->rows[i];
        double units = 0.0;
        for (slong j = 0; j < a->c; ++j) {
            const fmpz x = row[j];
            // An entry held in the word itself is reduced without a FLINT call. For -7 modulo 5
            // this gives (5 - 2) % 5 = 3; the outer remainder matters for -10, where 5 - 0 has to
            // become 0.
            if (!COEFF_IS_MPZ(x)) {
                out[j] = x >= 0 ? static_cast<mp_limb_t>(x) % p
                                : (p - static_cast<mp_limb_t>(-x) % p) % p;
                units += 1.0;
            } else {
                out[j] = fmpz_fdiv_ui(row + j, p);
                units += 1.0 + static_cast<double>(fmpz_size(row + j));
            }
        }
        meter.add(units, static_cast<double>(i) / a->r);
    }
}

// The first residues are stored as they are, with p as the modulus; later primes must not divide
// the modulus. With x = 3 modulo 5 and the residue 1 modulo 7, the inverse of 5 is 3, t = (1 - 3)
// * 3 = 1 modulo 7, and x becomes 3 + 5 * 1 = 8.
void CrtMatrix::add(const nmod_mat_struct* residues, const Reporter& reporter)
{
    const mp_limb_t p = residues->mod.n;
    const slong rows = m_values.rows();
    const slong cols = m_values.cols();
    if (m_first) {
        for (slong i = 0; i < rows; ++i) {
            for (slong j = 0; j < cols; ++j) {
                fmpz_set_ui(m_values.at(i, j), nmod_mat_entry(residues, i, j));
            }
        }
        fmpz_set_ui(m_modulus, p);
        m_first = false;
        reporter.report(1.0);
        return;
    }
    // x + M t with t = (r - x) / M mod p keeps x modulo M and makes it r modulo p; x stays in
    // [0, M p), made symmetric once at the end.
    const mp_limb_t inverse = n_invmod(fmpz_fdiv_ui(m_modulus, p), p);
    const double size = static_cast<double>(fmpz_size(m_modulus));
    Meter meter(reporter);
    nmod_t mod;
    nmod_init(&mod, p);
    const double rowUnits = static_cast<double>(cols) * (2.0 + 2.0 * size);
    forEachMetered(
        0, rows, rowUnits,
        [&](slong i) {
            for (slong j = 0; j < cols; ++j) {
                fmpz* x = m_values.at(i, j);
                const mp_limb_t current = fmpz_fdiv_ui(x, p);
                const mp_limb_t wanted = nmod_mat_entry(residues, i, j);
                const mp_limb_t t = nmod_mul(nmod_sub(wanted, current, mod), inverse, mod);
                if (t != 0) {
                    fmpz_addmul_ui(x, m_modulus, t);
                }
            }
            return rowUnits;
        },
        meter);
    // The modulus grows only after all rows are done, since the tasks read the old one.
    fmpz_mul_ui(m_modulus, m_modulus, p);
}

void CrtMatrix::finish(const Reporter& reporter)
{
    Integer half;
    fmpz_fdiv_q_2exp(half, m_modulus, 1);
    const slong rows = m_values.rows();
    const slong cols = m_values.cols();
    Meter meter(reporter);
    for (slong i = 0; i < rows; ++i) {
        for (slong j = 0; j < cols; ++j) {
            fmpz* x = m_values.at(i, j);
            // Values above half the modulus stand for negative ones: with modulus 35, half is 17,
            // so 8 stays and 33 becomes -2.
            if (fmpz_cmp(x, half) > 0) {
                fmpz_sub(x, x, m_modulus);
            }
        }
        meter.add(static_cast<double>(cols) * (1.0 + static_cast<double>(fmpz_size(m_modulus))),
                  static_cast<double>(i) / rows);
    }
}

} // namespace exact::detail
