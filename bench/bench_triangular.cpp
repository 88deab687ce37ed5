/*
 * Times Triangular on a repeatable random matrix for each shared shape, and derives the step rate
 * from the dense elimination count.
 */
#include "bench_support.h"

namespace {

void Triangular(benchmark::State& state)
{
    const bench::Workers workers(state);
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto a = bench::randomMatrix(n);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a->Triangular());
    }
    bench::reportSteps(state, bench::eliminationSteps(n));
}
BENCHMARK(Triangular)->Apply(bench::shapes);

} // namespace

BENCHMARK_MAIN();
