// Operands and counters shared by the value library's benchmarks.
#pragma once

#include "mathmatrix/mathmatrix.h"
#include "mathmatrix/random.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>

namespace bench {

// A matrix of signed quotients as "RndF" makes them, the same on every run.
inline std::unique_ptr<mathmatrix::Matrix> randomMatrix(std::int32_t n, std::int64_t seconds = 1)
{
    mathmatrix::SetRandomClock([seconds] { return seconds; });
    auto m = std::make_unique<mathmatrix::Matrix>(n, n);
    m->FillRandomReals();
    mathmatrix::SetRandomClock({});
    return m;
}

// Multiply-subtract steps of a dense elimination of order n: column i updates n-1-i rows in
// n-i places each.
inline double eliminationSteps(std::int64_t n)
{
    double steps = 0.0;
    for (std::int64_t i = 0; i < n; ++i) {
        steps += double(n - 1 - i) * double(n - i);
    }
    return steps;
}

// "steps" per operation and "steps/s" over the measured time.
inline void reportSteps(benchmark::State& state, double stepsPerOperation)
{
    state.counters["steps"] = stepsPerOperation;
    state.counters["steps/s"] =
        benchmark::Counter(stepsPerOperation, benchmark::Counter::kIsIterationInvariantRate);
}

inline void orders(benchmark::internal::Benchmark* b)
{
    b->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
}

} // namespace bench
