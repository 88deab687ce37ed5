/*
 * Forwards dense matrix products, triangular solves and LU factorisations to OpenBLAS and LAPACKE.
 * The public functions fix the transpose, triangle and diagonal flags; most go through the
 * templates product, triangularSolve and factor, where overloads on the scalar type pick the
 * double or float routine. Empty operands return early, and singleThreaded() runs before any
 * numerical library call, so the thread setting holds even during static initialization. Apart
 * from that setting no state is kept: results go into the caller's arrays.
 */
#include "mathmatrix/lapack/lapack.h"

#include <cblas.h>
#include <lapacke.h>
#include <mutex>
#include <vector>

// Part of OpenBLAS's pthread build without a declaration in its headers: stops and joins its
// thread pool. Weak, so that a build of OpenBLAS without a pool links as well.
extern "C" int blas_thread_shutdown_(void) __attribute__((weak));

namespace mathmatrix::lapack {
namespace {

// OpenBLAS starts a thread per CPU when it is loaded, each of which spins for a while before it
// sleeps, and would share every call among them. The library shares the calls out to its own
// workers, so OpenBLAS keeps to the calling thread, and its threads are stopped as the program
// starts, before their spinning takes the CPUs from anyone.
const bool g_singleThreaded = [] {
    openblas_set_num_threads(1);
    // A weak symbol that the linked library does not define has a null address, so this test must
    // come before the call.
    if (blas_thread_shutdown_ != nullptr) {
        blas_thread_shutdown_();
    }
    // The value only records that this initializer has run: until then the variable is
    // zero-initialized to false, which singleThreaded() relies on.
    return true;
}();

void singleThreaded()
{
    // Set before main(); also for a call from another static initializer that ran first.
    static std::once_flag once;
    // call_once makes concurrent first callers wait until the setting is in place, so no kernel
    // starts ahead of it.
    std::call_once(once, [] {
        if (!g_singleThreaded) {
            openblas_set_num_threads(1);
        }
    });
}

// Narrows a stride to the integer type of the BLAS interface without a check, so the caller must
// pass a value that fits blasint.
blasint size(std::int64_t value)
{
    return static_cast<blasint>(value);
}

// The BLAS and LAPACK routine of each precision, chosen by the scalar type.
void gemm(CBLAS_TRANSPOSE transposeB, blasint rows, blasint cols, blasint inner, double alpha,
          const double* a, blasint lda, const double* b, blasint ldb, double beta, double* c,
          blasint ldc)
{
    cblas_dgemm(CblasRowMajor, CblasNoTrans, transposeB, rows, cols, inner, alpha, a, lda, b, ldb,
                beta, c, ldc);
}
void gemm(CBLAS_TRANSPOSE transposeB, blasint rows, blasint cols, blasint inner, float alpha,
          const float* a, blasint lda, const float* b, blasint ldb, float beta, float* c,
          blasint ldc)
{
    cblas_sgemm(CblasRowMajor, CblasNoTrans, transposeB, rows, cols, inner, alpha, a, lda, b, ldb,
                beta, c, ldc);
}
void trsv(CBLAS_UPLO uplo, CBLAS_DIAG diag, blasint n, const double* t, blasint ldt, double* x)
{
    cblas_dtrsv(CblasRowMajor, uplo, CblasNoTrans, diag, n, t, ldt, x, 1);
}
void trsv(CBLAS_UPLO uplo, CBLAS_DIAG diag, blasint n, const float* t, blasint ldt, float* x)
{
    cblas_strsv(CblasRowMajor, uplo, CblasNoTrans, diag, n, t, ldt, x, 1);
}
void trsm(CBLAS_SIDE side, CBLAS_UPLO uplo, CBLAS_DIAG diag, blasint rows, blasint cols,
          const double* t, blasint ldt, double* b, blasint ldb)
{
    cblas_dtrsm(CblasRowMajor, side, uplo, CblasNoTrans, diag, rows, cols, 1.0, t, ldt, b, ldb);
}
void trsm(CBLAS_SIDE side, CBLAS_UPLO uplo, CBLAS_DIAG diag, blasint rows, blasint cols,
          const float* t, blasint ldt, float* b, blasint ldb)
{
    cblas_strsm(CblasRowMajor, side, uplo, CblasNoTrans, diag, rows, cols, 1.0F, t, ldt, b, ldb);
}
lapack_int getrf(lapack_int m, lapack_int n, double* a, lapack_int lda, lapack_int* pivots)
{
    // The _work variant skips the NaN scan of LAPACKE's high-level routine, and column-major order
    // spares a transposed copy, so the factors are written straight into a.
    return LAPACKE_dgetrf_work(LAPACK_COL_MAJOR, m, n, a, lda, pivots);
}
lapack_int getrf(lapack_int m, lapack_int n, float* a, lapack_int lda, lapack_int* pivots)
{
    return LAPACKE_sgetrf_work(LAPACK_COL_MAJOR, m, n, a, lda, pivots);
}

template <class T>
void product(Update update, CBLAS_TRANSPOSE transposeB, std::int32_t rows, std::int32_t cols,
             std::int32_t inner, const T* a, std::int64_t lda, const T* b, std::int64_t ldb, T* c,
             std::int64_t ldc)
{
    // Only the result's shape is tested: with inner == 0 the call still goes ahead, and Overwrite
    // then fills c with zeros while the other modes leave it as it was.
    if (rows == 0 || cols == 0) {
        return;
    }
    singleThreaded();
    const T alpha = update == Update::Subtract ? T(-1) : T(1);
    // With beta zero BLAS does not read c, so Overwrite may be given uninitialized memory.
    // Subtract becomes alpha -1, beta 1, and Add 1 and 1.
    const T beta = update == Update::Overwrite ? T(0) : T(1);
    gemm(transposeB, rows, cols, inner, alpha, a, size(lda), b, size(ldb), beta, c, size(ldc));
}

template <class T>
void triangularSolve(CBLAS_UPLO uplo, CBLAS_DIAG diag, std::int32_t n, std::int32_t cols,
                     const T* t, std::int64_t ldt, T* b, std::int64_t ldb)
{
    if (n == 0 || cols == 0) {
        return;
    }
    singleThreaded();
    // trsv is called with a step of 1, so it fits only a column whose entries are adjacent. A
    // single column inside a wider array, say cols 1 with ldb 65, goes to trsm, which honours the
    // stride.
    if (cols == 1 && ldb == 1) {
        trsv(uplo, diag, n, t, size(ldt), b);
        return;
    }
    trsm(CblasLeft, uplo, diag, n, cols, t, size(ldt), b, size(ldb));
}

template <class T>
std::int32_t factor(std::int32_t m, std::int32_t n, T* a, std::int64_t lda, std::int32_t* pivots)
{
    const std::int32_t steps = m < n ? m : n;
    if (steps == 0) {
        return -1;
    }
    singleThreaded();
    std::vector<lapack_int> found(static_cast<std::size_t>(steps));
    const lapack_int info = getrf(m, n, a, static_cast<lapack_int>(lda), found.data());
    for (std::int32_t i = 0; i < steps; ++i) {
        // LAPACK counts rows from 1, so a found value of 3 is stored as 2. The entries are
        // successive exchanges, not a permutation: {2, 2, 2} applied in order to rows a, b, c
        // gives c, a, b.
        pivots[i] = static_cast<std::int32_t>(found[static_cast<std::size_t>(i)] - 1);
    }
    // A positive info is the 1-based position of the first zero on U's diagonal, so 5 returns 4;
    // the factorisation has still run to the end.
    return info > 0 ? static_cast<std::int32_t>(info - 1) : -1;
}

} // namespace

void multiply(Update update, std::int32_t rows, std::int32_t cols, std::int32_t inner,
              const double* a, std::int64_t lda, const double* b, std::int64_t ldb, double* c,
              std::int64_t ldc)
{
    product(update, CblasNoTrans, rows, cols, inner, a, lda, b, ldb, c, ldc);
}

void multiplyTransposed(Update update, std::int32_t rows, std::int32_t cols, std::int32_t inner,
                        const double* a, std::int64_t lda, const double* b, std::int64_t ldb,
                        double* c, std::int64_t ldc)
{
    // b is stored as cols x inner, so ldb must be at least inner rather than cols.
    product(update, CblasTrans, rows, cols, inner, a, lda, b, ldb, c, ldc);
}

void subtractRowCombination(std::int32_t rows, std::int32_t cols, const double* x,
                            std::int64_t incx, const double* a, std::int64_t lda, double* y)
{
    if (rows == 0 || cols == 0) {
        return;
    }
    singleThreaded();
    // gemv takes the shape of a as stored, even when transposed, so rows and cols are not swapped
    // here; x then has rows entries and y has cols.
    cblas_dgemv(CblasRowMajor, CblasTrans, rows, cols, -1.0, a, size(lda), x, size(incx), 1.0, y,
                1);
}

void multiplyLeftTransposed(Update update, std::int32_t rows, std::int32_t cols, std::int32_t inner,
                            const double* a, std::int64_t lda, const double* b, std::int64_t ldb,
                            double* c, std::int64_t ldc)
{
    if (rows == 0 || cols == 0) {
        return;
    }
    singleThreaded();
    const double alpha = update == Update::Subtract ? -1.0 : 1.0;
    const double beta = update == Update::Overwrite ? 0.0 : 1.0;
    // Calls dgemm directly because the gemm overloads never transpose a. Here a is stored as inner
    // x rows, so lda must be at least rows.
    cblas_dgemm(CblasRowMajor, CblasTrans, CblasNoTrans, rows, cols, inner, alpha, a, size(lda), b,
                size(ldb), beta, c, size(ldc));
}

void subtractOuterProduct(std::int32_t rows, std::int32_t cols, const double* x, std::int64_t incx,
                          const double* y, double* a, std::int64_t lda)
{
    if (rows == 0 || cols == 0) {
        return;
    }
    singleThreaded();
    // The step incx lets x be a column of a row-major array, with the array's stride as the step;
    // y must be contiguous.
    cblas_dger(CblasRowMajor, rows, cols, -1.0, x, size(incx), y, 1, a, size(lda));
}

void solveUnitLower(std::int32_t n, std::int32_t cols, const double* l, std::int64_t ldl, double* b,
                    std::int64_t ldb)
{
    // CblasUnit takes the diagonal as ones without reading it, so L and U can share one array, as
    // they do in LuFactors.
    triangularSolve(CblasLower, CblasUnit, n, cols, l, ldl, b, ldb);
}

void solveUpper(std::int32_t n, std::int32_t cols, const double* u, std::int64_t ldu, double* b,
                std::int64_t ldb)
{
    // The solve divides by u's diagonal and BLAS does not test it for zeros, so a zero pivot
    // yields infinities or NaNs instead of an error.
    triangularSolve(CblasUpper, CblasNonUnit, n, cols, u, ldu, b, ldb);
}

void solveUnitLower(std::int32_t n, std::int32_t cols, const float* l, std::int64_t ldl, float* b,
                    std::int64_t ldb)
{
    triangularSolve(CblasLower, CblasUnit, n, cols, l, ldl, b, ldb);
}

void solveUpper(std::int32_t n, std::int32_t cols, const float* u, std::int64_t ldu, float* b,
                std::int64_t ldb)
{
    triangularSolve(CblasUpper, CblasNonUnit, n, cols, u, ldu, b, ldb);
}

void multiply(Update update, std::int32_t rows, std::int32_t cols, std::int32_t inner,
              const float* a, std::int64_t lda, const float* b, std::int64_t ldb, float* c,
              std::int64_t ldc)
{
    product(update, CblasNoTrans, rows, cols, inner, a, lda, b, ldb, c, ldc);
}

void solveUnitLowerRight(std::int32_t rows, std::int32_t n, const double* l, std::int64_t ldl,
                         double* b, std::int64_t ldb)
{
    if (rows == 0 || n == 0) {
        return;
    }
    singleThreaded();
    // Solves X L = B, working from the last column to the first. For n = 2 with l(1,0) = 3, the
    // row (7, 2) keeps x1 = 2 and gets x0 = 7 - 3 * 2 = 1.
    trsm(CblasRight, CblasLower, CblasUnit, rows, n, l, size(ldl), b, size(ldb));
}

std::int32_t factorColumnMajor(std::int32_t m, std::int32_t n, double* a, std::int64_t lda,
                               std::int32_t* pivots)
{
    return factor(m, n, a, lda, pivots);
}

std::int32_t factorColumnMajor(std::int32_t m, std::int32_t n, float* a, std::int64_t lda,
                               std::int32_t* pivots)
{
    return factor(m, n, a, lda, pivots);
}

const char* kernelName()
{
    // The string belongs to OpenBLAS, so the caller must not free it.
    return openblas_get_corename();
}

} // namespace mathmatrix::lapack
