// Operands, shapes and counters shared by the value library's benchmarks.
//
// Every benchmark takes two arguments: the order n and the worker count (SetThreadCount).
// Times are wall-clock times; "steps/s" counts multiply-add steps of the extended kernels per
// second of wall time, "steps/s/worker" the same per worker.
#pragma once

#include "mathmatrix/mathmatrix.h"
#include "mathmatrix/random.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <thread>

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

// A matrix of integers -32767 .. 32767 as "Rnd" makes them, the same on every run.
inline std::unique_ptr<mathmatrix::Matrix> randomIntegerMatrix(std::int32_t n,
                                                               std::int64_t seconds = 1)
{
    mathmatrix::SetRandomClock([seconds] { return seconds; });
    auto m = std::make_unique<mathmatrix::Matrix>(n, n);
    m->FillRandomIntegers();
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

// "steps" per operation, "steps/s" over the measured (wall) time, and per worker.
inline void reportSteps(benchmark::State& state, double stepsPerOperation)
{
    state.counters["steps"] = stepsPerOperation;
    state.counters["steps/s"] =
        benchmark::Counter(stepsPerOperation, benchmark::Counter::kIsIterationInvariantRate);
    // Worker count 0 is the library's default, which follows the CPUs the process may use.
    const std::int64_t workers = state.range(1) > 0 ? state.range(1) : mathmatrix::ThreadCount();
    state.counters["steps/s/worker"] = benchmark::Counter(
        stepsPerOperation / double(workers), benchmark::Counter::kIsIterationInvariantRate);
}

// The worker count of the benchmark's second argument, for the run of one benchmark.
class Workers
{
public:
    explicit Workers(const benchmark::State& state)
    {
        mathmatrix::SetThreadCount(static_cast<std::int32_t>(state.range(1)));
    }
    ~Workers() { mathmatrix::SetThreadCount(0); }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
};

inline std::int64_t hardwareThreads()
{
    return std::max<std::int64_t>(1, std::thread::hardware_concurrency());
}

// Orders 100, 300 and 1000 on one worker; 1000 and 2000 on 2 workers and on every hardware
// thread, and 2000 on one for the speed-up; 1000 on the default count (worker count 0), which
// bench/summary runs under one-CPU and two-CPU affinity masks.
inline void shapes(benchmark::internal::Benchmark* b)
{
    for (const std::int64_t n : {100, 300, 1000}) {
        b->Args({n, 1});
    }
    b->Args({1000, 0});
    b->Args({2000, 1});
    for (const std::int64_t n : {1000, 2000}) {
        b->Args({n, 2});
        b->Args({n, hardwareThreads()});
    }
    b->ArgNames({"n", "workers"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace bench
