// How soon the exact operations take a Cancel: for each long operation on random integers
// -9 .. 9 of order n, the longest wall-clock time between two progress reports (from the start
// to the first and from the last to the end included), which bounds the delay of a Cancel.
// Usage: bench_exact_latency [N ...]   (default 500 1000)
#include "exact/exact.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Fills the matrix row by row from a generator seeded by the caller, so the same seed and shape
// give the same entries on every run with the same standard library, and timings stay comparable.
exact::RationalMatrix randomIntegers(std::int32_t rows, std::int32_t cols, std::uint32_t seed)
{
    std::mt19937 generator(seed);
    // Both bounds are inclusive, so zeros occur too.
    std::uniform_int_distribution<int> digit(-9, 9);
    exact::RationalMatrix m(rows, cols);
    for (std::int32_t i = 0; i < rows; ++i) {
        for (std::int32_t j = 0; j < cols; ++j) {
            m.set(i, j, digit(generator));
        }
    }
    return m;
}

using Clock = std::chrono::steady_clock;

// Runs one operation with a callback that timestamps each progress report and keeps the longest
// gap. For reports at 0.2 s and 0.5 s and an end at 0.6 s the gaps are 0.2, 0.3 and 0.1 s, printed
// as 300.0 ms. Exceptions other than Cancelled pass through to the caller.
void measure(const char* name, std::int32_t n,
             const std::function<void(const exact::Progress&)>& run, double budgetSeconds)
{
    Clock::time_point last = Clock::now();
    // Shares its instant with last, so the first gap counts from the start of the run.
    const Clock::time_point start = last;
    double longest = 0.0;
    long reports = 0;
    bool stopped = false;
    // Ignores the fraction it is given. It updates plain locals by reference without a lock, so
    // reports must arrive one at a time.
    const exact::Progress progress = [&](double) {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double>(now - last).count());
        last = now;
        ++reports;
        // Long runs are cut short: the gaps seen so far are what counts.
        return std::chrono::duration<double>(now - start).count() < budgetSeconds;
    };
    try {
        run(progress);
    } catch (const exact::Cancelled&) {
        // Reached once the callback has returned false; the figures gathered so far are still
        // printed, marked "(cut)".
        stopped = true;
    }
    // Taken after the catch, so a cut run's last gap includes the time the operation needed to
    // stop and unwind.
    const Clock::time_point end = Clock::now();
    // Without a single report, last still equals start and the gap is the whole run.
    longest = std::max(longest, std::chrono::duration<double>(end - last).count());
    std::printf("%-22s n=%-5d %8.3f s%s  %7ld reports  longest gap %7.1f ms\n", name, n,
                std::chrono::duration<double>(end - start).count(), stopped ? " (cut)" : "      ",
                reports, longest * 1000.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::int32_t> orders;
    for (int i = 1; i < argc; ++i) {
        orders.push_back(std::atoi(argv[i]));
    }
    if (orders.empty()) {
        orders = {500, 1000};
    }
    // Seconds per operation, checked only when a report arrives, so a run can overshoot by the gap
    // in progress.
    const double budget = 20.0;
    for (const std::int32_t n : orders) {
        const exact::RationalMatrix a = randomIntegers(n, n, 1);
        const exact::RationalMatrix b = randomIntegers(n, n, 2);
        const exact::RationalMatrix column = randomIntegers(n, 1, 3);
        // Allocated before any timing starts, so creating them does not count towards DecomposeLU.
        exact::RationalMatrix l(n, n);
        exact::RationalMatrix u(n, n);
        measure(
            "Determinant", n, [&](const exact::Progress& p) { a.Determinant(p); }, budget);
        measure(
            "Inverse", n, [&](const exact::Progress& p) { a.Inverse(p); }, budget);
        measure(
            "Solve", n, [&](const exact::Progress& p) { a.Solve(column, p); }, budget);
        measure(
            "Solve n columns", n, [&](const exact::Progress& p) { a.Solve(b, p); }, budget);
        measure(
            "Multiply", n, [&](const exact::Progress& p) { a.Multiply(b, p); }, budget);
        measure(
            "Add", n, [&](const exact::Progress& p) { a.Add(b, p); }, budget);
        measure(
            "Triangular", n, [&](const exact::Progress& p) { a.Triangular(p); }, budget);
        measure(
            "DecomposeLU", n, [&](const exact::Progress& p) { a.DecomposeLU(l, u, p); }, budget);
        measure(
            "Rank", n, [&](const exact::Progress& p) { a.Rank(p); }, budget);
        measure(
            "ReducedRowEchelonForm", n,
            [&](const exact::Progress& p) { a.ReducedRowEchelonForm(p); }, budget);
        measure(
            "Power 20", n, [&](const exact::Progress& p) { a.Power(20, p); }, budget);
        measure(
            "ConditionNumber", n, [&](const exact::Progress& p) { a.ConditionNumber(p); }, budget);
    }
}
