#include "exact/detail/dixon.h"

#include "exact/detail/modular.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace exact::detail {

InvertiblePrime::InvertiblePrime(const fmpz_mat_struct* a, const fmpz_t determinantBound,
                                 const Reporter& reporter)
{
    const slong n = a->r;
    Integer tested;
    fmpz_one(tested);
    Primes primes;
    // Almost always the first prime serves; each further one is a singular factorisation.
    const double primeCount =
        std::ceil(static_cast<double>(fmpz_bits(determinantBound) + 1) / kPrimeBits);
    double used = 0.0;
    while (fmpz_cmp(tested, determinantBound) <= 0) {
        const mp_limb_t p = primes.next();
        const Reporter step = reporter.part(std::min(1.0, used / primeCount),
                                            std::min(1.0, (used + 1.0) / primeCount));
        used += 1.0;
        auto factors = std::make_unique<ModularMatrix>(n, n, p);
        reduce(*factors, a, step.part(0.0, 0.1));
        auto lu = std::make_unique<ModularLU>(*factors, step.part(0.1, 1.0));
        if (!lu->singular()) {
            m_prime = p;
            m_factors = std::move(factors);
            m_lu = std::move(lu);
            reporter.report(1.0);
            return;
        }
        fmpz_mul_ui(tested, tested, p);
    }
    reporter.report(1.0);
}

void dixonSolve(fmpq_mat_struct* x, const fmpz_mat_struct* a, const fmpz_mat_struct* b,
                const InvertiblePrime& start, const fmpz_t numeratorBound,
                const fmpz_t denominatorBound, const Reporter& reporter)
{
    const slong n = a->r;
    const slong m = b->c;
    const mp_limb_t p = start.prime();
    Integer needed;
    fmpz_mul(needed, numeratorBound, denominatorBound);
    fmpz_mul_2exp(needed, needed, 1);
    const double steps = std::ceil(static_cast<double>(fmpz_bits(needed) + 1) / kPrimeBits);

    // Invariant: a (sum of y_i p^i, i < k) + p^k d = b; y solves a y = d modulo p.
    IntegerMatrix d(n, m);
    fmpz_mat_set(d, b);
    IntegerMatrix approximation(n, m);
    IntegerMatrix y(n, m);
    IntegerMatrix product(n, m);
    ModularMatrix residues(n, m, p);
    Integer power;
    fmpz_one(power);
    const Reporter lifting = reporter.part(0.0, 0.85);
    double done = 0.0;
    for (;;) {
        // The step's own reports stay at the fraction reached.
        const Reporter here =
            lifting.part(std::min(1.0, done / steps), std::min(1.0, done / steps));
        reduce(residues, d, here);
        start.lu().solve(residues, residues, here);
        fmpz_mat_scalar_addmul_nmod_mat_fmpz(approximation, residues, power);
        fmpz_mul_ui(power, power, p);
        done += 1.0;
        lifting.report(std::min(1.0, done / steps));
        if (fmpz_cmp(power, needed) > 0) {
            break;
        }
        fmpz_mat_set_nmod_mat_unsigned(y, residues);
        fmpz_mat_mul(product, a, y);
        fmpz_mat_sub(d, d, product);
        fmpz_mat_scalar_divexact_ui(d, d, p);
    }

    // Each column's entries share the denominator of the column: scaled by the denominators
    // found so far, the later entries reconstruct from smaller numbers. With den the product
    // so far (a divisor of the column's denominator), den x(i) has a numerator within den N
    // and a denominator within D / den, and (den N)(D / den) = N D still fits the modulus.
    const Reporter last = reporter.part(0.85, 1.0);
    Meter meter(last);
    const double units = 4.0 * gcdUnits(static_cast<double>(fmpz_size(power)));
    Integer den;
    Integer scaled;
    Integer numerator;
    Integer denominator;
    Integer numeratorLimit;
    Integer denominatorLimit;
    for (slong j = 0; j < m; ++j) {
        fmpz_one(den);
        for (slong i = 0; i < n; ++i) {
            fmpz_mul(scaled, fmpz_mat_entry(approximation, i, j), den);
            fmpz_mod(scaled, scaled, power);
            fmpz_mul(numeratorLimit, numeratorBound, den);
            fmpz_fdiv_q(denominatorLimit, denominatorBound, den);
            if (!_fmpq_reconstruct_fmpz_2(numerator, denominator, scaled, power, numeratorLimit,
                                          denominatorLimit)) {
                // Cannot happen with bounds that hold; a broken bound must not give a wrong
                // value.
                throw std::logic_error("Rational reconstruction failed: a bound does not hold.");
            }
            fmpz_mul(den, den, denominator);
            fmpq_set_fmpz_frac(fmpq_mat_entry(x, i, j), numerator, den);
            meter.add(units, (static_cast<double>(j) * n + i) / (static_cast<double>(n) * m));
        }
    }
    last.report(1.0);
}

} // namespace exact::detail
