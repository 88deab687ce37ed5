// The UTF-8 check of texts from outside (tables, sessions): firstBadUtf8, which passes ASCII
// eight and 32 bytes at a time, against the same rule applied to every byte in turn, on 16 MB
// of table text that is all ASCII and on the same text with a two-byte letter in every line.
#include "main/text/utf8.h"

#include <benchmark/benchmark.h>
#include <cstddef>
#include <string>

namespace workspace {
namespace {

constexpr std::size_t kBytes = std::size_t{16} << 20;

std::string tableText(bool letters)
{
    std::string text;
    text.reserve(kBytes + 64);
    for (int row = 0; text.size() < kBytes; ++row) {
        text += "0.142857142857143\t-2.5E-7\t";
        text += std::to_string(row);
        text += letters ? "\t\xC3\xA9t\xC3\xA9\n" : "\tete\n";
    }
    return text;
}

std::size_t eachByte(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8SequenceLength(text, i);
        if (length == 0) {
            return i;
        }
        i += length;
    }
    return std::string_view::npos;
}

void run(benchmark::State& state, bool letters, bool strides)
{
    const std::string text = tableText(letters);
    for (auto _ : state) {
        benchmark::DoNotOptimize(strides ? firstBadUtf8(text) : eachByte(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void Utf8AsciiStrides(benchmark::State& state)
{
    run(state, false, true);
}
void Utf8AsciiEachByte(benchmark::State& state)
{
    run(state, false, false);
}
void Utf8LettersStrides(benchmark::State& state)
{
    run(state, true, true);
}
void Utf8LettersEachByte(benchmark::State& state)
{
    run(state, true, false);
}

BENCHMARK(Utf8AsciiStrides);
BENCHMARK(Utf8AsciiEachByte);
BENCHMARK(Utf8LettersStrides);
BENCHMARK(Utf8LettersEachByte);

} // namespace
} // namespace workspace
