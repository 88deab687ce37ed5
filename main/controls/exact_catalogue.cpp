// The Function group in exact mode: each catalogue entry's computation on exact matrices.
#include "main/controls/function_catalogue.h"
#include "main/controls/grid_limits.h"
#include "main/controls/values.h"
#include "mathmatrix/progress.h"

#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace workspace {
namespace {

using exact::Rational;
using exact::RationalMatrix;
using Run = ExactFunctionRun;

// Takes over the matrix and leaves the rows empty, for the caller to add any.
ExactFunctionResult matrixResult(RationalMatrix matrix)
{
    ExactFunctionResult result;
    result.matrix = std::move(matrix);
    return result;
}

OutputRow exactRow(std::string name, const Rational& value)
{
    // The exact text carries the value; the double beside it stays 0.0, so nothing is rounded.
    return {std::move(name), 0.0, {}, value.text()};
}

// A value that is generally irrational is given as a decimal, and its name says so.
OutputRow decimalRow(const std::string& name, double value)
{
    // A result too large for a double has no digits to show, so a text takes its place; the
    // largest double is about 1.797E308.
    if (!std::isfinite(value)) {
        return {name + " (decimal)", 0.0, {}, "beyond 1.8E308"};
    }
    return {name + " (decimal)", value};
}

// The largest |entry| of a matrix, 0 for one without entries.
Rational largestMagnitude(const RationalMatrix& matrix)
{
    // Starts at 0, so a matrix of zeros also gives 0. Entries -3/2 and 1 give 3/2, because
    // magnitudes are compared.
    Rational largest;
    for (std::int32_t r = 0; r < matrix.rows(); ++r) {
        for (std::int32_t c = 0; c < matrix.cols(); ++c) {
            Rational entry = matrix.at(r, c).abs();
            if (entry > largest) {
                largest = std::move(entry);
            }
        }
    }
    return largest;
}

void requireEditorSize(const RationalMatrix& a, const RationalMatrix& b)
{
    // Widened before multiplying: 50000 times 50000 is 2500000000, more than a 32-bit int can
    // hold.
    const long long rows = static_cast<long long>(a.rows()) * b.rows();
    const long long cols = static_cast<long long>(a.cols()) * b.cols();
    // Either side alone is enough to refuse. A 200 x 200 and a 60 x 40 matrix would give 12000 x
    // 8000, too many rows for the 10000 named in the message.
    if (rows > kMaxGridSize || cols > kMaxGridSize) {
        throw std::invalid_argument(
            "The Kronecker product of a " + std::to_string(a.rows()) + " x " +
            std::to_string(a.cols()) + " and a " + std::to_string(b.rows()) + " x " +
            std::to_string(b.cols()) + " matrix would be " + std::to_string(rows) + " x " +
            std::to_string(cols) + "; the editor holds at most 10000 x 10000.");
    }
}

// Built on the first call and kept for the rest of the program. The entries index their arguments
// without checking, so the caller must supply as many matrices and numbers as the chosen entry
// reads.
const std::map<std::string, Run>& exactRuns()
{
    static const std::map<std::string, Run> runs{
        {"Solve A·X = B",
         [](const ExactFunctionArguments& args, const exact::Progress& progress) {
             const RationalMatrix& a = *args.matrices[0];
             const RationalMatrix& b = *args.matrices[1];
             // Solving reports the first half of the progress and the residual's product the
             // second, so the caller sees one run from 0 to 1.
             RationalMatrix x = a.Solve(b, mathmatrix::progressPart(progress, 0.0, 0.5));
             // Exactly 0 for an exact solution: the check costs one product.
             const Rational residual = largestMagnitude(
                 a.Multiply(x, mathmatrix::progressPart(progress, 0.5, 1.0)).Subtract(b));
             // x is moved only now, because the residual above still had to read it.
             ExactFunctionResult result = matrixResult(std::move(x));
             result.rows.push_back(exactRow("Residual max |A·X - B|", residual));
             return result;
         }},
        {"Inverse (partial pivoting)",
         [](const ExactFunctionArguments& args, const exact::Progress& progress) {
             return matrixResult(args.matrices[0]->Inverse(progress));
         }},
        {"Determinant (partial pivoting)",
         [](const ExactFunctionArguments& args, const exact::Progress& progress) {
             ExactFunctionResult result;
             result.rows.push_back(
                 exactRow("Determinant", args.matrices[0]->Determinant(progress)));
             return result;
         }},
        {"Condition number",
         [](const ExactFunctionArguments& args, const exact::Progress& progress) {
             ExactFunctionResult result;
             // ConditionNumber gives a double, so this row is a decimal although the matrix is
             // exact.
             result.rows.push_back(
                 decimalRow("Condition number", args.matrices[0]->ConditionNumber(progress)));
             return result;
         }},
        {"Power A^k",
         [](const ExactFunctionArguments& args, const exact::Progress& progress) {
             // The first number argument is the exponent k.
             return matrixResult(args.matrices[0]->Power(args.numbers[0], progress));
         }},
        {"Trace",
         [](const ExactFunctionArguments& args, const exact::Progress&) {
             ExactFunctionResult result;
             result.rows.push_back(exactRow("Trace", args.matrices[0]->Trace()));
             return result;
         }},
        {"Norms",
         [](const ExactFunctionArguments& args, const exact::Progress&) {
             const RationalMatrix& a = *args.matrices[0];
             ExactFunctionResult result;
             // The 1-norm and the infinity norm are sums of magnitudes and stay rational. The
             // Frobenius norm takes a square root: two entries of 1 already give the square root
             // of 2, hence the decimal row.
             result.rows.push_back(exactRow("1-norm", a.NormOne()));
             result.rows.push_back(exactRow("Infinity norm", a.NormInfinity()));
             result.rows.push_back(decimalRow("Frobenius norm", a.NormFrobenius()));
             return result;
         }},
        {"Hadamard product",
         [](const ExactFunctionArguments& args, const exact::Progress& progress) {
             return matrixResult(args.matrices[0]->Hadamard(*args.matrices[1], progress));
         }},
        {"Kronecker product",
         [](const ExactFunctionArguments& args, const exact::Progress& progress) {
             // Must come before the product, so that an oversized result is refused before any
             // work or memory goes into it.
             requireEditorSize(*args.matrices[0], *args.matrices[1]);
             return matrixResult(args.matrices[0]->Kronecker(*args.matrices[1], progress));
         }},
        {"Transpose",
         [](const ExactFunctionArguments& args, const exact::Progress&) {
             const RationalMatrix& a = *args.matrices[0];
             // Created with the sides swapped: a 2 x 3 matrix gives a 3 x 2 one, and entry (0, 2)
             // lands at (2, 0).
             RationalMatrix transposed(a.cols(), a.rows());
             for (std::int32_t r = 0; r < a.rows(); ++r) {
                 for (std::int32_t c = 0; c < a.cols(); ++c) {
                     // fmpq_set copies the fraction straight between the two FLINT matrices,
                     // without a temporary Rational, and leaves the source unchanged.
                     fmpq_set(fmpq_mat_entry(transposed.raw(), c, r),
                              fmpq_mat_entry(a.raw(), r, c));
                 }
             }
             return matrixResult(std::move(transposed));
         }},
        {"Rank",
         [](const ExactFunctionArguments& args, const exact::Progress& progress) {
             ExactFunctionResult result;
             result.rows.push_back(exactRow("Rank", Rational(args.matrices[0]->Rank(progress))));
             return result;
         }},
        {"Reduced row echelon form",
         [](const ExactFunctionArguments& args, const exact::Progress& progress) {
             RationalMatrix reduced = args.matrices[0]->ReducedRowEchelonForm(progress);
             // The rank is the number of rows that are not all 0, which come first.
             std::int32_t rank = 0;
             // The break leaves only the inner loop, so rank ends as the number of the last row
             // with a non-zero entry. Rows (1, 0, 2), (0, 1, 3), (0, 0, 0) set it to 1, then 2,
             // and the last row leaves it there; a zero matrix keeps 0.
             for (std::int32_t r = 0; r < reduced.rows(); ++r) {
                 for (std::int32_t c = 0; c < reduced.cols(); ++c) {
                     if (!reduced.at(r, c).isZero()) {
                         rank = r + 1;
                         break;
                     }
                 }
             }
             // The scan above has to finish first, as this moves the reduced matrix into the
             // result.
             ExactFunctionResult result = matrixResult(std::move(reduced));
             result.rows.push_back(exactRow("Rank", Rational(rank)));
             return result;
         }},
        {"Null space",
         [](const ExactFunctionArguments& args, const exact::Progress& progress) {
             RationalMatrix basis = args.matrices[0]->NullSpace(progress);
             // Each basis vector is a column, so the column count is the dimension: a 2 x 3 matrix
             // of rank 2 gives 3 - 2 = 1. It is read before the basis is moved away.
             const std::int32_t dimension = basis.cols();
             ExactFunctionResult result;
             result.rows.push_back(exactRow("Dimension", Rational(dimension)));
             // With dimension 0 there is no basis vector to show, so the result gets a note and
             // its matrix is left unset.
             if (dimension == 0) {
                 result.rows.push_back({"Note", 0.0, kOnlyZeroNote});
             } else {
                 result.matrix = std::move(basis);
             }
             return result;
         }},
    };
    return runs;
}

} // namespace

const ExactFunctionRun* exactFunctionRun(const std::string& name)
{
    // The name must equal a key exactly, including the "·" in the Solve entry; any other name
    // gives nullptr.
    const auto found = exactRuns().find(name);
    // The pointer leads into the static map, which is never changed after it is built, so callers
    // may keep it and must not delete it.
    return found == exactRuns().end() ? nullptr : &found->second;
}

} // namespace workspace
