// Exact mode's large results: computing the exact inverse of a 200 x 200 matrix of one-digit
// integers (entries of some 330 digits over a 333-digit determinant, about 27 MB of fraction
// text) and showing it in the editor, side by side, so that their ratio can be read off one run;
// and the whole Inv key (reading the editor, inverting, showing).
#include "memory_platform.h"

#include "main/controls/values.h"
#include "main/form/main.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <random>

namespace workspace {
namespace {

constexpr int kOrder = 200;

exact::RationalMatrix digits(int n)
{
    std::mt19937 generator(24);
    std::uniform_int_distribution<int> digit(-9, 9);
    exact::RationalMatrix matrix(n, n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            matrix.set(r, c, digit(generator));
    return matrix;
}

const exact::RationalMatrix& inverse()
{
    static const exact::RationalMatrix value = digits(kOrder).Inverse();
    return value;
}

void ExactInverse(benchmark::State& state)
{
    const exact::RationalMatrix a = digits(kOrder);
    for (auto _ : state)
        benchmark::DoNotOptimize(a.Inverse());
}

void ExactShowInverse(benchmark::State& state)
{
    MemoryPlatform platform;
    TFormMain form(platform);
    form.CBExact.setChecked(true);
    // The inverse and its negative in turn, so that every cell is written each time.
    ListItem& first = form.LVMatrix.addItem();
    first.setValue(std::make_unique<ExactMatrix>(inverse()));
    ListItem& second = form.LVMatrix.addItem();
    second.setValue(std::make_unique<ExactMatrix>(inverse().MultiplyByNumber(exact::Rational(-1))));
    ListItem* const items[] = {&first, &second};
    int next = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        form.LVMatrixChange(items[next]);
        next ^= 1;
    }
    form.SGMatrix.forEachFilled(
        [&bytes](int, int, std::string_view text) { bytes += text.size(); });
    state.counters["MB of text"] = double(bytes) / 1e6;
}

void ExactInvKey(benchmark::State& state)
{
    MemoryPlatform platform;
    TFormMain form(platform);
    form.CBExact.setChecked(true);
    ListItem& item = form.LVMatrix.addItem();
    item.setValue(std::make_unique<ExactMatrix>(digits(kOrder)));
    for (auto _ : state) {
        state.PauseTiming();
        form.LVMatrixChange(&item);
        state.ResumeTiming();
        form.BtnInvClick();
    }
}

BENCHMARK(ExactInverse)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(ExactShowInverse)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(ExactInvKey)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
} // namespace workspace
