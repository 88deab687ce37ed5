// The pieces of the multimodular algorithms: primes, integer forms of rational matrices,
// Hadamard bounds, reduction modulo a prime and the Chinese remainder theorem, each cut into
// parts between which a Cancel is taken.
#pragma once

#include "exact/detail/flint_values.h"
#include "exact/detail/reporter.h"

#include <cstdint>

namespace exact::detail {

// Word-size primes just above 2^59, the size FLINT's modular matrix kernels are fastest at;
// each makes a product of primes at least kPrimeBits bits longer.
inline constexpr double kPrimeBits = NMOD_MAT_OPTIMAL_MODULUS_BITS;
class Primes
{
public:
    mp_limb_t next();

private:
    mp_limb_t m_last = UWORD(1) << NMOD_MAT_OPTIMAL_MODULUS_BITS;
};

// A rational matrix as integers: row i of the matrix is row i of numerators divided by
// scales[i] (the least common multiple of the row's denominators).
struct IntegerRows
{
    IntegerRows(slong rows, slong cols) : numerators(rows, cols), scales(rows) {}
    IntegerMatrix numerators;
    IntegerVector scales;
};
void clearRowDenominators(IntegerRows& target, const fmpq_mat_struct* a, const Reporter& reporter);

// Hadamard's bound: the product over the rows (or the columns) of the integer ceiling of their
// Euclidean norms, so |det a| <= bound. Also the smallest of those ceilings (0 for a matrix
// with a zero row or column).
struct HadamardBound
{
    Integer product;
    Integer smallest;
    Integer nonZeroProduct; // the product of the ceilings that are not 0
};
void hadamardBound(HadamardBound& bound, const fmpz_mat_struct* a, bool byColumns);
// The smaller of the two Hadamard bounds of a square a, and a bound on every minor of order
// n - 1 (so on every entry of the adjugate): the product divided by the smallest factor.
void determinantBounds(fmpz_t determinant, fmpz_t minor, const fmpz_mat_struct* a);

// target := a mod target's prime, in parts of rows with a report between them.
void reduce(nmod_mat_struct* target, const fmpz_mat_struct* a, const Reporter& reporter);

// Collects the residues of an integer matrix modulo distinct primes; value() is the matrix
// with entries in (-M/2, M/2] for the product M of the primes so far.
class CrtMatrix
{
public:
    CrtMatrix(slong rows, slong cols) : m_values(rows, cols) { fmpz_one(m_modulus); }

    // Adds the residues modulo residues' prime.
    void add(const nmod_mat_struct* residues, const Reporter& reporter);
    // Makes the entries symmetric: call once, after the last add.
    void finish(const Reporter& reporter);
    const fmpz* modulus() const { return m_modulus; }
    IntegerMatrix& values() { return m_values; }

private:
    IntegerMatrix m_values;
    Integer m_modulus;
    bool m_first = true;
};

} // namespace exact::detail
