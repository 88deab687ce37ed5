// LU factorisation of a square matrix modulo a word-size prime, with row exchanges, cut into
// pieces with a report between them, and what it serves: the determinant, solving and the
// inverse modulo the prime.
//
// Up to kDirectOrder FLINT's own nmod_mat_lu runs in one call (a few tens of milliseconds);
// larger matrices are factored in panels of kPanel columns, each followed by the update of the
// rest in tiles of bounded work, so that a Cancel is taken every few milliseconds at any size.
#pragma once

#include "exact/detail/flint_values.h"
#include "exact/detail/reporter.h"

#include <vector>

namespace exact::detail {

class ModularLU
{
public:
    static constexpr slong kDirectOrder = 600;
    static constexpr slong kPanel = 128;

    // Factors a (n x n, reduced modulo its prime) in place: P a = L U with L unit lower
    // triangular below the diagonal and U on and above it. Stops early where a column has no
    // pivot: singular() then tells the matrix is singular modulo the prime. directOrder is the
    // largest order factored in one call (tests lower it to check the panels).
    ModularLU(nmod_mat_struct* a, const Reporter& reporter, slong directOrder = kDirectOrder);

    bool singular() const { return m_singular; }
    // Row i of the factored matrix is row permutation()[i] of a; only when not singular.
    const std::vector<slong>& permutation() const { return m_permutation; }
    // det a modulo the prime (0 when singular).
    mp_limb_t determinant() const;
    // x := a^-1 b for b with a's row count (x may be b); only when not singular. The columns
    // are solved in strips of bounded work.
    void solve(nmod_mat_struct* x, const nmod_mat_struct* b, const Reporter& reporter) const;
    // inverse := a^-1, n x n; only when not singular.
    void inverse(nmod_mat_struct* inverse, const Reporter& reporter) const;

private:
    void factorDirect();
    void factorInPanels(const Reporter& reporter);
    void solveStrip(nmod_mat_struct* strip) const;

    nmod_mat_struct* m_a;
    slong m_n;
    std::vector<slong> m_permutation; // row i of P a is row m_permutation[i] of a
    bool m_singular = false;
};

// After the panel of columns [k, k + b) of a (n x n) is factored in place (its multipliers
// below the diagonal, its row exchanges made on whole rows), the rest right of it: U's block
// row L11^-1 A12, then the trailing matrix A22 - L21 U12, in tiles of bounded work, each adding
// its units to done and reporting done / total. A column of L11 and L21 that is all 0 is a
// step that eliminated nothing. With parallel, the strips and tiles run on the workers (the
// result is the same); without, on the calling thread alone (for a caller that is a worker).
void updateRightOfPanel(nmod_mat_struct* a, slong k, slong b, double& done, double total,
                        const Reporter& reporter, bool parallel = true);

} // namespace exact::detail
