#include "exact/detail/integer_determinant.h"

#include "exact/detail/modular.h"
#include "exact/detail/modular_lu.h"

#include <algorithm>
#include <cmath>

namespace exact::detail {

// det a modulo one prime after the other, put together by the Chinese remainder theorem until
// the product of the primes exceeds twice Hadamard's bound: the symmetric residue is then det a
// itself. A Cancel is taken between the primes and inside each factorisation.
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
    fmpz_mul_2exp(bound, bound, 1);
    // Each prime adds at least kPrimeBits bits to the modulus.
    const double primeCount = std::ceil(static_cast<double>(fmpz_bits(bound)) / kPrimeBits);
    double used = 0.0;
    Integer modulus;
    fmpz_one(modulus);
    fmpz_zero(det);
    Primes primes;
    while (fmpz_cmp(modulus, bound) <= 0) {
        const mp_limb_t p = primes.next();
        const Reporter step = reporter.part(std::min(1.0, used / primeCount),
                                            std::min(1.0, (used + 1.0) / primeCount));
        used += 1.0;
        ModularMatrix residues(n, n, p);
        reduce(residues, a, step.part(0.0, 0.1));
        const ModularLU lu(residues, step.part(0.1, 1.0));
        fmpz_CRT_ui(det, det, modulus, lu.determinant(), p, 1);
        fmpz_mul_ui(modulus, modulus, p);
    }
    reporter.report(1.0);
}

} // namespace exact::detail
