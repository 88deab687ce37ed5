// The factorisation modulo a prime in panels, against FLINT's own kernels in one call.
#include "exact/detail/flint_values.h"
#include "exact/detail/modular_lu.h"

#include <flint/ulong_extras.h>
#include <gtest/gtest.h>

namespace exact::detail {
namespace {

struct Shape
{
    slong n;
    int zeros; // the order of a block of zeros at the top left, forcing row exchanges
};

// The block is clipped to the matrix, so a count of zeros above its size does no harm. With order
// 5 and one zero only the corner is cleared, which already forces the first pivot to come from
// another row.
void fill(nmod_mat_struct* a, flint_rand_t state, int zeros)
{
    nmod_mat_randfull(a, state);
    for (slong i = 0; i < a->r && i < zeros; ++i) {
        for (slong j = 0; j < zeros && j < a->c; ++j) {
            nmod_mat_entry(a, i, j) = 0;
        }
    }
}

TEST(ModularLU, PanelsGiveFlintsDeterminantSolutionAndInverse)
{
    flint_rand_t state;
    flint_randinit(state);
    // The smallest prime above the power of two at FLINT's optimal modulus size. The final 0
    // accepts a probable prime without a proof.
    const mp_limb_t p = n_nextprime(UWORD(1) << NMOD_MAT_OPTIMAL_MODULUS_BITS, 0);
    const Progress none;
    const Reporter reporter(none);
    for (const Shape shape :
         {Shape{1, 0}, Shape{5, 1}, Shape{130, 0}, Shape{300, 0}, Shape{300, 140}, Shape{257, 2}}) {
        SCOPED_TRACE(shape.n);
        const slong n = shape.n;
        ModularMatrix a(n, n, p);
        fill(a, state, shape.zeros);
        const mp_limb_t expected = nmod_mat_det(a);
        ModularMatrix expectedInverse(n, n, p);
        // An inverse exists exactly when the determinant is not 0 modulo p, so FLINT's two answers
        // are also held against each other before they serve as the reference.
        ASSERT_EQ(nmod_mat_inv(expectedInverse, a), expected != 0);
        ModularMatrix b(n, 3, p);
        nmod_mat_randfull(b, state);
        ModularMatrix expectedSolution(n, 3, p);
        nmod_mat_solve(expectedSolution, a, b);

        // The factorisation is handed a copy, so the matrix FLINT's reference results came from is
        // not the one it works on.
        ModularMatrix work(n, n, p);
        nmod_mat_set(work, a);
        const ModularLU lu(work, reporter, 0);
        // A singular factorisation ends the test here, before the inverse and the solution are
        // asked of it.
        ASSERT_FALSE(lu.singular());
        EXPECT_EQ(lu.determinant(), expected);
        ModularMatrix inverse(n, n, p);
        lu.inverse(inverse, reporter);
        EXPECT_TRUE(nmod_mat_equal(inverse, expectedInverse));
        ModularMatrix solution(n, 3, p);
        lu.solve(solution, b, reporter);
        EXPECT_TRUE(nmod_mat_equal(solution, expectedSolution));
    }
    flint_randclear(state);
}

TEST(ModularLU, FindsASingularMatrixInAnyPanel)
{
    flint_rand_t state;
    flint_randinit(state);
    const mp_limb_t p = n_nextprime(UWORD(1) << NMOD_MAT_OPTIMAL_MODULUS_BITS, 0);
    const Progress none;
    const Reporter reporter(none);
    // Column 0 comes back at the second, a middle and the last column. The columns before the copy
    // are in general independent, so going left to right the missing pivot shows up only at the
    // copy; for 299 that is the very last step.
    for (const slong copied : {slong(1), slong(200), slong(299)}) {
        SCOPED_TRACE(copied);
        const slong n = 300;
        ModularMatrix a(n, n, p);
        nmod_mat_randfull(a, state);
        // Column `copied` repeats column 0: rank n - 1.
        for (slong i = 0; i < n; ++i) {
            nmod_mat_entry(a.get(), i, copied) = nmod_mat_entry(a.get(), i, 0);
        }
        // Both settings must reach the same verdict, and each gets a fresh copy of the same
        // matrix.
        for (const slong direct : {slong(0), ModularLU::kDirectOrder}) {
            ModularMatrix work(n, n, p);
            nmod_mat_set(work, a);
            const ModularLU lu(work, reporter, direct);
            EXPECT_TRUE(lu.singular());
            EXPECT_EQ(lu.determinant(), 0U);
        }
    }
    flint_randclear(state);
}

} // namespace
} // namespace exact::detail
