// The value library's one door to OpenBLAS and LAPACKE: the double-precision kernels of the
// catalogue's functions on dense arrays. Only lapack.cpp includes a BLAS or LAPACK header.
//
// Every kernel runs on the calling thread alone: OpenBLAS's own threads are switched off before
// the first call, and the library's workers (as many as ThreadCount(), which follows the CPU
// mask and the cgroup quota) share the calls out among them. Each call covers a piece of the
// work fixed by the operand's size, never by the number of workers, so every result has the
// same bits for every worker count; and no BLAS thread waits spinning beside the library's.
//
// Arrays are row-major unless a name says otherwise: entry (i, j) of a matrix with row stride
// `ld` is at [i * ld + j]. Sizes are at most INT32_MAX, strides at least the column count.
#pragma once

#include <cstdint>

namespace mathmatrix::lapack {

enum class Update
{
    Overwrite, // C := A B
    Subtract,  // C := C - A B
    Add        // C := C + A B
};

// C (rows x cols) from A (rows x inner) and B (inner x cols).
void multiply(Update update, std::int32_t rows, std::int32_t cols, std::int32_t inner,
              const double* a, std::int64_t lda, const double* b, std::int64_t ldb, double* c,
              std::int64_t ldc);
// C (rows x cols) from A (rows x inner) and the transpose of B (cols x inner).
void multiplyTransposed(Update update, std::int32_t rows, std::int32_t cols, std::int32_t inner,
                        const double* a, std::int64_t lda, const double* b, std::int64_t ldb,
                        double* c, std::int64_t ldc);

// y := y - x^T A for the rows x cols array a, x of `rows` entries `incx` apart and y of `cols`
// (gemv): y less the combination of a's rows with the weights x.
void subtractRowCombination(std::int32_t rows, std::int32_t cols, const double* x,
                            std::int64_t incx, const double* a, std::int64_t lda, double* y);

// A := A - x y^T for the rows x cols array a, x of `rows` entries `incx` apart and y of `cols`
// (ger): row i of a less x_i times y.
void subtractOuterProduct(std::int32_t rows, std::int32_t cols, const double* x, std::int64_t incx,
                          const double* y, double* a, std::int64_t lda);

// C (rows x cols) from the transpose of A (inner x rows) and B (inner x cols).
void multiplyLeftTransposed(Update update, std::int32_t rows, std::int32_t cols, std::int32_t inner,
                            const double* a, std::int64_t lda, const double* b, std::int64_t ldb,
                            double* c, std::int64_t ldc);

// B := L^-1 B for the unit lower triangle L of the n x n array l (its diagonal and upper part
// are not read); B is n x cols.
void solveUnitLower(std::int32_t n, std::int32_t cols, const double* l, std::int64_t ldl, double* b,
                    std::int64_t ldb);
// B := U^-1 B for the upper triangle U of the n x n array u (its lower part is not read).
void solveUpper(std::int32_t n, std::int32_t cols, const double* u, std::int64_t ldu, double* b,
                std::int64_t ldb);
// B := B L^-1 for the unit lower triangle L of the n x n array l; B is rows x n.
void solveUnitLowerRight(std::int32_t rows, std::int32_t n, const double* l, std::int64_t ldl,
                         double* b, std::int64_t ldb);

// LU factorisation with partial pivoting (LAPACK's getrf) of the column-major m x n array a
// (column stride lda), in place: pivots[i] (0-based) is the row exchanged with row i at step i,
// for i < min(m, n). Returns the first column whose pivot is exactly zero, or -1.
std::int32_t factorColumnMajor(std::int32_t m, std::int32_t n, double* a, std::int64_t lda,
                               std::int32_t* pivots);

// The same in single precision, for the factors that only propose corrections (a refinement
// with extra-precise residuals makes them exact to double's last digit).
void multiply(Update update, std::int32_t rows, std::int32_t cols, std::int32_t inner,
              const float* a, std::int64_t lda, const float* b, std::int64_t ldb, float* c,
              std::int64_t ldc);
void solveUnitLower(std::int32_t n, std::int32_t cols, const float* l, std::int64_t ldl, float* b,
                    std::int64_t ldb);
void solveUpper(std::int32_t n, std::int32_t cols, const float* u, std::int64_t ldu, float* b,
                std::int64_t ldb);
std::int32_t factorColumnMajor(std::int32_t m, std::int32_t n, float* a, std::int64_t lda,
                               std::int32_t* pivots);

// The name of the OpenBLAS kernels chosen for this CPU ("Haswell", "SkylakeX", ...), for the
// benchmarks' notes.
const char* kernelName();

} // namespace mathmatrix::lapack
