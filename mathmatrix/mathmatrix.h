// mathmatrix/: the value library, this its chief header. Beside it the other public headers
// (errors.h, progress.h, parallel.h: work on the library's workers, random.h); elimination/
// holds the eliminations, one file pair per algorithm; detail/ the library's internals, which
// nothing above the library includes.
//
// The value library: matrices and single numbers of the calculator and every operation on them.
//
// Every operation that yields a value returns a new object owned by the caller
// (std::unique_ptr). Refusals are standard exceptions whose what() text is shown to the user:
//   std::range_error       an index outside the matrix
//   std::invalid_argument  the size checks of matrix sum, difference, product and quotient
//   std::logic_error       every other refusal
// Floating-point faults (overflow, division by zero, invalid operation) never trap the process:
// they are reported as FloatingPointError, which is deliberately not a std::exception, so that a
// handler catching std::exception lets it pass to the application's default error box.
//
// Arithmetic is carried in Extended (80-bit x87, 64-bit mantissa) and rounded to double exactly
// where a value is stored: into an entry, into a local factor, into the determinant cache.
#pragma once

#include "mathmatrix/errors.h"
#include "mathmatrix/progress.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace mathmatrix {

using Extended = long double;
// Every result depends on the 64-bit mantissa of the intermediates: where long double is the
// 53-bit double (Windows compilers) or a 113-bit software format, the bits would differ.
static_assert(std::numeric_limits<Extended>::digits == 64,
              "Extended must be the 80-bit x87 format with a 64-bit mantissa: this compiler's "
              "long double is another format, so the library's results would not be its own");

// Singular to working precision. Rounding turns the exact zero pivot of a singular matrix into
// a residue of about the rounding errors of its row, so the inverses and solutions refuse a
// matrix whose elimination leaves a pivot
//   |u_kk| <= kSingularPivotFactor x n x 2^-53 x e_k,
// e_k the error scale of the pivot's row: the larger of its operand row's largest |entry| and
// sum_{i<k} |l_ki| x (largest |entry| of row i of U), what the elimination took through it
// (mathmatrix/elimination/singularity.h: one test for every factorisation). It is invariant
// under scaling the matrix or any of its rows; for [[1, 1], [1, 1 + d]] it refuses d up to
// 16 x 2^-52 (a condition number of about 1e15), a few units of rounding as the reciprocal
// condition number test against 2^-52 of the standard solvers does. Measured: the exactly
// singular matrices of the tests leave ratios |u_kk| / (n 2^-53 e_k) of at most 1.9, while
// [[1, 1], [1, 1 + 1e-14]] (condition 4e14) leaves 45, Hilbert 8 five million and Pascal 20,
// which the elimination without pivot search inverts exactly, 12700. Of 30000 random
// rank-deficient integer and decimal matrices of orders 3 to 100 (dependent rows or columns,
// products of rank n - 2), 0.2 % leave more than 16 and are inverted as before.
inline constexpr double kSingularPivotFactor = 16.0;

// Codes of MatrixObject::Kind.
inline constexpr std::uint8_t kKindMatrix = 0;
inline constexpr std::uint8_t kKindSingle = 1;

// Worker threads of the long operations (product, quotient, determinant, triangular form, LU,
// inverse), also used by the workspace to read and write the cell texts of large editors. Results
// are the same bits for every count. 0, the default, means one worker per CPU that the calling
// thread may run on (its affinity mask, as taskset or a batch system sets it, and the cgroup CPU
// quota of a container), never more than the hardware threads; 1 keeps all work on the calling
// thread; a negative count counts as 0. Operands too small to gain from threads always stay on the
// calling thread. One process-wide setting, meant for the program's start and for tests and
// benchmarks; the workers are started per operation and gone when it returns.
void SetThreadCount(std::int32_t count);
// The number of workers a large operation uses now (at least 1).
std::int32_t ThreadCount();

class MatrixObject
{
public:
    virtual ~MatrixObject() = default;

    double Eps = 1e-6;     // threshold of RemoveLessThan; read by Matrix only
    std::uint8_t Kind = 0; // kKindMatrix or kKindSingle, set by the derived constructors

protected:
    MatrixObject() = default;
    MatrixObject(const MatrixObject&) = default;
    MatrixObject& operator=(const MatrixObject&) = delete;
};

// How the refinement of a solution went (Matrix::SolvePivoting, Matrix::InversePivoting).
struct Refinement
{
    // Corrections computed, the most of any column: 1 where the LU solution was already the
    // correctly rounded one (its first correction changed nothing).
    std::int32_t corrections = 0;
    // Whether every column reached a correction that no longer changed it.
    bool settled = true;
    // The estimated forward error: over the columns, the largest max |correction| / max |x| of
    // the last correction of the x kept, about the relative error that remains in it.
    double forwardError = 0.0;
};

class Matrix : public MatrixObject
{
public:
    // All entries 0.0, Eps 1e-6, determinant cache current with 0.0. Negative counts are
    // refused with std::invalid_argument; an allocation failure throws std::bad_alloc and
    // leaves nothing behind.
    Matrix(std::int32_t rows, std::int32_t cols);
    explicit Matrix(std::int32_t n);
    // The same with the entries left unset, for working matrices whose every entry is written
    // before it is read: clearing them first would take a serial pass over fresh memory.
    struct Unfilled
    {
    };
    Matrix(std::int32_t rows, std::int32_t cols, Unfilled);
    // Copies entries, Eps and the determinant cache (current stays current, stale stays stale).
    Matrix(const Matrix& source);
    Matrix& operator=(const Matrix&) = delete;
    ~Matrix() override;

    // Bounds-tested access; throws std::range_error "This cell is out of matrix range.".
    double GetCell(std::int32_t row, std::int32_t col) const;
    // Stores value unless it compares equal to the present entry (so -0.0 over 0.0 stores
    // nothing); a change marks the determinant cache stale.
    void SetCell(std::int32_t row, std::int32_t col, double value);
    bool IsSquare() const { return Rows == Cols; }
    // Exchanges size and entries with a matrix built aside; the determinant caches stay.
    void swapEntries(Matrix& other) noexcept;

    // Arithmetic (new matrix; operands unchanged). Size mismatches throw std::invalid_argument:
    // Add "Summation isn't allowed for matrixes with different sizes.", Subtract "Substraction
    // isn't allowed for matrixes with different sizes.", Multiply (Cols != other.Rows)
    // "Multiplication isn't allowed for this matrixes.", Divide "Division isn't allowed for
    // matrixes with different sizes.". An entry beyond the double range throws
    // FloatingPointError (overflow).
    std::unique_ptr<Matrix> Add(const Matrix& other, const Progress& progress = {}) const;
    std::unique_ptr<Matrix> Subtract(const Matrix& other, const Progress& progress = {}) const;
    std::unique_ptr<Matrix> Multiply(const Matrix& other, const Progress& progress = {}) const;
    // this x Inverse(other); the failures of Inverse pass through.
    std::unique_ptr<Matrix> Divide(const Matrix& other, const Progress& progress = {}) const;
    std::unique_ptr<Matrix> MultiplyByNumber(double x) const;
    // Throws std::logic_error "Unable to divide by zero." for x == 0 (also -0.0).
    std::unique_ptr<Matrix> DivideByNumber(double x) const;

    // Rows joined by CR LF, entries by ";", each entry as printf "%f" with a "." always.
    std::string ToText() const;

    // Determinant, cached while the entries do not change. An upper triangular matrix (exact
    // zeros below the diagonal) by its diagonal product, orders 2 and 3 by closed formulas,
    // order 4 and more from the elimination of Triangular (0.0 when a column has no pivot, the
    // sign flipped per row exchange), taken from partial pivoting instead where that
    // elimination grows beyond 2^32 times the largest entry or finds no pivot for a column
    // (and partial pivoting finds all). Throws std::logic_error "Unable to calculate
    // determinate for the non-existing matrix." (no rows or no columns), "Unable to calculate
    // determinate for the non-square matrix."; a determinant beyond the double range throws
    // FloatingPointError (overflow) and leaves the cache stale.
    double Determinant(const Progress& progress = {}) const;
    // Upper triangular form by elimination without pivot search; an exactly zero pivot is
    // exchanged with the first lower row that has a non-zero entry in its column, a column
    // without one is passed over. Rounding residues below the diagonal are kept as computed.
    // Where the entries grow beyond 2^32 times the largest entry of this matrix, or a column has
    // no pivot, the form is that of partial pivoting (of the exchanged rows) unless that finds
    // no pivot for a column either. Throws std::logic_error "This matrix isn't square.".
    std::unique_ptr<Matrix> Triangular(const Progress& progress = {}) const;

    // The transposed matrix: result[i][j] = this[j][i], entries copied exactly (signed zeros
    // included), determinant cache stale; this is not changed. Only square matrices: throws
    // std::logic_error "This matrix isn't square." before anything is allocated (a 2 x 3
    // matrix yields no 3 x 2 one). A 0 x 0 matrix yields a 0 x 0 result.
    std::unique_ptr<Matrix> Transpose() const;
    // The n x n matrix of this one's order with diagonal on the main diagonal and 0 elsewhere,
    // determinant cache stale: Identity(2.5) of any 2 x 2 matrix has rows (2.5, 0) and
    // (0, 2.5). The entries of this are not read. Throws std::logic_error "This matrix isn't
    // square." before anything is allocated.
    std::unique_ptr<Matrix> Identity(double diagonal) const;

    // Doolittle factorisation this = L x U without row exchanges into caller-supplied n x n
    // matrices. Throws std::logic_error and leaves L and U as they were: "This matrix isn't
    // square.", "Matrix L has the different size with the source matrix.", "Matrix U has the
    // different size with the source matrix." (checked in this order), and "Unable to decompose
    // this matrix without row exchanges." when a zero pivot has a non-zero entry to divide
    // below it or when the factors grow beyond 2^32 times the largest entry of this matrix (L x U
    // would then have lost this matrix).
    void DecomposeLU(Matrix& L, Matrix& U, const Progress& progress = {}) const;

    // Forward elimination of this x = b: returns the step form, applies the row operations
    // (and exchanges) to the column b in place. Column 0, rows 0 .. n-1 of b take part; b with
    // fewer rows or no column throws std::range_error "This cell is out of matrix range.".
    // Throws std::logic_error "This matrix isn't square.", and "Unable to made steps from this
    // matrix" when a column has no non-zero pivot or the last diagonal entry is 0.0; b is then
    // left as it was. Where the step form grows beyond 2^32 times the largest entry of this
    // matrix or has no pivot, step form and b come from partial pivoting (of the exchanged rows),
    // refused only where that finds no pivot either.
    std::unique_ptr<Matrix> StepForm(Matrix& b, const Progress& progress = {}) const;
    // Solves this x = b for one column b (n x 1) by StepForm and back substitution; b is not
    // changed. Throws as StepForm does.
    std::unique_ptr<Matrix> Solve(const Matrix& b, const Progress& progress = {}) const;
    // Throws std::logic_error "This matrix isn't square.", the errors of Determinant, "Matrix
    // determinant is null. Matrix can't be inverted." for a determinant of exactly 0.0 (one too
    // large for a double does not count as zero), and "Unable to made steps from this matrix"
    // as StepForm does. Refreshes the determinant cache. Where the elimination grows beyond 2^32
    // times the largest entry, finds no pivot, or the determinant is 0.0, the inverse comes from
    // partial pivoting; these refusals stand only where that finds no pivot either.
    std::unique_ptr<Matrix> Inverse(const Progress& progress = {}) const;

    // The catalogue's solutions, inverse and determinant: LU with partial pivoting in double
    // precision on the BLAS/LAPACK kernels (lapack/lapack.h), generally not the bits of Solve,
    // Inverse and Determinant, the same bits for every worker count. A non-finite result throws
    // FloatingPointError (overflow). The determinant cache is neither read nor written.
    // A matrix singular to working precision (mathmatrix/elimination/singularity.h) is refused
    // by the solutions and the inverse.
    //
    // this (n x n) X = b (n x m): every column of X refined with extra-precise residuals until
    // it is the solution correctly rounded (lapack/refinement.h); refinement, where given,
    // receives how that went. Throws std::logic_error "This matrix isn't square.",
    // std::invalid_argument "Solving isn't allowed for this matrixes." when b.Rows != n,
    // std::logic_error "Unable to made steps from this matrix" for a singular matrix. A 0 x 0
    // matrix or an n x 0 b give an empty X.
    std::unique_ptr<Matrix> SolvePivoting(const Matrix& b, const Progress& progress = {},
                                          Refinement* refinement = nullptr) const;
    // The inverse, refined column by column as SolvePivoting refines. Throws std::logic_error
    // "This matrix isn't square.", "Matrix determinant is null. Matrix can't be inverted." for
    // a singular matrix. The inverse of 0 x 0 is 0 x 0.
    std::unique_ptr<Matrix> InversePivoting(const Progress& progress = {},
                                            Refinement* refinement = nullptr) const;
    // The product of the pivots carried in Extended and rounded once, its sign changed for
    // every row exchange; 0.0 when a pivot is exactly zero, 1.0 for 0 x 0. Throws
    // std::logic_error "Unable to calculate determinate for the non-square matrix.".
    double DeterminantPivoting(const Progress& progress = {}) const;

    // Copy with one more column holding each row's running sum, truncated toward zero after
    // every addition, as a 64-bit integer: rows (0.5, 0.5), (1.5, -2.7) give 0 and -1. Throws
    // std::logic_error "This matrix isn't square."; a sum of magnitude 2^63 or more throws
    // FloatingPointError (invalid operation).
    std::unique_ptr<Matrix> ControlColumn() const;

    // In place, reseeding from the clock first (random.h): integers -32767..32767, or signed
    // quotients of two short draws (a zero denominator is drawn again). Mark the cache stale.
    void FillRandomIntegers();
    void FillRandomReals();
    // In place: eps >= 0 becomes Eps; every entry with |x| < Eps becomes +0.0.
    void RemoveLessThan(double eps);

    // A^k by squaring and multiplying over the bits of k from the highest: the result starts as
    // a copy of A at the highest set bit, and each lower bit squares it and, where the bit is
    // set, multiplies it by A on the right: A^5 (binary 101) is ((A x A) x (A x A)) x A, and
    // A^6 (110) is ((A x A) x A) x ((A x A) x A). A power takes floor(log2 k) + popcount(k) - 1
    // products, at most 2 log2 k, each a double-precision BLAS product (dgemm, the same bits for
    // every worker count), not Multiply's. k = 0 gives the identity, k = 1 a copy, and a
    // negative k the power -k of InversePivoting(), whose refusals pass through. Throws
    // std::logic_error "This matrix isn't square." and "The power must lie between -1000000 and
    // 1000000."; an entry beyond the double range throws FloatingPointError (overflow).
    std::unique_ptr<Matrix> Power(std::int32_t k, const Progress& progress = {}) const;
    static constexpr std::int32_t kMaxPower = 1000000;
    // The number of products Power(k) computes (0 for k of -1, 0 or 1); a negative k adds the
    // inversion, not counted here.
    static std::int32_t PowerProducts(std::int32_t k);

    // Sums over the entries, carried in Extended and added in index order (rows, then columns),
    // rounded to double once; a result beyond the double range throws FloatingPointError
    // (overflow). A matrix without entries gives 0.0.
    // Trace: the diagonal's sum; throws std::logic_error "This matrix isn't square.".
    double Trace() const;
    // The largest column sum of absolute values (the 1-norm).
    double NormOne(const Progress& progress = {}) const;
    // The largest row sum of absolute values (the infinity norm).
    double NormInfinity(const Progress& progress = {}) const;
    // The square root of the sum of the squares (the Frobenius norm), the root taken in
    // Extended before the one rounding.
    double NormFrobenius(const Progress& progress = {}) const;
    // The condition number in the 1-norm, NormOne() x NormOne() of the inverse from the LU
    // factors of InversePivoting (without its refinement), the product rounded once; +infinity
    // for a matrix singular to working precision. Throws std::logic_error "This matrix isn't
    // square.". Above kIllConditioned the inverse has lost most of its digits.
    double ConditionNumber(const Progress& progress = {}) const;
    static constexpr double kIllConditioned = 1e12;

    // The residual of a solution x of this x = b: the largest |(this x x - b)(i, j)|, each
    // entry's sum -b(i, j) + this(i, 0) x(0, j) + this(i, 1) x(1, j) + ... carried in Extended
    // and rounded once, like the largest of them. Throws std::logic_error "This matrix isn't
    // square." and std::invalid_argument "Residual isn't allowed for matrixes with these
    // sizes." unless x and b both have Rows rows and equal column counts.
    double Residual(const Matrix& x, const Matrix& b, const Progress& progress = {}) const;

    // Entry by entry products this(i, j) x other(i, j), each a double product (correctly
    // rounded), as are the Kronecker product's entries. Throws
    // std::invalid_argument "Hadamard product isn't allowed for matrixes with different sizes.".
    std::unique_ptr<Matrix> Hadamard(const Matrix& other, const Progress& progress = {}) const;
    // The Kronecker product: a (Rows * other.Rows) x (Cols * other.Cols) matrix made of the
    // blocks this(i, j) x other, so [1 2] with [1; 10] gives [1 2; 10 20]. Throws
    // std::invalid_argument "Kronecker product is too large for a matrix." when a side would
    // exceed 2^31 - 1.
    std::unique_ptr<Matrix> Kronecker(const Matrix& other, const Progress& progress = {}) const;

    std::int32_t Rows = 0;
    std::int32_t Cols = 0;
    mutable std::uint8_t DeterminantStale = 0;
    mutable double DeterminantCache = 0.0;
    double** Entries = nullptr; // Rows row pointers, each to Cols doubles

private:
    bool IsUpperTriangular() const;
    void allocate(std::int32_t rows, std::int32_t cols, bool zeroed);
    void release() noexcept;
};

class MatrixSingle : public MatrixObject
{
public:
    MatrixSingle();
    explicit MatrixSingle(double value);
    MatrixSingle(const MatrixSingle&) = default;
    MatrixSingle& operator=(const MatrixSingle&) = delete;

    // Plain double arithmetic; an overflow, x / 0 and 0 / 0 throw FloatingPointError.
    std::unique_ptr<MatrixSingle> Add(const MatrixSingle& other) const;
    std::unique_ptr<MatrixSingle> Subtract(const MatrixSingle& other) const;
    std::unique_ptr<MatrixSingle> Multiply(const MatrixSingle& other) const;
    std::unique_ptr<MatrixSingle> Divide(const MatrixSingle& other) const;

    std::string ToText() const; // Value as printf "%f"

    // Value := a long draw modulo bound (0 .. |bound|-1), or 0 for bound 0.
    void FillRandomIntegers(std::int32_t bound);
    // Value := the quotient of two short draws (never negative; a zero denominator is drawn
    // again).
    void FillRandomReals();

    double Value = 0.0;
};

} // namespace mathmatrix
