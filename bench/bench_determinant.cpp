#include "bench_support.h"

#include "mathmatrix/errors.h"

namespace {

// The determinant of a random matrix of order 300 and more lies beyond the double range, so
// the matrix is scaled down until it fits; the work is that of the elimination either way.
void Determinant(benchmark::State& state)
{
    const bench::Workers workers(state);
    const auto n = static_cast<std::int32_t>(state.range(0));
    auto a = bench::randomMatrix(n);
    for (;;) {
        try {
            a->Determinant();
            break;
        } catch (const mathmatrix::FloatingPointError&) {
            a = a->MultiplyByNumber(0.5);
        }
    }
    for (auto _ : state) {
        a->DeterminantStale = 1; // the cache would answer without computing
        benchmark::DoNotOptimize(a->Determinant());
    }
    bench::reportSteps(state, bench::eliminationSteps(n));
}
BENCHMARK(Determinant)->Apply(bench::shapes);

} // namespace

BENCHMARK_MAIN();
