/*
 * Builds, once, the table of matrix functions offered to the user: texts, input descriptions and a
 * lambda that does the work. A lambda reads its operands by position from args.matrices and
 * args.numbers, so the order and kinds of an entry's inputs must agree with the indexes its lambda
 * uses. Results travel back as a FunctionResult holding a matrix, named rows, or both. Runs made
 * of several passes divide one progress range among them with progressPart, so the caller sees a
 * single advance from 0 to 1. Refusals leave the lambdas as exceptions; nothing is caught here.
 */
#include "main/controls/function_catalogue.h"

#include "main/controls/grid_limits.h"
#include "main/controls/values.h"
#include "mathmatrix/progress.h"
#include "mathmatrix/row_echelon.h"
#include "mathmatrix/transposed.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace workspace {

using mathmatrix::Matrix;
using mathmatrix::Progress;
using mathmatrix::progressPart;

namespace {

// The braces fill FunctionInput's members in the order they are declared, so reordering that
// struct changes what these values mean. The empty text and the two zeros stand in the members
// that only a number input uses.
FunctionInput matrixInput(std::string name)
{
    return {std::move(name), InputKind::Matrix, {}, 0, 0, false};
}

// Differs from matrixInput in the final true. The flag is only data: the lambdas below do not test
// the shape themselves, so it has to be acted on before run is called.
FunctionInput squareInput(std::string name)
{
    return {std::move(name), InputKind::Matrix, {}, 0, 0, true};
}

// Takes over the matrix and leaves rows empty; a function that also has scalar results appends
// them to the returned value, as Solve does.
FunctionResult matrixResult(std::unique_ptr<Matrix> matrix)
{
    FunctionResult result;
    result.matrix = std::move(matrix);
    return result;
}

// Leaves the matrix pointer null, as befits the entries whose matrixResult is false.
FunctionResult scalarResult(std::vector<OutputRow> rows)
{
    FunctionResult result;
    result.rows = std::move(rows);
    return result;
}

// Refused before the work: the product could not be shown, and a side beyond the editor's
// would cost gigabytes first.
void requireEditorSize(const Matrix& a, const Matrix& b)
{
    // Widened before multiplying, because the product of two int counts can pass 2147483647: 50000
    // x 50000 is 2500000000, which would overflow an int before the comparison below could refuse
    // it.
    const long long rows = static_cast<long long>(a.Rows) * b.Rows;
    const long long cols = static_cast<long long>(a.Cols) * b.Cols;
    // Each side is tested by itself: a 200 x 3 and a 60 x 4 matrix give 12000 rows and 12 columns,
    // refused for the rows alone. A side of exactly kMaxGridSize passes.
    if (rows > kMaxGridSize || cols > kMaxGridSize) {
        throw std::invalid_argument("The Kronecker product of a " + shapeText(a) + " and a " +
                                    shapeText(b) + " matrix would be " + std::to_string(rows) +
                                    " x " + std::to_string(cols) + "; the editor holds at most " +
                                    std::to_string(kMaxGridSize) + " x " +
                                    std::to_string(kMaxGridSize) + ".");
    }
}

// Appends after the rows already there, so that Solve's rows come in the order its outputs list
// names them. The note is extra, last, and present only when the refinement did not settle; its
// 0.0 is a filler, since a row with a note is shown in words.
void addRefinementRows(std::vector<OutputRow>& rows, const mathmatrix::Refinement& refinement)
{
    rows.push_back({"Refinement steps", double(refinement.corrections), {}});
    rows.push_back({"Estimated forward error", refinement.forwardError, {}});
    if (!refinement.settled) {
        rows.push_back({"Note", 0.0,
                        "The refinement did not settle: the matrix is too ill-conditioned for "
                        "every digit to be right."});
    }
}

std::vector<FunctionEntry> makeCatalogue()
{
    // The order of the push_back calls is the order of the list: Solve is number 0, Inverse number
    // 1. An entry inserted between two others shifts the numbers of all that follow.
    std::vector<FunctionEntry> entries;
    entries.push_back(
        {"Solve A·X = B",
         "Solves A·X = B for X, where A is n x n and B is n x m (one column per right-hand side): "
         "an LU factorisation of A with partial pivoting in double precision, then each column "
         "refined with residuals carried with twice double's digits until it is the solution "
         "correctly rounded. The residual max |A·X - B| tells how well X fits, the estimated "
         "error how far X is from the exact solution.",
         {squareInput("A"), matrixInput("B")},
         {"Residual max |A·X - B|", "Refinement steps", "Estimated forward error"},
         true,
         [](const FunctionArguments& args, const Progress& progress) {
             const Matrix& a = *args.matrices[0];
             const Matrix& b = *args.matrices[1];
             mathmatrix::Refinement refinement;
             // The solve fills refinement through the pointer, so it must be finished before
             // addRefinementRows reads it. It reports over the first half of the progress range
             // and the residual over the second.
             FunctionResult result =
                 matrixResult(a.SolvePivoting(b, progressPart(progress, 0.0, 0.5), &refinement));
             // Needs the solution already stored in result. The check uses a and b as they were
             // passed in, so it measures the fit to the given equations and not to the
             // factorisation.
             result.rows.push_back({"Residual max |A·X - B|",
                                    a.Residual(*result.matrix, b, progressPart(progress, 0.5, 1.0)),
                                    {}});
             addRefinementRows(result.rows, refinement);
             return result;
         }});
    entries.push_back(
        {"Inverse (partial pivoting)",
         "The inverse A^-1 of the square matrix A, from an LU factorisation with partial "
         "pivoting in double precision, each column refined as Solve refines it: more accurate "
         "than the keypad's Inv, whose results are the same bits on every machine.",
         {squareInput("A")},
         {},
         true,
         [](const FunctionArguments& args, const Progress& progress) {
             return matrixResult(args.matrices[0]->InversePivoting(progress));
         }});
    entries.push_back(
        {"Determinant (partial pivoting)",
         "The determinant det A of the square matrix A: the product of the pivots of an "
         "elimination with partial pivoting, its sign changed for every row exchange.",
         {squareInput("A")},
         {"Determinant"},
         false,
         [](const FunctionArguments& args, const Progress& progress) {
             // The row repeats the name in the entry's outputs: the dialog lists those names
             // without values before a run, and the rows of the run then take their place.
             return scalarResult(
                 {{"Determinant", args.matrices[0]->DeterminantPivoting(progress), {}}});
         }});
    entries.push_back(
        {"Condition number",
         "How much the square matrix A can magnify errors: cond(A) = ||A||1 x ||A^-1||1, the "
         "inverse from an LU factorisation with partial pivoting. Above 1E12 an inverse or "
         "solution keeps few exact "
         "digits; a matrix singular to working precision (a pivot no larger than the rounding "
         "errors of its row) has none, and no finite condition number.",
         {squareInput("A")},
         {"Condition number"},
         false,
         [](const FunctionArguments& args, const Progress& progress) {
             const double condition = args.matrices[0]->ConditionNumber(progress);
             // Infinity is how a singular matrix arrives here. It has to be tested first, because
             // it is also greater than kIllConditioned and would otherwise get the weaker note
             // below.
             if (std::isinf(condition)) {
                 return scalarResult(
                     {{"Condition number", condition,
                       "Singular to working precision: the condition number is infinite."}});
             }
             std::vector<OutputRow> rows{{"Condition number", condition, {}}};
             // The finite value keeps its own row and the warning gets a second one, since a row
             // with a note is shown as words. A value equal to the limit gets no warning.
             if (condition > Matrix::kIllConditioned) {
                 rows.push_back({"Note", 0.0, "The inverse may have lost most of its digits."});
             }
             return scalarResult(std::move(rows));
         }});
    // The description spells out bounds that the input takes from Matrix::kMaxPower, so a change
    // of that constant needs the text changed too.
    entries.push_back(
        {"Power A^k",
         "Raises the square matrix A to the whole power k from -1000000 to 1000000: A^k = A x A "
         "x ... x A (k factors), by squaring and multiplying over the bits of k; A^0 is the "
         "identity, and A^-k the power of the inverse (partial pivoting).",
         {squareInput("A"),
          {"k", InputKind::Number, "2", -Matrix::kMaxPower, Matrix::kMaxPower, false}},
         {},
         true,
         [](const FunctionArguments& args, const Progress& progress) {
             // Although k is the second input, it is numbers[0]: matrices and numbers are counted
             // separately, each from 0.
             return matrixResult(args.matrices[0]->Power(args.numbers[0], progress));
         }});
    entries.push_back({"Trace",
                       "The sum of the diagonal entries of the square matrix A: tr A = a11 + "
                       "a22 + ... + ann.",
                       {squareInput("A")},
                       {"Trace"},
                       false,
                       [](const FunctionArguments& args, const Progress&) {
                           // Trace() takes no progress, so the parameter stays unnamed; it must
                           // still be there to fit the signature of FunctionEntry::run.
                           return scalarResult({{"Trace", args.matrices[0]->Trace(), {}}});
                       }});
    entries.push_back(
        {"Norms",
         "Three measures of the size of the matrix A: the 1-norm (the largest column sum of "
         "|aij|), the infinity norm (the largest row sum of |aij|) and the Frobenius norm "
         "sqrt(sum of aij^2).",
         {matrixInput("A")},
         {"1-norm", "Infinity norm", "Frobenius norm"},
         false,
         [](const FunctionArguments& args, const Progress& progress) {
             const Matrix& a = *args.matrices[0];
             // Three separate passes, each given a third of the progress range. Braced lists are
             // evaluated from left to right, so the parts are reported in rising order. The 1.0
             // and 2.0 matter: 1 / 3 in integers would be 0.
             return scalarResult(
                 {{"1-norm", a.NormOne(progressPart(progress, 0.0, 1.0 / 3)), {}},
                  {"Infinity norm", a.NormInfinity(progressPart(progress, 1.0 / 3, 2.0 / 3)), {}},
                  {"Frobenius norm", a.NormFrobenius(progressPart(progress, 2.0 / 3, 1.0)), {}}});
         }});
    entries.push_back({"Hadamard product",
                       "The entry by entry product of two matrices of the same size: C = A o B "
                       "with cij = aij x bij.",
                       {matrixInput("A"), matrixInput("B")},
                       {},
                       true,
                       [](const FunctionArguments& args, const Progress& progress) {
                           // The operands are borrowed pointers to const matrices and the product
                           // is a new matrix owned by the result, so a run leaves the stored
                           // values alone.
                           return matrixResult(
                               args.matrices[0]->Hadamard(*args.matrices[1], progress));
                       }});
    entries.push_back(
        {"Kronecker product",
         "The block matrix A (x) B of an m x n matrix A and a p x q matrix B: mp x nq in size, "
         "its block in block row i and block column j is aij x B.",
         {matrixInput("A"), matrixInput("B")},
         {},
         true,
         [](const FunctionArguments& args, const Progress& progress) {
             // An input can only ask that its own matrix be square. A limit that depends on both
             // shapes together has no flag and must be tested in the run, ahead of the call that
             // builds the product.
             requireEditorSize(*args.matrices[0], *args.matrices[1]);
             return matrixResult(args.matrices[0]->Kronecker(*args.matrices[1], progress));
         }});
    entries.push_back({"Transpose",
                       "The n x m matrix Aᵀ of an m x n matrix A of any shape: row i of A is "
                       "column i of Aᵀ. (The Tran key transposes square matrices only.)",
                       {matrixInput("A")},
                       {},
                       true,
                       [](const FunctionArguments& args, const Progress& progress) {
                           return matrixResult(mathmatrix::transposed(*args.matrices[0], progress));
                       }});
    entries.push_back(
        {"Rank",
         "The number of linearly independent rows (and columns) of the matrix A, of any shape: "
         "the number of pivots of its reduced row echelon form. In the floating mode an entry "
         "counts as zero below 2^-52 x max(m, n) of its row's largest magnitude (singular to "
         "working precision); in exact mode exactly.",
         {matrixInput("A")},
         {"Rank"},
         false,
         [](const FunctionArguments& args, const Progress& progress) {
             // The conversion to double is written out because an integer variable or result
             // inside braces would be a narrowing conversion, which the language refuses.
             return scalarResult({{"Rank", double(mathmatrix::Rank(*args.matrices[0], progress))}});
         }});
    entries.push_back(
        {"Reduced row echelon form",
         "The reduced row echelon form (RREF) of the matrix A, of any shape: Gauss-Jordan "
         "elimination, each pivot 1 and the only entry other than 0 in its column, rows of "
         "zeros last. The floating mode pivots on the largest entry relative to its row and "
         "takes an entry that is zero to working precision as 0; exact mode computes exactly.",
         {matrixInput("A")},
         {"Rank"},
         true,
         [](const FunctionArguments& args, const Progress& progress) {
             mathmatrix::RowEchelon echelon =
                 mathmatrix::ReducedRowEchelon(*args.matrices[0], progress);
             // Moves only the matrix out of echelon; pivotColumns is a separate member and can
             // still be read on the next line. Its size is the rank: pivots in two columns give 2.
             FunctionResult result = matrixResult(std::move(echelon.reduced));
             result.rows.push_back({"Rank", double(echelon.pivotColumns.size())});
             return result;
         }});
    entries.push_back(
        {"Null space",
         "A basis of the null space {x : A·x = 0} of the matrix A, as the columns of a matrix: "
         "one column for each column of A's reduced row echelon form without a pivot (1 in its "
         "own row, minus the form's column in the pivot rows). Matrices with independent "
         "columns have only x = 0.",
         {matrixInput("A")},
         {"Dimension"},
         true,
         [](const FunctionArguments& args, const Progress& progress) {
             std::unique_ptr<Matrix> basis = mathmatrix::NullSpace(*args.matrices[0], progress);
             // Read before basis is moved away below. A 3 x 5 matrix of rank 3 has 5 - 3 = 2
             // columns without a pivot, hence dimension 2. An empty basis must arrive as a matrix
             // with 0 columns, not as a null pointer, for this line to work.
             const int dimension = basis->Cols;
             FunctionResult result;
             result.rows.push_back({"Dimension", double(dimension)});
             // With dimension 0 the result has no matrix although the entry's matrixResult is
             // true, so a caller must test the pointer and not rely on the flag.
             if (dimension == 0) {
                 result.rows.push_back({"Note", 0.0, kOnlyZeroNote});
             } else {
                 result.matrix = std::move(basis);
             }
             return result;
         }});
    return entries;
}

} // namespace

const std::vector<FunctionEntry>& functionCatalogue()
{
    // Built on the first call, which the language makes safe even when threads race to it, and
    // const afterwards. Later calls return the same vector, so references to entries stay valid
    // while the program runs.
    static const std::vector<FunctionEntry> entries = makeCatalogue();
    return entries;
}

} // namespace workspace
