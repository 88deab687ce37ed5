// The exact value library: rational numbers and matrices of rational numbers on FLINT, with the
// operations of the calculator computed exactly.
//
// Values are returned by value: Rational and RationalMatrix own their FLINT storage (RAII),
// copy deeply and move in constant time; a moved-from value is 0 (a 0 x 0 matrix). Every
// operation leaves its operands unchanged and returns a new value, except the few that say
// "in place".
//
// Refusals are standard exceptions whose what() text is shown to the user, with the texts of
// the floating library (mathmatrix.h) wherever the operation exists there:
//   std::range_error       an index outside the matrix
//   std::invalid_argument  the size checks of sum, difference, product, quotient, Solve,
//                          Hadamard and Kronecker
//   std::logic_error       every other refusal ("This matrix isn't square.", ...)
//   ResultTooLarge         (a std::runtime_error) a result that would not fit into memory,
//                          refused before the work starts (errors.h)
// A long operation takes a Progress (progress.h); a cancel throws Cancelled, which is no
// std::exception, and leaves the operands as they were.
//
// Every result is exact: a matrix entry is a reduced fraction p/q with q > 0, and nothing is
// ever rounded, except where a function says it returns a double (the Frobenius norm and the
// condition number, whose values are generally irrational).
//
// The determinant, the inverse and Solve run on word-size primes: the operand is reduced
// modulo one prime after the other, solved there, and the exact result put together by the
// Chinese remainder theorem with a proven bound (Hadamard's) on its size, so the work can stop
// for a Cancel between two primes; products and eliminations are cut into pieces for the same
// reason. The Triangular form and LU find the integers of a fraction-free elimination modulo
// primes too, with its pivot decisions proven across them; RREF and the null space eliminate
// fraction-free.
#pragma once

#include "exact/errors.h"
#include "exact/progress.h"

#include <compare>
#include <cstdint>
#include <flint/fmpq.h>
#include <flint/fmpq_mat.h>
#include <optional>
#include <string>
#include <string_view>

namespace exact {

class Rational
{
public:
    Rational();
    explicit Rational(std::int64_t integer);
    // numerator / denominator, reduced: Rational(4, -6) is -2/3. A zero denominator throws
    // std::logic_error "Unable to divide by zero.".
    Rational(std::int64_t numerator, std::int64_t denominator);
    Rational(const Rational& other);
    Rational(Rational&& other) noexcept;
    Rational& operator=(const Rational& other);
    Rational& operator=(Rational&& other) noexcept;
    ~Rational();

    // The number a text stands for, or nothing when the text is none of these (blanks around
    // the whole text are allowed, nothing else):
    //   integers                "12", "-3", "+7"
    //   decimals                "0.125", "0,1", "1.", ".5", each with an optional exponent
    //                           "1.5E3", "1e-3", "2,5e+2": the exact decimal value, so "0.1"
    //                           is 1/10; either separator, at most one of them
    //   fractions               "4/6" (is 2/3), "-1/3", "+ 3 / 4" is not (the sign belongs to
    //                           the numerator), "3 / 4" is: blanks around "/" are allowed;
    //                           numerator and denominator are digits only, the denominator
    //                           not 0
    // Refused: the empty text, a separator alone, two separators, a sign of the denominator,
    // thousands separators, and an exponent beyond +-kMaxExponent (whose value would need
    // megabytes of digits).
    static std::optional<Rational> parse(std::string_view text);
    static constexpr std::int64_t kMaxExponent = 100000;
    // The exact value of the shortest decimal text that reads back as value (std::to_chars):
    // 0.1 gives 1/10, 1.0/3 gives 3333333333333333/10000000000000000, -0.0 gives 0. A NaN or an
    // infinity throws std::invalid_argument "Only a finite number has an exact value.".
    static Rational fromDouble(double value);

    // An integer as itself ("-3"), any other value as the reduced fraction "p/q" with the sign
    // in front ("-1/3"). parse reads every such text back to the same value.
    std::string text() const;
    void appendText(std::string& out) const;
    // The value to 15 significant digits (ties to even), trailing zeros dropped, in fixed
    // notation when the rounded value lies in 0.0001 <= |x| < 1E15 and otherwise as d.dddE-x
    // (no "+", no leading zeros in the exponent, any exponent): -1/3 gives
    // "-0.333333333333333", 2/3 "0.666666666666667", 10^20 "1E20", 1/80000 "1.25E-5", 0 "0".
    // The separator is always '.': the caller puts the locale's. parse reads the text back
    // while its exponent lies within kMaxExponent.
    std::string decimalText() const;
    // The double nearest to the value (ties to even); beyond the double range +-infinity,
    // below the smallest subnormal +-0.
    double toDouble() const;

    bool isZero() const;
    bool isInteger() const;
    int sign() const; // -1, 0 or 1
    Rational abs() const;
    // The numerator and the (positive) denominator as decimal texts.
    std::string numeratorText() const;
    std::string denominatorText() const;

    // Plain arithmetic of single numbers; Divide by 0 throws std::logic_error "Unable to divide
    // by zero.".
    Rational Add(const Rational& other) const;
    Rational Subtract(const Rational& other) const;
    Rational Multiply(const Rational& other) const;
    Rational Divide(const Rational& other) const;
    Rational negated() const;

    friend Rational operator+(const Rational& a, const Rational& b) { return a.Add(b); }
    friend Rational operator-(const Rational& a, const Rational& b) { return a.Subtract(b); }
    friend Rational operator*(const Rational& a, const Rational& b) { return a.Multiply(b); }
    friend Rational operator/(const Rational& a, const Rational& b) { return a.Divide(b); }
    Rational operator-() const { return negated(); }
    friend bool operator==(const Rational& a, const Rational& b);
    friend std::strong_ordering operator<=>(const Rational& a, const Rational& b);

    // The FLINT value, for code that calls FLINT itself; always canonical.
    const fmpq* raw() const { return m_value; }
    fmpq* raw() { return m_value; }

private:
    fmpq_t m_value;
};

class RationalMatrix
{
public:
    // 0 x 0.
    RationalMatrix();
    // All entries 0. Negative counts throw std::invalid_argument "A matrix can't have a
    // negative size."; a size whose entries alone would not fit into memory throws
    // ResultTooLarge.
    RationalMatrix(std::int32_t rows, std::int32_t cols);
    RationalMatrix(const RationalMatrix& other);
    RationalMatrix(RationalMatrix&& other) noexcept;
    RationalMatrix& operator=(const RationalMatrix& other);
    RationalMatrix& operator=(RationalMatrix&& other) noexcept;
    ~RationalMatrix();

    std::int32_t rows() const { return static_cast<std::int32_t>(m_value->r); }
    std::int32_t cols() const { return static_cast<std::int32_t>(m_value->c); }
    bool IsSquare() const { return m_value->r == m_value->c; }

    // Bounds-tested access; throws std::range_error "This cell is out of matrix range.".
    Rational at(std::int32_t row, std::int32_t col) const;
    void set(std::int32_t row, std::int32_t col, const Rational& value);
    // numerator / denominator, reduced; a zero denominator throws std::logic_error "Unable to
    // divide by zero." (for random fills and tests).
    void set(std::int32_t row, std::int32_t col, std::int64_t numerator,
             std::int64_t denominator = 1);
    // The exact value of the double's shortest text, as Rational::fromDouble.
    void setFromDouble(std::int32_t row, std::int32_t col, double value);
    // Entry texts as Rational::text, decimalText and toDouble, without a Rational in between.
    std::string entryText(std::int32_t row, std::int32_t col) const;
    void appendEntryText(std::string& out, std::int32_t row, std::int32_t col) const;
    std::string entryDecimalText(std::int32_t row, std::int32_t col) const;
    double entryDouble(std::int32_t row, std::int32_t col) const;
    bool isZero() const;

    friend bool operator==(const RationalMatrix& a, const RationalMatrix& b);

    // Rows joined by CR LF, the entries of a row by ";", each entry as Rational::text:
    // "1/3;-2\r\n0;5". Empty for a matrix without entries.
    std::string ToText() const;

    // Arithmetic. Size mismatches throw std::invalid_argument: Add "Summation isn't allowed for
    // matrixes with different sizes.", Subtract "Substraction isn't allowed for matrixes with
    // different sizes.", Multiply (cols != other.rows) "Multiplication isn't allowed for this
    // matrixes.", Divide (sizes differ) "Division isn't allowed for matrixes with different
    // sizes.".
    RationalMatrix Add(const RationalMatrix& other, const Progress& progress = {}) const;
    RationalMatrix Subtract(const RationalMatrix& other, const Progress& progress = {}) const;
    RationalMatrix Multiply(const RationalMatrix& other, const Progress& progress = {}) const;
    // this x Inverse(other); the refusals of Inverse pass through.
    RationalMatrix Divide(const RationalMatrix& other, const Progress& progress = {}) const;
    RationalMatrix MultiplyByNumber(const Rational& x, const Progress& progress = {}) const;
    // Throws std::logic_error "Unable to divide by zero." for x = 0.
    RationalMatrix DivideByNumber(const Rational& x, const Progress& progress = {}) const;

    // The transposed matrix; only square ones, as the keypad's: throws std::logic_error "This
    // matrix isn't square.". 0 x 0 gives 0 x 0.
    RationalMatrix Transpose() const;
    // The matrix of this one's order with diagonal on the diagonal and 0 elsewhere; the entries
    // of this are not read. Throws std::logic_error "This matrix isn't square.".
    RationalMatrix Identity(const Rational& diagonal) const;

    // The determinant. Throws std::logic_error "Unable to calculate determinate for the
    // non-existing matrix." (no rows or no columns) and "Unable to calculate determinate for
    // the non-square matrix.", as the keypad's Det.
    Rational Determinant(const Progress& progress = {}) const;
    // The upper triangular form of the elimination a hand computation does: column by column,
    // the diagonal entry is the pivot; only where it is exactly 0 is its row exchanged with the
    // first lower row whose entry in the column is not 0 (a plain exchange, no sign change); a
    // column without such a row is passed over (its rows below stay as they are) and the next
    // column pivots on its own diagonal entry. Every entry below the diagonal is exactly 0.
    // [[0, 1], [2, 3]] gives [[2, 3], [0, 1]]; [[3, 1, 2], [1, 2, 1], [2, 1, 3]] gives
    // [[3, 1, 2], [0, 5/3, 1/3], [0, 0, 8/5]]. Throws std::logic_error "This matrix isn't
    // square.".
    RationalMatrix Triangular(const Progress& progress = {}) const;
    // Doolittle's factorisation this = L x U without row exchanges into caller-supplied
    // matrices, which are replaced by n x n ones: L unit lower triangular, U upper triangular.
    // A zero pivot with only zeros below it is passed over (its column of L stays 0 below the
    // diagonal). Throws std::logic_error and leaves L and U as they were: "This matrix isn't
    // square.", "Matrix L has the different size with the source matrix.", "Matrix U has the
    // different size with the source matrix." (in this order; L and U must be n x n), and
    // "Unable to decompose this matrix without row exchanges." when a zero pivot has an entry
    // other than 0 below it.
    void DecomposeLU(RationalMatrix& L, RationalMatrix& U, const Progress& progress = {}) const;
    // Throws std::logic_error "This matrix isn't square.", the refusals of Determinant (so a
    // 0 x 0 matrix is refused as by the keypad's Inv), and "Matrix determinant is null. Matrix
    // can't be inverted." exactly when the determinant is 0.
    RationalMatrix Inverse(const Progress& progress = {}) const;
    // this (n x n) X = b (n x m): the exact X, n x m. Throws std::logic_error "This matrix isn't
    // square.", std::invalid_argument "Solving isn't allowed for this matrixes." when b.rows()
    // != n, std::logic_error "Unable to made steps from this matrix" when this is singular
    // (also when b happens to lie in its range). A 0 x 0 matrix or an n x 0 b give an empty X.
    RationalMatrix Solve(const RationalMatrix& b, const Progress& progress = {}) const;

    // Copy with one more column holding each row's exact sum: rows (1/2, 1/2), (3/2, -27/10)
    // give 1 and -6/5. Throws std::logic_error "This matrix isn't square.".
    RationalMatrix ControlColumn() const;
    // In place: every entry with |x| < eps becomes 0 (so a negative or zero eps changes
    // nothing).
    void RemoveLessThan(const Rational& eps);

    // A^k by squaring over the bits of k; k = 0 gives the identity, a negative k the power -k of
    // the inverse, whose refusals pass through. Throws std::logic_error "This matrix isn't
    // square." and "The power must lie between -1000000 and 1000000."; before every product,
    // ResultTooLarge where the power's entries would outgrow memory.
    RationalMatrix Power(std::int32_t k, const Progress& progress = {}) const;
    static constexpr std::int32_t kMaxPower = 1000000;

    // The diagonal's sum; throws std::logic_error "This matrix isn't square.". 0 x 0 gives 0.
    Rational Trace() const;
    // The largest column sum of absolute values (the 1-norm) and the largest row sum (the
    // infinity norm), exactly; 0 for a matrix without entries.
    Rational NormOne(const Progress& progress = {}) const;
    Rational NormInfinity(const Progress& progress = {}) const;
    // The square root of the exact sum of the squares, as the double nearest to it within one
    // unit in the last place (the value is generally irrational); +infinity beyond the double
    // range.
    double NormFrobenius(const Progress& progress = {}) const;
    // NormOne() x Inverse().NormOne(), computed exactly and then given as the nearest double
    // (+infinity beyond the double range); the refusals of Inverse pass through.
    double ConditionNumber(const Progress& progress = {}) const;

    // Entry by entry products. Throws std::invalid_argument "Hadamard product isn't allowed for
    // matrixes with different sizes.".
    RationalMatrix Hadamard(const RationalMatrix& other, const Progress& progress = {}) const;
    // The (rows * other.rows) x (cols * other.cols) block matrix of the blocks this(i, j) x
    // other. Throws std::invalid_argument "Kronecker product is too large for a matrix." when
    // a side would exceed 2^31 - 1.
    RationalMatrix Kronecker(const RationalMatrix& other, const Progress& progress = {}) const;

    // The rank (any shape; 0 for a matrix without entries or of zeros).
    std::int32_t Rank(const Progress& progress = {}) const;
    // The reduced row echelon form (any shape): each pivot 1, the only entry other than 0 in
    // its column, pivots moving right from row to row, rows of zeros last.
    RationalMatrix ReducedRowEchelonForm(const Progress& progress = {}) const;
    // A basis of the null space {x : this x = 0} as the columns of a cols() x (cols() - rank)
    // matrix: one column per non-pivot column f of the reduced row echelon form, with 1 in row
    // f, 0 in the other non-pivot rows and minus the form's column f in the pivot rows. An
    // invertible matrix gives a cols() x 0 matrix.
    RationalMatrix NullSpace(const Progress& progress = {}) const;

    // The FLINT value, for code that calls FLINT itself; its entries are always canonical.
    const fmpq_mat_struct* raw() const { return m_value; }
    fmpq_mat_struct* raw() { return m_value; }

private:
    void checkIndex(std::int32_t row, std::int32_t col) const;

    fmpq_mat_t m_value;
};

// Worker threads of the long operations. 0, the default, means one per CPU the calling thread
// may run on (its affinity mask); 1 keeps all work on the calling thread; a negative count
// counts as 0. Results never depend on it; progress reports come after the same work for a
// given count. One process-wide setting.
void SetThreadCount(std::int32_t count);
std::int32_t ThreadCount();

// The memory of the computer as the refusals count it: by default its physical memory (or the
// container's limit where that is lower). An operation whose estimated peak (result and working
// storage) exceeds three quarters of it throws ResultTooLarge before it starts. Set for tests,
// or 0 to return to the default. One process-wide setting.
void SetMemoryLimit(std::uint64_t bytes);
std::uint64_t MemoryLimit();

} // namespace exact
