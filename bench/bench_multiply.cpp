#include "bench_support.h"

namespace {

// "RndF" operands: fractions, so every step runs in the extended kernel.
void Multiply(benchmark::State& state)
{
    const bench::Workers workers(state);
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto a = bench::randomMatrix(n, 1);
    const auto b = bench::randomMatrix(n, 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a->Multiply(*b));
    }
    bench::reportSteps(state, double(n) * n * n);
}
BENCHMARK(Multiply)->Apply(bench::shapes);

// "Rnd" operands: integers of at most 32767, whose product takes the exact double kernel.
void MultiplyIntegers(benchmark::State& state)
{
    const bench::Workers workers(state);
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto a = bench::randomIntegerMatrix(n, 1);
    const auto b = bench::randomIntegerMatrix(n, 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a->Multiply(*b));
    }
    bench::reportSteps(state, double(n) * n * n);
}
BENCHMARK(MultiplyIntegers)->Apply(bench::shapes);

} // namespace

BENCHMARK_MAIN();
