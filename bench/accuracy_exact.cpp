// Solve's accuracy on large systems against the exact solution: A (n x n) and b with entries
// k / 1024 (|k| < 2^20, so that each double is its own shortest text and the exact library
// reads it exactly), solved exactly on FLINT, each entry rounded to the nearest double. Prints,
// per order, the largest distance in ulps of Tabulon's SolvePivoting from that rounding, and
// writes A, b and the rounded solution as raw doubles (row-major) for bench/compare_accuracy,
// which measures numpy's on the same system.
//
// Usage: bench_accuracy_exact FOLDER N...
#include "exact/exact.h"
#include "mathmatrix/mathmatrix.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

std::int64_t ulpsApart(double a, double b)
{
    const auto ordered = [](double x) {
        std::int64_t bits = 0;
        std::memcpy(&bits, &x, sizeof bits);
        return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
    };
    const std::int64_t difference = ordered(a) - ordered(b);
    return difference < 0 ? -difference : difference;
}

void writeRaw(const std::string& path, const std::vector<double>& values)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(values.data()),
              static_cast<std::streamsize>(values.size() * sizeof(double)));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "Usage: %s FOLDER N...\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    for (int arg = 2; arg < argc; ++arg) {
        const std::int32_t n = std::atoi(argv[arg]);
        std::mt19937 engine(static_cast<std::uint32_t>(n));
        std::uniform_int_distribution<std::int64_t> draw(-(1 << 20) + 1, (1 << 20) - 1);
        mathmatrix::Matrix a(n, n);
        mathmatrix::Matrix b(n, 1);
        exact::RationalMatrix exactA(n, n);
        exact::RationalMatrix exactB(n, 1);
        std::vector<double> rawA;
        std::vector<double> rawB;
        for (std::int32_t i = 0; i < n; ++i) {
            for (std::int32_t j = 0; j <= n; ++j) {
                const std::int64_t k = draw(engine);
                const double value = double(k) / 1024.0;
                if (j < n) {
                    a.Entries[i][j] = value;
                    exactA.set(i, j, k, 1024);
                    rawA.push_back(value);
                } else {
                    b.Entries[i][0] = value;
                    exactB.set(i, 0, k, 1024);
                    rawB.push_back(value);
                }
            }
        }
        const auto start = std::chrono::steady_clock::now();
        const exact::RationalMatrix x = exactA.Solve(exactB);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        mathmatrix::Refinement refinement;
        const auto solved = a.SolvePivoting(b, {}, &refinement);
        std::vector<double> rounded(static_cast<std::size_t>(n));
        std::int64_t worst = 0;
        double relative = 0.0;
        double largest = 0.0;
        for (std::int32_t i = 0; i < n; ++i) {
            rounded[static_cast<std::size_t>(i)] = x.entryDouble(i, 0);
            worst = std::max(worst, ulpsApart(solved->Entries[i][0], rounded[i]));
            relative = std::max(relative, std::fabs(solved->Entries[i][0] - rounded[i]));
            largest = std::max(largest, std::fabs(rounded[i]));
        }
        writeRaw(folder + "/a" + std::to_string(n) + ".raw", rawA);
        writeRaw(folder + "/b" + std::to_string(n) + ".raw", rawB);
        writeRaw(folder + "/x" + std::to_string(n) + ".raw", rounded);
        std::printf("%d %lld %.3g %d %.1f\n", n, static_cast<long long>(worst), relative / largest,
                    refinement.corrections, seconds);
    }
    return 0;
}
