#include "exact/detail/adjugate_solve.h"

#include "exact/detail/modular.h"
#include "exact/detail/modular_lu.h"
#include "exact/detail/parallel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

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
    // Up to the direct factorisation's order, one prime per worker at a time, as many as take
    // a fraction of a second together even where the workers get no CPU of their own; beyond
    // it one prime after the other, each reporting inside.
    const double perPrime = static_cast<double>(n) * n * (n + cols);
    const slong batch =
        n <= ModularLU::kDirectOrder
            ? std::clamp<slong>(static_cast<slong>(kBatchUnits / perPrime), 1, workers())
            : 1;
    Primes primes;
    while (fmpz_cmp(crt.modulus(), needed) <= 0) {
        const double left = std::ceil(
            static_cast<double>(fmpz_bits(needed) - fmpz_bits(crt.modulus())) / kPrimeBits);
        const slong count = std::clamp<slong>(static_cast<slong>(left), 1, batch);
        std::vector<mp_limb_t> chosen;
        while (static_cast<slong>(chosen.size()) < count) {
            const mp_limb_t p = primes.next();
            if (fmpz_fdiv_ui(det, p) != 0) {
                chosen.push_back(p);
            }
        }
        const Reporter step = reporter.part(std::min(1.0, used / primeCount),
                                            std::min(1.0, (used + count) / primeCount));
        used += static_cast<double>(count);
        std::vector<std::unique_ptr<ModularMatrix>> solutions(chosen.size());
        const auto solveModulo = [&](slong i, const Reporter& inside) {
            const mp_limb_t p = chosen[static_cast<std::size_t>(i)];
            ModularMatrix residues(n, n, p);
            reduce(residues, a, inside.part(0.0, 0.05));
            const ModularLU lu(residues, inside.part(0.05, 0.35));
            if (lu.singular()) {
                return; // p divides det a after all: impossible, and harmless
            }
            auto x = std::make_unique<ModularMatrix>(n, cols, p);
            if (b != nullptr) {
                reduce(*x, b, inside.part(0.35, 0.4));
                lu.solve(*x, *x, inside.part(0.4, 0.8));
            } else {
                lu.inverse(*x, inside.part(0.35, 0.8));
            }
            nmod_mat_scalar_mul(*x, *x, fmpz_fdiv_ui(det, p));
            solutions[static_cast<std::size_t>(i)] = std::move(x);
        };
        forEachReporting(count, perPrime * static_cast<double>(count), step.part(0.0, 0.8),
                         solveModulo);
        for (std::size_t i = 0; i < solutions.size(); ++i) {
            if (solutions[i]) {
                const double from = 0.8 + 0.2 * static_cast<double>(i) / solutions.size();
                crt.add(*solutions[i], step.part(from, from + 0.2 / solutions.size()));
            }
        }
    }
    crt.finish(reporter.part(1.0, 1.0));
    fmpz_mat_swap(y, crt.values());
}

} // namespace exact::detail
