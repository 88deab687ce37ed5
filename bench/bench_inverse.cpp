#include "bench_support.h"

#include <algorithm>

namespace {

// Forward elimination of the matrix (n^3/3 steps), of the unit columns below their diagonal
// (n^3/6) and back substitution of n columns (n^3/2).
double inverseSteps(std::int64_t n)
{
    double steps = bench::eliminationSteps(n);
    for (std::int64_t i = 0; i < n; ++i) {
        steps += double(n - 1 - i) * double(i + 1); // unit columns 0 .. i of the pivot row
        steps += double(n - 1 - i) * double(n);     // back substitution of row i
    }
    return steps;
}

void Inverse(benchmark::State& state)
{
    const bench::Workers workers(state);
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto a = bench::randomMatrix(n);
    for (auto _ : state) {
        // The determinant comes from the inverse's own elimination; a cached one would spare
        // nothing else.
        a->DeterminantStale = 1;
        benchmark::DoNotOptimize(a->Inverse());
    }
    bench::reportSteps(state, inverseSteps(n));
}
BENCHMARK(Inverse)->Apply(bench::shapes);

void InversePivoting(benchmark::State& state)
{
    const bench::Workers workers(state);
    const auto a = bench::randomMatrix(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(a->InversePivoting());
    }
    bench::reportSteps(state, inverseSteps(state.range(0)));
}
BENCHMARK(InversePivoting)->Apply(bench::shapes);

// Forward elimination of the matrix and of m right-hand columns, back substitution of m.
template <bool kFull> void SolvePivoting(benchmark::State& state)
{
    const bench::Workers workers(state);
    const auto n = static_cast<std::int32_t>(state.range(0));
    const std::int32_t m = kFull ? n : 1;
    const auto a = bench::randomMatrix(n);
    const auto b = bench::randomMatrix(n, 2);
    mathmatrix::Matrix right(n, m);
    for (std::int32_t i = 0; i < n; ++i) {
        std::copy(b->Entries[i], b->Entries[i] + m, right.Entries[i]);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(a->SolvePivoting(right));
    }
    const double columns = m;
    bench::reportSteps(state, bench::eliminationSteps(n) + columns * double(n) * double(n));
}
BENCHMARK(SolvePivoting<false>)->Name("SolvePivotingOneColumn")->Apply(bench::shapes);
BENCHMARK(SolvePivoting<true>)->Name("SolvePivotingNColumns")->Apply(bench::shapes);

} // namespace

BENCHMARK_MAIN();
