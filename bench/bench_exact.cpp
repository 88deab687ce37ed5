// The exact library against FLINT's own calls on the same operands, side by side in one run:
// the determinant (fmpz_mat_det), the inverse (fmpq_mat_inv) and Solve with one right-hand
// side (fmpq_mat_solve), on random integers -9 .. 9. The library's runs can be cancelled
// between word-size primes; FLINT's cannot. Usage: bench_exact [Google Benchmark options];
// bench/exact_compare puts the ratios and sympy's times side by side.
#include "exact/exact.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <flint/fmpq_mat.h>
#include <flint/fmpz_mat.h>
#include <random>

namespace {

exact::RationalMatrix randomIntegers(std::int32_t rows, std::int32_t cols, std::uint32_t seed)
{
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> digit(-9, 9);
    exact::RationalMatrix m(rows, cols);
    for (std::int32_t i = 0; i < rows; ++i) {
        for (std::int32_t j = 0; j < cols; ++j) {
            m.set(i, j, digit(generator));
        }
    }
    return m;
}

// A Progress that is called and never cancels, as the window's is.
bool goOn(double)
{
    return true;
}

void ExactDeterminant(benchmark::State& state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    exact::SetThreadCount(static_cast<std::int32_t>(state.range(1)));
    const exact::RationalMatrix a = randomIntegers(n, n, 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.Determinant(goOn));
    }
}

void FlintDeterminant(benchmark::State& state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    const exact::RationalMatrix a = randomIntegers(n, n, 1);
    fmpz_mat_t integer;
    fmpz_mat_init(integer, n, n);
    fmpq_mat_get_fmpz_mat(integer, a.raw());
    fmpz_t det;
    fmpz_init(det);
    for (auto _ : state) {
        fmpz_mat_det(det, integer);
    }
    fmpz_clear(det);
    fmpz_mat_clear(integer);
}

void ExactInverse(benchmark::State& state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    exact::SetThreadCount(static_cast<std::int32_t>(state.range(1)));
    const exact::RationalMatrix a = randomIntegers(n, n, 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.Inverse(goOn));
    }
}

void FlintInverse(benchmark::State& state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    const exact::RationalMatrix a = randomIntegers(n, n, 2);
    fmpq_mat_t inverse;
    fmpq_mat_init(inverse, n, n);
    for (auto _ : state) {
        fmpq_mat_inv(inverse, a.raw());
    }
    fmpq_mat_clear(inverse);
}

void ExactSolve(benchmark::State& state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    exact::SetThreadCount(static_cast<std::int32_t>(state.range(1)));
    const exact::RationalMatrix a = randomIntegers(n, n, 3);
    const exact::RationalMatrix b = randomIntegers(n, 1, 4);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.Solve(b, goOn));
    }
}

void FlintSolve(benchmark::State& state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    const exact::RationalMatrix a = randomIntegers(n, n, 3);
    const exact::RationalMatrix b = randomIntegers(n, 1, 4);
    fmpq_mat_t x;
    fmpq_mat_init(x, n, 1);
    for (auto _ : state) {
        fmpq_mat_solve(x, a.raw(), b.raw());
    }
    fmpq_mat_clear(x);
}

void ExactMultiply(benchmark::State& state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    exact::SetThreadCount(static_cast<std::int32_t>(state.range(1)));
    const exact::RationalMatrix a = randomIntegers(n, n, 5).Inverse();
    const exact::RationalMatrix b = randomIntegers(n, n, 6);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.Multiply(b, goOn));
    }
}

void FlintMultiply(benchmark::State& state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    const exact::RationalMatrix a = randomIntegers(n, n, 5).Inverse();
    const exact::RationalMatrix b = randomIntegers(n, n, 6);
    fmpq_mat_t c;
    fmpq_mat_init(c, n, n);
    for (auto _ : state) {
        fmpq_mat_mul(c, a.raw(), b.raw());
    }
    fmpq_mat_clear(c);
}

} // namespace

// The orders of the targets: Det and Solve at 500, Inv at 200; the smaller ones show the trend
// and are those the sympy comparison takes (Inv 50, Det 100).
// The library's runs take a second argument, the worker count (0: one per CPU, as in the
// window); FLINT's calls use one thread.
BENCHMARK(ExactDeterminant)
    ->Args({100, 1})
    ->Args({500, 1})
    ->Args({500, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FlintDeterminant)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(ExactInverse)
    ->Args({50, 1})
    ->Args({200, 1})
    ->Args({200, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FlintInverse)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(ExactSolve)->Args({500, 1})->Args({500, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(FlintSolve)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(ExactMultiply)->Args({100, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(FlintMultiply)->Arg(100)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
