// Reading (ReadEditor) and showing (ShowValue) a large editor, per cell, and the bytes the grid
// holds per filled cell. Driven through the handlers that use them: "+" reads the editor into
// the first operand; selecting a stored item shows its value. Arguments: the order n and the
// worker count (SetThreadCount; 0 for one per hardware thread); times are wall-clock.
#include "../bench_support.h"
#include "memory_platform.h"

#include "main/form/main.h"
#include "mathmatrix/mathmatrix.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace workspace {
namespace {

using bench::Workers;

// Entries with full 15-digit texts ("142.857142857143", "-0.000123456789012346"), the longest
// texts the editor writes for results.
std::unique_ptr<mathmatrix::Matrix> sample(int n, double scale)
{
    auto matrix = std::make_unique<mathmatrix::Matrix>(n, n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            matrix->SetCell(r, c, scale * (r * n + c + 1) / 7.0 * ((r + c) % 2 ? -1 : 1));
    return matrix;
}

void setCounters(benchmark::State& state, const TFormMain& form, int n)
{
    const double cells = double(n) * n;
    state.counters["s/cell"] = benchmark::Counter(
        cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["bytes/cell"] = double(form.SGMatrix.storeBytes()) / form.SGMatrix.filledCells();
}

ListItem& store(TFormMain& form, std::unique_ptr<mathmatrix::MatrixObject> value)
{
    ListItem& item = form.LVMatrix.addItem();
    item.setValue(std::move(value));
    return item;
}

void ReadEditor(benchmark::State& state, char separator)
{
    const int n = static_cast<int>(state.range(0));
    const Workers workers(state);
    MemoryPlatform platform(separator);
    TFormMain form(platform);
    form.LVMatrixChange(&store(form, sample(n, 1.0)));
    for (auto _ : state) {
        form.BtnPlusClick();
        benchmark::DoNotOptimize(form.firstOperand());
    }
    setCounters(state, form, n);
}

void ShowValue(benchmark::State& state, char separator)
{
    const int n = static_cast<int>(state.range(0));
    const Workers workers(state);
    MemoryPlatform platform(separator);
    TFormMain form(platform);
    // Two values of the same size in turn, so that every cell is written each time.
    ListItem* const items[] = {&store(form, sample(n, 1.0)), &store(form, sample(n, 3.0))};
    int next = 0;
    for (auto _ : state) {
        form.LVMatrixChange(items[next]);
        next ^= 1;
    }
    setCounters(state, form, n);
}

void sizes(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({"n", "workers"})->Args({1000, 1})->Args({1000, 0});
    bench->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_CAPTURE(ReadEditor, Point, '.')->Apply(sizes);
BENCHMARK_CAPTURE(ReadEditor, Comma, ',')->Apply(sizes);
BENCHMARK_CAPTURE(ShowValue, Point, '.')->Apply(sizes);
BENCHMARK_CAPTURE(ShowValue, Comma, ',')->Apply(sizes);

} // namespace
} // namespace workspace
