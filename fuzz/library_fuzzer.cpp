// The value library on its own: operands of every size from 0 to 40 (empty shapes included)
// with entries that arithmetic finds hard, and random sequences of every operation, each run
// with one worker and with many. No crash or undefined behaviour, only the library's own
// refusals, finite results, operands unchanged, and the same bits whatever the worker count.
#include "fuzz_inputs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string problem = reliability::checkLibraryInput(std::span(data, size));
    if (problem.empty())
        return 0;
    std::fprintf(stderr, "library: %s\n", problem.c_str());
    std::abort();
}
