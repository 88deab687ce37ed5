// Paste of arbitrary NUL-free bytes into editors of every size: nothing crashes, the spinners
// and the grid agree and stay within 1..10000, every field lands in its cell, cells that no
// field reaches keep their text, and the next reading of the editor succeeds.
#include "fuzz_inputs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string problem = reliability::checkPasteInput(std::span(data, size));
    if (problem.empty())
        return 0;
    std::fprintf(stderr, "paste: %s\n", problem.c_str());
    std::abort();
}
