// The straightforward single-threaded loops that the library's kernels are measured against:
// the order of every operation written entry by entry through GetCell and SetCell (the loops
// the tests compare the library with bit for bit), and the inverse as one Solve per column.
#include "bench_support.h"
#include "reference.h"

namespace {

void orders(benchmark::internal::Benchmark* b)
{
    b->Args({300, 1})->Args({1000, 1});
    b->ArgNames({"n", "workers"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

void PlainMultiply(benchmark::State& state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto a = bench::randomMatrix(n, 1);
    const auto b = bench::randomMatrix(n, 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(mathmatrix::testing::referenceProduct(*a, *b));
    }
    bench::reportSteps(state, double(n) * n * n);
}
BENCHMARK(PlainMultiply)->Apply(orders);

void PlainTriangular(benchmark::State& state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto a = bench::randomMatrix(n);
    for (auto _ : state) {
        benchmark::DoNotOptimize(mathmatrix::testing::referenceTriangular(*a));
    }
    bench::reportSteps(state, bench::eliminationSteps(n));
}
BENCHMARK(PlainTriangular)->Apply(orders);

// Doolittle's loop computes every position, the scratch half included: about 2n^3/3 steps, of
// which the library's count (n^3/3) is reported, as for DecomposeLU.
void PlainDecomposeLU(benchmark::State& state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto a = bench::randomMatrix(n);
    mathmatrix::Matrix l(n);
    mathmatrix::Matrix u(n);
    for (auto _ : state) {
        mathmatrix::testing::referenceDecomposeLU(*a, l, u);
        benchmark::ClobberMemory();
    }
    double steps = 0.0;
    for (std::int64_t k = 0; k < n; ++k) {
        steps += double(k) * double(n - 1) - double(k) * double(k - 1) / 2.0;
    }
    bench::reportSteps(state, steps);
}
BENCHMARK(PlainDecomposeLU)->Apply(orders);

// One forward elimination and back substitution per column: n^4/3 steps and more; only the
// time is comparable with Inverse.
void PlainInverse(benchmark::State& state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto a = bench::randomMatrix(n);
    for (auto _ : state) {
        mathmatrix::Matrix result(n, n);
        mathmatrix::Matrix e(n, 1);
        for (std::int32_t i = 0; i < n; ++i) {
            if (i > 0) {
                e.SetCell(i - 1, 0, 0.0);
            }
            e.SetCell(i, 0, 1.0);
            const auto x = mathmatrix::testing::referenceSolve(*a, e);
            for (std::int32_t j = 0; j < n; ++j) {
                result.SetCell(j, i, x->GetCell(j, 0));
            }
        }
        benchmark::DoNotOptimize(result.Entries);
    }
}
BENCHMARK(PlainInverse)
    ->Args({100, 1})
    ->Args({300, 1})
    ->ArgNames({"n", "workers"})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
