#include "exact/detail/integer_determinant.h"

#include "exact/detail/dixon.h"
#include "exact/detail/modular.h"
#include "exact/detail/modular_lu.h"

#include <algorithm>
#include <cmath>
#include <flint/ulong_extras.h>

namespace exact::detail {

// Modulo primes alone, det a needs primes whose product exceeds twice Hadamard's bound, each
// a factorisation. A large divisor of det a is cheaper to have: the solution of a x = b for a
// small b has denominators that divide det a, and their least common multiple is nearly all of
// it for most matrices. It comes from p-adic lifting on the factorisation modulo the first
// prime (which also proves a singular when there is none), so that only the small cofactor
// det a / divisor is left to the primes. Every step takes a Cancel: between the primes, in
// each factorisation, in each lifting step.
void integerDeterminant(fmpz_t det, const fmpz_mat_struct* a, const Reporter& reporter)
{
    const slong n = a->r;
    if (n == 0) {
        fmpz_one(det);
        return;
    }
    if (n <= 3) {
        fmpz_mat_det(det, a);
        return;
    }
    Integer bound;
    Integer minor;
    determinantBounds(bound, minor, a);
    if (fmpz_is_zero(bound)) {
        fmpz_zero(det);
        return;
    }
    const InvertiblePrime start(a, bound, reporter.part(0.0, 0.15));
    if (!start.found()) {
        fmpz_zero(det);
        return;
    }

    // The divisor: the denominators of a x = b for b of alternating signs (|b|_1 = n).
    IntegerMatrix b(n, 1);
    for (slong i = 0; i < n; ++i) {
        fmpz_set_si(b.at(i, 0), i % 2 == 0 ? 1 : -1);
    }
    Integer numeratorBound;
    fmpz_mul_ui(numeratorBound, minor, static_cast<ulong>(n));
    fmpq_mat_t x;
    fmpq_mat_init(x, n, 1);
    Integer divisor;
    fmpz_one(divisor);
    try {
        dixonSolve(x, a, b, start, numeratorBound, bound, reporter.part(0.15, 0.75));
    } catch (...) {
        fmpq_mat_clear(x);
        throw;
    }
    for (slong i = 0; i < n; ++i) {
        fmpz_lcm(divisor, divisor, fmpq_denref(fmpq_mat_entry(x, i, 0)));
    }
    fmpq_mat_clear(x);

    // The cofactor det a / divisor, within +-bound / divisor, modulo primes not dividing the
    // divisor; the first prime's residue is known already.
    Integer needed;
    fmpz_mul_2exp(needed, bound, 1);
    fmpz_fdiv_q(needed, needed, divisor);
    const mp_limb_t p0 = start.prime();
    Integer cofactor;
    fmpz_set_ui(cofactor,
                n_mulmod2_preinv(start.lu().determinant(), n_invmod(fmpz_fdiv_ui(divisor, p0), p0),
                                 p0, n_preinvert_limb(p0)));
    Integer modulus;
    fmpz_set_ui(modulus, p0);
    if (fmpz_cmp(modulus, needed) > 0 && fmpz_cmp_ui(cofactor, p0 / 2) > 0) {
        fmpz_sub_ui(cofactor, cofactor, p0);
    }
    const double primeCount =
        std::max(1.0, std::ceil(static_cast<double>(fmpz_bits(needed) + 1) / kPrimeBits));
    double used = 0.0;
    const Reporter rest = reporter.part(0.75, 1.0);
    Primes primes;
    while (fmpz_cmp(modulus, needed) <= 0) {
        const mp_limb_t p = primes.next();
        const mp_limb_t divisorModP = fmpz_fdiv_ui(divisor, p);
        if (p == p0 || divisorModP == 0) {
            continue;
        }
        const Reporter step =
            rest.part(std::min(1.0, used / primeCount), std::min(1.0, (used + 1.0) / primeCount));
        used += 1.0;
        ModularMatrix residues(n, n, p);
        reduce(residues, a, step.part(0.0, 0.1));
        const ModularLU lu(residues, step.part(0.1, 1.0));
        const mp_limb_t r =
            n_mulmod2_preinv(lu.determinant(), n_invmod(divisorModP, p), p, n_preinvert_limb(p));
        fmpz_CRT_ui(cofactor, cofactor, modulus, r, p, 1);
        fmpz_mul_ui(modulus, modulus, p);
    }
    fmpz_mul(det, cofactor, divisor);
    reporter.report(1.0);
}

} // namespace exact::detail
