// The elimination behind Triangular and DecomposeLU, on word-size primes. Column by column the
// diagonal entry is the pivot; only where it is 0 is its row exchanged with the first lower row
// whose entry in the column is not 0, and a column without such a row is passed over.
//
// On an integer matrix B the elimination's rows are fractions of B's minors: row i of the form
// is N(i, .) / d_i, where N(i, j) is the minor of B on the rows of the earlier pivots and row i
// and on the columns of the earlier pivots and column j, and d_i the minor of the earlier pivots
// alone (a fraction-free elimination holds exactly these N). Those integers are found modulo
// enough primes to exceed a proven bound on them and put together by the Chinese remainder
// theorem, so the work stops for a Cancel between primes.
//
// A prime can divide an entry that the rational elimination pivots on; at the first step where
// its decisions differ it then takes a later row (or passes the column over). Of two primes'
// decisions the lexicographically smaller are therefore nearer the truth, and decisions shared
// by primes whose product exceeds every minor that could have made them differ are the true
// ones.
#pragma once

#include "exact/detail/flint_values.h"
#include "exact/detail/reporter.h"

#include <vector>

namespace exact::detail {

// The decisions of one elimination of an n x n matrix: entry k is the row exchanged into row k
// at step k (k itself for none), or n where column k had no pivot and was passed over.
using PivotRows = std::vector<slong>;

// The elimination of one matrix modulo its prime.
struct ModularElimination
{
    explicit ModularElimination(slong n)
        : pivotRows(static_cast<std::size_t>(n)), origin(static_cast<std::size_t>(n))
    {
    }
    PivotRows pivotRows;
    std::vector<slong> origin; // row i of the form is row origin[i] of the matrix
};

// The largest order eliminated in one call without reports, and the panel width of the
// elimination that reports (tests lower both to check the panels on small matrices).
inline constexpr slong kDiagonalDirectOrder = 600;
inline constexpr slong kDiagonalPanel = 128;

// a := b mod a's prime (both n x n), eliminated in place: afterwards a holds U on and above the
// diagonal and the multipliers of L below it (a column passed over keeps its 0s), its rows in
// the order of e.origin. Where tryFlint, FLINT's LU is tried first: it makes the same decisions
// wherever no column lacks a pivot (the common case) and is the fastest; where it finds such a
// column, or without tryFlint, the elimination runs panel by panel. Up to directOrder the work
// runs without reports, beyond it with reports between the pieces.
void eliminateModulo(nmod_mat_struct* a, const fmpz_mat_struct* b, ModularElimination& e,
                     bool tryFlint, const Reporter& reporter,
                     slong directOrder = kDiagonalDirectOrder, slong panel = kDiagonalPanel);

// The integers of the elimination of a square integer matrix b: values(i, j) = N(i, j) for
// j >= i and, with lower, values(p, k) = the minor a fraction-free elimination holds at (p, k)
// when step k starts, for k < p (L's multiplier times the pivot N(k, k); 0 below a column
// passed over). Entries not asked for are 0.
struct EliminationIntegers
{
    explicit EliminationIntegers(slong n) : values(n, n), steps(n) {}
    IntegerMatrix values;
    ModularElimination steps; // the proven decisions
};

// Fills out from b, on primes, or where b's entries are so long that far more primes than rows
// would be needed (a few rows of numbers of thousands of digits) by the fraction-free
// elimination itself, whose few products of long numbers then cost less than the residues of
// every entry modulo every prime. With exchangesRefused, throws std::logic_error "Unable to
// decompose this matrix without row exchanges." as soon as the elimination is proven to exchange
// rows. Throws Cancelled on a cancel.
void eliminationIntegers(EliminationIntegers& out, const fmpz_mat_struct* b, bool lower,
                         bool exchangesRefused, const Reporter& reporter);

// Above this many primes per row the fraction-free elimination is the faster one.
inline constexpr double kPrimesPerRowOnPrimes = 64.0;

// The fraction-free elimination filling out the same way, in out.values itself (b copied into
// it first); the same refusal.
void fractionFreeIntegers(EliminationIntegers& out, const fmpz_mat_struct* b, bool lower,
                          bool exchangesRefused, const Reporter& reporter);

} // namespace exact::detail
