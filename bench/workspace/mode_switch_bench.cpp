// Switching the Exact box off with a large editor of fractions: every fraction cell is rewritten
// as the double nearest to it. Arguments: the order n. The texts are put back between runs
// (not timed), so that each run converts every cell; times are wall-clock, and the CPU time is
// the calling (interface) thread's; "writing ms" is the part after the long job. InlineReference is
// the same conversion as one loop on the calling thread, for the ratio.
#include "memory_platform.h"

#include "main/form/main.h"
#include "main/text/number_text.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace workspace {
namespace {

// Fractions of two to four digits over each, as exact results of small operands look.
void fillFractions(TFormMain& form, int n)
{
    form.CSpinEditMatrixRows.setValue(n);
    form.CSpinEditMatrixCols.setValue(n);
    const StringGrid::BulkUpdate bulk(form.SGMatrix);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            form.SGMatrix.setCell(c, r,
                                  std::to_string((r * 31 + c * 17) % 9973 - 4986) + "/" +
                                      std::to_string((r * 7 + c * 13) % 997 + 2));
}

void LeaveExactMode(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    MemoryPlatform platform;
    TFormMain form(platform);
    // The job reports last when it has converted everything: what follows is the writing of
    // the texts, on the interface thread, after the progress dialog has gone.
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastReport;
    platform.watchProgress([&lastReport](double) { lastReport = Clock::now(); });
    double writing = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        fillFractions(form, n);
        form.CBExact.setChecked(true);
        form.CBExactClick();
        form.CBExact.setChecked(false);
        state.ResumeTiming();
        form.CBExactClick();
        writing += std::chrono::duration<double, std::milli>(Clock::now() - lastReport).count();
    }
    state.counters["s/cell"] = benchmark::Counter(
        double(n) * n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["writing ms"] = writing / static_cast<double>(state.iterations());
}

// A stored matrix of the other mode shown in the editor (selecting it in the list): a
// floating one in exact mode becomes fractions, an exact one in the floating mode doubles.
void ShowAcrossModes(benchmark::State& state, bool exactItem)
{
    const int n = static_cast<int>(state.range(0));
    MemoryPlatform platform;
    TFormMain form(platform);
    fillFractions(form, n);
    form.CBExact.setChecked(exactItem);
    form.BtnAddClick();
    form.CBExact.setChecked(!exactItem);
    ListItem* const item = form.LVMatrix.item(0);
    for (auto _ : state) {
        form.LVMatrix.userSelect(nullptr);
        form.LVMatrixChange(item);
    }
}

void InlineReference(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    MemoryPlatform platform;
    TFormMain form(platform);
    for (auto _ : state) {
        state.PauseTiming();
        fillFractions(form, n);
        state.ResumeTiming();
        std::vector<std::pair<std::pair<int, int>, std::string>> rewrites;
        form.SGMatrix.forEachFilled([&](int col, int row, std::string_view text) {
            if (text.find('/') == std::string_view::npos)
                return;
            if (const auto value = exact::Rational::parse(text)) {
                const double nearest = value->toDouble();
                if (std::isfinite(nearest))
                    rewrites.push_back({{col, row}, numberToText(nearest, '.')});
            }
        });
        const StringGrid::BulkUpdate bulk(form.SGMatrix);
        for (const auto& [cell, text] : rewrites)
            form.SGMatrix.setCell(cell.first, cell.second, text);
    }
}

BENCHMARK(LeaveExactMode)
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

BENCHMARK_CAPTURE(ShowAcrossModes, FloatingInExact, false)
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK_CAPTURE(ShowAcrossModes, ExactInFloating, true)
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(InlineReference)
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
} // namespace workspace
