// Exact solution of an integer system by p-adic lifting (Dixon's method) from the system's
// factorisation modulo one prime, and the search for that prime, which also proves a matrix
// singular.
#pragma once

#include "exact/detail/flint_values.h"
#include "exact/detail/modular_lu.h"
#include "exact/detail/reporter.h"

#include <memory>

namespace exact::detail {

// The first prime modulo which the square integer matrix a is invertible, with a's
// factorisation there; none when det a is 0 modulo primes whose product exceeds
// determinantBound (>= |det a|), which proves det a = 0.
class InvertiblePrime
{
public:
    InvertiblePrime(const fmpz_mat_struct* a, const fmpz_t determinantBound,
                    const Reporter& reporter);

    bool found() const { return m_lu != nullptr; }
    mp_limb_t prime() const { return m_prime; }
    const ModularLU& lu() const { return *m_lu; }

private:
    mp_limb_t m_prime = 0;
    std::unique_ptr<ModularMatrix> m_factors;
    std::unique_ptr<ModularLU> m_lu;
};

// x := a^-1 b exactly (x is n x m for b n x m), where every entry of a^-1 b is a fraction with
// numerator within +-numeratorBound and denominator at most denominatorBound. The
// approximations of x modulo p^k grow by one power of the prime per step (a solve with the
// factorisation and a product by a), with a report after each, until p^k exceeds twice the
// product of the bounds; then each entry is the unique fraction within the bounds.
void dixonSolve(fmpq_mat_struct* x, const fmpz_mat_struct* a, const fmpz_mat_struct* b,
                const InvertiblePrime& start, const fmpz_t numeratorBound,
                const fmpz_t denominatorBound, const Reporter& reporter);

} // namespace exact::detail
