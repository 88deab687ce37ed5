#include "bench_support.h"

namespace {

void Multiply(benchmark::State& state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto a = bench::randomMatrix(n, 1);
    const auto b = bench::randomMatrix(n, 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a->Multiply(*b));
    }
    bench::reportSteps(state, double(n) * n * n);
}
BENCHMARK(Multiply)->Apply(bench::orders);

} // namespace

BENCHMARK_MAIN();
