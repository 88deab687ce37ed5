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
    if (blas_thread_shutdown_ != nullptr) {
        blas_thread_shutdown_();
    }
    return true;
}();

void singleThreaded()
{
    // Set before main(); also for a call from another static initializer that ran first.
    static std::once_flag once;
    std::call_once(once, [] {
        if (!g_singleThreaded) {
            openblas_set_num_threads(1);
        }
    });
}

blasint size(std::int64_t value)
{
    return static_cast<blasint>(value);
}

void product(Update update, CBLAS_TRANSPOSE transposeB, std::int32_t rows, std::int32_t cols,
             std::int32_t inner, const double* a, std::int64_t lda, const double* b,
             std::int64_t ldb, double* c, std::int64_t ldc)
{
    if (rows == 0 || cols == 0) {
        return;
    }
    singleThreaded();
    const double alpha = update == Update::Subtract ? -1.0 : 1.0;
    const double beta = update == Update::Overwrite ? 0.0 : 1.0;
    cblas_dgemm(CblasRowMajor, CblasNoTrans, transposeB, rows, cols, inner, alpha, a, size(lda), b,
                size(ldb), beta, c, size(ldc));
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
    product(update, CblasTrans, rows, cols, inner, a, lda, b, ldb, c, ldc);
}

void solveUnitLower(std::int32_t n, std::int32_t cols, const double* l, std::int64_t ldl, double* b,
                    std::int64_t ldb)
{
    if (n == 0 || cols == 0) {
        return;
    }
    singleThreaded();
    if (cols == 1 && ldb == 1) {
        cblas_dtrsv(CblasRowMajor, CblasLower, CblasNoTrans, CblasUnit, n, l, size(ldl), b, 1);
        return;
    }
    cblas_dtrsm(CblasRowMajor, CblasLeft, CblasLower, CblasNoTrans, CblasUnit, n, cols, 1.0, l,
                size(ldl), b, size(ldb));
}

void solveUpper(std::int32_t n, std::int32_t cols, const double* u, std::int64_t ldu, double* b,
                std::int64_t ldb)
{
    if (n == 0 || cols == 0) {
        return;
    }
    singleThreaded();
    if (cols == 1 && ldb == 1) {
        cblas_dtrsv(CblasRowMajor, CblasUpper, CblasNoTrans, CblasNonUnit, n, u, size(ldu), b, 1);
        return;
    }
    cblas_dtrsm(CblasRowMajor, CblasLeft, CblasUpper, CblasNoTrans, CblasNonUnit, n, cols, 1.0, u,
                size(ldu), b, size(ldb));
}

void solveUnitLowerRight(std::int32_t rows, std::int32_t n, const double* l, std::int64_t ldl,
                         double* b, std::int64_t ldb)
{
    if (rows == 0 || n == 0) {
        return;
    }
    singleThreaded();
    cblas_dtrsm(CblasRowMajor, CblasRight, CblasLower, CblasNoTrans, CblasUnit, rows, n, 1.0, l,
                size(ldl), b, size(ldb));
}

std::int32_t factorColumnMajor(std::int32_t m, std::int32_t n, double* a, std::int64_t lda,
                               std::int32_t* pivots)
{
    const std::int32_t steps = m < n ? m : n;
    if (steps == 0) {
        return -1;
    }
    singleThreaded();
    std::vector<lapack_int> found(static_cast<std::size_t>(steps));
    const lapack_int info =
        LAPACKE_dgetrf_work(LAPACK_COL_MAJOR, m, n, a, static_cast<lapack_int>(lda), found.data());
    for (std::int32_t i = 0; i < steps; ++i) {
        pivots[i] = static_cast<std::int32_t>(found[static_cast<std::size_t>(i)] - 1);
    }
    return info > 0 ? static_cast<std::int32_t>(info - 1) : -1;
}

const char* kernelName()
{
    return openblas_get_corename();
}

} // namespace mathmatrix::lapack
