#include "exact/detail/adjugate_solve.h"

#include "exact/detail/modular.h"
#include "exact/detail/modular_lu.h"

#include <algorithm>
#include <cmath>

namespace exact::detail {

// Modulo a prime that does not divide det a, y = (det a mod p) a^-1 b; the residues of enough
// primes (their product beyond twice the bound) give y itself as the symmetric residue. A prime
// dividing det a leaves a singular and is passed over.
void adjugateSolve(IntegerMatrix& y, const fmpz_mat_struct* a, const fmpz_mat_struct* b,
                   const fmpz_t det, const fmpz_t bound, const Reporter& reporter)
{
    const slong n = a->r;
    const slong cols = b != nullptr ? b->c : n;
    CrtMatrix crt(n, cols);
    Integer needed;
    fmpz_mul_2exp(needed, bound, 1);
    // Each prime adds at least kPrimeBits bits to the modulus.
    const double primeCount = std::ceil(static_cast<double>(fmpz_bits(needed)) / kPrimeBits);
    double used = 0.0;
    Primes primes;
    while (fmpz_cmp(crt.modulus(), needed) <= 0) {
        const mp_limb_t p = primes.next();
        const mp_limb_t detModP = fmpz_fdiv_ui(det, p);
        if (detModP == 0) {
            continue;
        }
        const Reporter step = reporter.part(std::min(1.0, used / primeCount),
                                            std::min(1.0, (used + 1.0) / primeCount));
        used += 1.0;
        ModularMatrix residues(n, n, p);
        reduce(residues, a, step.part(0.0, 0.05));
        const ModularLU lu(residues, step.part(0.05, 0.35));
        if (lu.singular()) {
            continue;
        }
        ModularMatrix x(n, cols, p);
        if (b != nullptr) {
            reduce(x, b, step.part(0.35, 0.4));
            lu.solve(x, x, step.part(0.4, 0.8));
        } else {
            lu.inverse(x, step.part(0.35, 0.8));
        }
        nmod_mat_scalar_mul(x, x, detModP);
        crt.add(x, step.part(0.8, 1.0));
    }
    crt.finish(reporter.part(1.0, 1.0));
    fmpz_mat_swap(y, crt.values());
}

} // namespace exact::detail
