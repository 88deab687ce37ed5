// The exact library against FLINT's own calls on the same operands, side by side in one run:
// the determinant (fmpz_mat_det), the inverse (fmpq_mat_inv) and Solve with one right-hand
// side (fmpq_mat_solve), on random integers -9 .. 9; the triangular form and LU against
// FLINT's fraction-free LU (fmpz_mat_fflu on the rows cleared of denominators, then one
// division an entry), on integers -9 .. 9 and on fractions n/d, |n| <= 99, 1 <= d <= 9. The
// library's runs can be cancelled between word-size primes; FLINT's cannot. Usage: bench_exact
// [Google Benchmark options]; bench/exact_compare puts the ratios and sympy's times side by side.
#include "exact/exact.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <flint/fmpq_mat.h>
#include <flint/fmpz_mat.h>
#include <flint/fmpz_vec.h>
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

// Entries n / d with |n| <= 99 and 1 <= d <= 9, as RndF fills the editor.
exact::RationalMatrix randomFractions(std::int32_t n, std::uint32_t seed)
{
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> numerator(-99, 99);
    std::uniform_int_distribution<int> denominator(1, 9);
    exact::RationalMatrix m(n, n);
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t j = 0; j < n; ++j) {
            const int top = numerator(generator);
            m.set(i, j, top, denominator(generator));
        }
    }
    return m;
}

// The operand of the elimination benchmarks: range(2) 0 for integers, 1 for fractions.
exact::RationalMatrix eliminationOperand(const benchmark::State& state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    return state.range(2) == 0 ? randomIntegers(n, n, 7) : randomFractions(n, 7);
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

void ExactTriangular(benchmark::State& state)
{
    exact::SetThreadCount(static_cast<std::int32_t>(state.range(1)));
    const exact::RationalMatrix a = eliminationOperand(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.Triangular(goOn));
    }
}

void ExactDecomposeLU(benchmark::State& state)
{
    exact::SetThreadCount(static_cast<std::int32_t>(state.range(1)));
    const exact::RationalMatrix a = eliminationOperand(state);
    exact::RationalMatrix l(a.rows(), a.rows());
    exact::RationalMatrix u(a.rows(), a.rows());
    for (auto _ : state) {
        a.DecomposeLU(l, u, goOn);
    }
}

// FLINT's route to the same triangular form (and LU) on these operands, whose pivots are all
// on the diagonal: rows cleared of denominators (B = S A), Bareiss' fraction-free LU of B,
// and U(i, j) = B'(i, j) / (B'(i - 1, i - 1) s_i); with lower, also
// L(p, k) = B'(p, k) s_k / (B'(k, k) s_p).
void flintElimination(const exact::RationalMatrix& a, bool lower)
{
    const slong n = a.rows();
    fmpz_mat_t integer;
    fmpz_mat_init(integer, n, n);
    fmpz* scales = _fmpz_vec_init(n);
    fmpq_mat_get_fmpz_mat_rowwise(integer, scales, a.raw());
    fmpz_t det;
    fmpz_init(det);
    fmpz_mat_fflu(integer, det, nullptr, integer, 0);
    fmpq_mat_t u;
    fmpq_mat_init(u, n, n);
    fmpq_mat_t l;
    fmpq_mat_init(l, lower ? n : 0, lower ? n : 0);
    fmpz_t divisor;
    fmpz_init(divisor);
    fmpz_t top;
    fmpz_init(top);
    for (slong i = 0; i < n; ++i) {
        if (i == 0) {
            fmpz_set(divisor, scales + i);
        } else {
            fmpz_mul(divisor, fmpz_mat_entry(integer, i - 1, i - 1), scales + i);
        }
        for (slong j = i; j < n; ++j) {
            fmpq_set_fmpz_frac(fmpq_mat_entry(u, i, j), fmpz_mat_entry(integer, i, j), divisor);
        }
        if (lower) {
            fmpq_one(fmpq_mat_entry(l, i, i));
            for (slong k = 0; k < i; ++k) {
                fmpz_mul(top, fmpz_mat_entry(integer, i, k), scales + k);
                fmpz_mul(divisor, fmpz_mat_entry(integer, k, k), scales + i);
                fmpq_set_fmpz_frac(fmpq_mat_entry(l, i, k), top, divisor);
            }
        }
    }
    fmpz_clear(top);
    fmpz_clear(divisor);
    fmpq_mat_clear(l);
    fmpq_mat_clear(u);
    fmpz_clear(det);
    _fmpz_vec_clear(scales, n);
    fmpz_mat_clear(integer);
}

void FlintTriangular(benchmark::State& state)
{
    const exact::RationalMatrix a = eliminationOperand(state);
    for (auto _ : state) {
        flintElimination(a, false);
    }
}

void FlintDecomposeLU(benchmark::State& state)
{
    const exact::RationalMatrix a = eliminationOperand(state);
    for (auto _ : state) {
        flintElimination(a, true);
    }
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

// Tri and LU at 500 (third argument 0: integers, 1: fractions; the second the library's worker
// count as above). FLINT's route runs on one thread and takes 1 there, so that the names pair.
// The library's Tri and LU runs: the sympy comparison's orders, and 500 on one worker and on
// all, integers and fractions.
void eliminationArgs(benchmark::internal::Benchmark* b)
{
    b->Args({50, 1, 0})->Args({100, 1, 0});
    for (const int kind : {0, 1}) {
        b->Args({500, 1, kind})->Args({500, 0, kind});
    }
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(ExactTriangular)->Apply(eliminationArgs);
BENCHMARK(FlintTriangular)
    ->Args({100, 1, 0})
    ->Args({500, 1, 0})
    ->Args({500, 1, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ExactDecomposeLU)->Apply(eliminationArgs);
BENCHMARK(FlintDecomposeLU)->Args({500, 1, 0})->Args({500, 1, 1})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
