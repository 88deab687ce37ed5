// The catalogue's functions of the value library: Power against the one product it is made of
// (the time ratio is the number of products), the norms and the entry-wise products.
#include "bench_support.h"

#include "mathmatrix/lapack/lapack.h"
#include "mathmatrix/row_echelon.h"

#include <cmath>
#include <initializer_list>
#include <random>

namespace {

std::unique_ptr<mathmatrix::Matrix> stochasticMatrix(std::int32_t n);

void Product(benchmark::State& state)
{
    // Workers sets the library's thread count from range(1) and puts it back to 0 on destruction,
    // so it must outlive the loop.
    const bench::Workers workers(state);
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto a = stochasticMatrix(n);
    for (auto _ : state)
        benchmark::DoNotOptimize(a->Multiply(*a));
}
// Order and worker count match Power's; otherwise the ratio of the two times would not count
// products.
BENCHMARK(Product)->Args({200, 1})->ArgNames({"n", "workers"})->Unit(benchmark::kMillisecond);

// A row-stochastic matrix (positive entries, each row summing to 1): its powers converge to a
// matrix of the same kind, so even A^1000000 stays finite and clear of underflow.
std::unique_ptr<mathmatrix::Matrix> stochasticMatrix(std::int32_t n)
{
    auto a = bench::randomMatrix(n);
    for (std::int32_t i = 0; i < n; ++i) {
        // Adding 1.0 to the absolute value keeps the sum at n or more, so the division never meets
        // zero: -0.5 and 2.0 become 1.5 and 3.0, sum 4.5, then 1/3 and 2/3.
        double sum = 0.0;
        for (std::int32_t j = 0; j < n; ++j)
            sum += a->Entries[i][j] = std::fabs(a->Entries[i][j]) + 1.0;
        for (std::int32_t j = 0; j < n; ++j)
            a->Entries[i][j] /= sum;
    }
    return a;
}

void Power(benchmark::State& state)
{
    const bench::Workers workers(state);
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto k = static_cast<std::int32_t>(state.range(2));
    const auto a = stochasticMatrix(n);
    for (auto _ : state)
        benchmark::DoNotOptimize(a->Power(k));
    const auto products = double(mathmatrix::Matrix::PowerProducts(k));
    state.counters["products"] = products;
    // k must be above 1, since log2(1) is 0; k = 2 divides by 1, k = 1000 by about 9.97.
    state.counters["products/log2(k)"] = products / std::log2(double(k));
}
// With plain repeated squaring each set bit of k after the first costs one extra product: 524287
// (2^19 - 1) would take 18 + 18 products, the larger 1000000 only 19 + 6.
BENCHMARK(Power)
    ->Args({200, 1, 2})
    ->Args({200, 1, 1000})
    ->Args({200, 1, 1000000})
    ->Args({200, 1, 524287})
    ->ArgNames({"n", "workers", "k"})
    ->Unit(benchmark::kMillisecond);

// The norm is a template argument, so one body serves all three. A call through a member pointer
// cannot use default arguments, hence the explicit {} for an empty Progress.
template <double (mathmatrix::Matrix::*norm)(const mathmatrix::Progress&) const>
void Norm(benchmark::State& state)
{
    const bench::Workers workers(state);
    const auto a = bench::randomMatrix(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(((*a).*norm)({}));
}

void normShapes(benchmark::internal::Benchmark* b)
{
    b->Args({2000, 1})->Args({2000, 2})->Args({2000, bench::hardwareThreads()});
    // Wall time is needed with several workers: the default CPU time covers the calling thread
    // alone.
    b->ArgNames({"n", "workers"})->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(Norm<&mathmatrix::Matrix::NormOne>)->Name("NormOne")->Apply(normShapes);
BENCHMARK(Norm<&mathmatrix::Matrix::NormInfinity>)->Name("NormInfinity")->Apply(normShapes);
BENCHMARK(Norm<&mathmatrix::Matrix::NormFrobenius>)->Name("NormFrobenius")->Apply(normShapes);

void Hadamard(benchmark::State& state)
{
    const bench::Workers workers(state);
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto a = bench::randomMatrix(n, 1);
    const auto b = bench::randomMatrix(n, 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(a->Hadamard(*b));
}
BENCHMARK(Hadamard)->Apply(normShapes);

// A 2025 x 2025 result, as large as a 2000 x 2000 Hadamard product.
void Kronecker(benchmark::State& state)
{
    const bench::Workers workers(state);
    // The order is fixed, as 45 * 45 = 2025; of normShapes' arguments only the worker count is
    // used, and the reported n stays 2000.
    const auto a = bench::randomMatrix(45, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(a->Kronecker(*a));
}
BENCHMARK(Kronecker)->Apply(normShapes);

// Solve with m right-hand sides against the inverse, both with partial pivoting, at one order.
void SolvePivoting(benchmark::State& state)
{
    const bench::Workers workers(state);
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto a = bench::randomMatrix(n, 1);
    const auto b = bench::randomMatrix(n, 2);
    const auto rhs =
        std::make_unique<mathmatrix::Matrix>(n, static_cast<std::int32_t>(state.range(2)));
    // rhs takes the first m columns of b, so m must not exceed n; at m = 1000 it is the whole of
    // b.
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j < rhs->Cols; ++j)
            rhs->Entries[i][j] = b->Entries[i][j];
    for (auto _ : state)
        benchmark::DoNotOptimize(a->SolvePivoting(*rhs));
}
BENCHMARK(SolvePivoting)
    ->Args({1000, 1, 1})
    ->Args({1000, 1, 1000})
    ->Args({1000, bench::hardwareThreads(), 1})
    ->Args({1000, bench::hardwareThreads(), 1000})
    ->ArgNames({"n", "workers", "m"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void InversePivoting(benchmark::State& state)
{
    const bench::Workers workers(state);
    // The same order and clock value 1 give the matrix that SolvePivoting solves, so its m = 1000
    // runs compare directly with these.
    const auto a = bench::randomMatrix(static_cast<std::int32_t>(state.range(0)), 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(a->InversePivoting());
}
BENCHMARK(InversePivoting)
    ->Args({1000, 1})
    ->Args({1000, bench::hardwareThreads()})
    ->ArgNames({"n", "workers"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The catalogue's functions at the sizes bench/compare_functions measures numpy at: standard
// normal entries from one seed, the same numpy draws its own from (not the same numbers).
std::unique_ptr<mathmatrix::Matrix> normalMatrix(std::int32_t rows, std::int32_t cols,
                                                 std::uint64_t seed)
{
    std::mt19937_64 engine(seed);
    std::normal_distribution<double> draw;
    auto m = std::make_unique<mathmatrix::Matrix>(rows, cols);
    for (std::int32_t i = 0; i < rows; ++i)
        for (std::int32_t j = 0; j < cols; ++j)
            m->Entries[i][j] = draw(engine);
    return m;
}

void CatalogueSolve(benchmark::State& state)
{
    const bench::Workers workers(state);
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto a = normalMatrix(n, n, 1);
    const auto b = normalMatrix(n, 1, 2);
    mathmatrix::Refinement refinement;
    for (auto _ : state)
        benchmark::DoNotOptimize(a->SolvePivoting(*b, {}, &refinement));
    state.counters["corrections"] = refinement.corrections;
}

void CatalogueInverse(benchmark::State& state)
{
    const bench::Workers workers(state);
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto a = normalMatrix(n, n, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(a->InversePivoting());
}

void CataloguePower(benchmark::State& state)
{
    const bench::Workers workers(state);
    const auto a = stochasticMatrix(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(a->Power(1000));
}

void CatalogueKronecker(benchmark::State& state)
{
    const bench::Workers workers(state);
    const auto a = normalMatrix(100, 100, 1);
    const auto b = normalMatrix(30, 30, 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(a->Kronecker(*b));
}

// Rank and the reduced form of the same standard normal matrix: Rank runs the whole elimination
// too, so the two differ only by the result's copy.
void CatalogueRank(benchmark::State& state)
{
    const bench::Workers workers(state);
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto a = normalMatrix(n, n, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(mathmatrix::Rank(*a));
}

void CatalogueReducedRowEchelon(benchmark::State& state)
{
    const bench::Workers workers(state);
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto a = normalMatrix(n, n, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(mathmatrix::ReducedRowEchelon(*a));
}

void catalogueShapes(benchmark::internal::Benchmark* b, std::initializer_list<std::int64_t> sizes)
{
    for (const std::int64_t n : sizes)
        b->Args({n, 1})->Args({n, 0});
    b->ArgNames({"n", "workers"})->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(CatalogueSolve)->Apply([](auto* b) { catalogueShapes(b, {300, 1000, 2000, 5000}); });
BENCHMARK(CatalogueInverse)->Apply([](auto* b) { catalogueShapes(b, {200, 1000}); });
BENCHMARK(CataloguePower)->Apply([](auto* b) { catalogueShapes(b, {200, 1000}); });
BENCHMARK(CatalogueKronecker)->Apply([](auto* b) { catalogueShapes(b, {3000}); });
BENCHMARK(CatalogueRank)->Apply([](auto* b) { catalogueShapes(b, {300, 1000, 2000}); });
BENCHMARK(CatalogueReducedRowEchelon)->Apply([](auto* b) {
    catalogueShapes(b, {300, 1000, 2000});
});

} // namespace

// The kernels OpenBLAS chose for this CPU (OPENBLAS_CORETYPE, where set, chooses them instead),
// in the output's context for bench/compare_functions.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("openblas_kernels", mathmatrix::lapack::kernelName());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
