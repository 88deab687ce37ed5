#include "bench_support.h"

#include "mathmatrix/errors.h"

namespace {

// The determinant of a random matrix of order 300 and more lies beyond the double range, so
// the matrix is scaled down until it fits; the work is that of the elimination either way.
std::unique_ptr<mathmatrix::Matrix> inRange(std::int32_t n)
{
    auto a = bench::randomMatrix(n);
    for (;;) {
        try {
            a->Determinant();
            break;
        } catch (const mathmatrix::FloatingPointError&) {
            a = a->MultiplyByNumber(0.5);
        }
    }
    return a;
}

void Determinant(benchmark::State& state)
{
    const bench::Workers workers(state);
    const auto a = inRange(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        a->DeterminantStale = 1; // the cache would answer without computing
        benchmark::DoNotOptimize(a->Determinant());
    }
    bench::reportSteps(state, bench::eliminationSteps(state.range(0)));
}
BENCHMARK(Determinant)->Apply(bench::shapes);

void DeterminantPivoting(benchmark::State& state)
{
    const bench::Workers workers(state);
    const auto a = inRange(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(a->DeterminantPivoting());
    }
    bench::reportSteps(state, bench::eliminationSteps(state.range(0)));
}
BENCHMARK(DeterminantPivoting)->Apply(bench::shapes);

} // namespace

BENCHMARK_MAIN();
