#include "bench_support.h"

namespace {

// Row k subtracts L[k][j] times row j of U from the n-1-j places after j, for j < k.
double decompositionSteps(std::int64_t n)
{
    double steps = 0.0;
    for (std::int64_t k = 0; k < n; ++k) {
        for (std::int64_t j = 0; j < k; ++j) {
            steps += double(n - 1 - j);
        }
    }
    return steps;
}

void DecomposeLU(benchmark::State& state)
{
    const bench::Workers workers(state);
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto a = bench::randomMatrix(n);
    mathmatrix::Matrix l(n);
    mathmatrix::Matrix u(n);
    for (auto _ : state) {
        a->DecomposeLU(l, u);
        benchmark::ClobberMemory();
    }
    bench::reportSteps(state, decompositionSteps(n));
}
BENCHMARK(DecomposeLU)->Apply(bench::shapes);

} // namespace

BENCHMARK_MAIN();
