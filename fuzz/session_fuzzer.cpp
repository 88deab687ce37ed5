// A random session on TFormMain driven by the fuzz input: no crash, no leak, and after every
// action the invariants hold.
#include "fuzz_inputs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::uint64_t kMaxActions = 600;
    const std::string problem = reliability::checkSessionInput(std::span(data, size), kMaxActions);
    if (problem.empty())
        return 0;
    std::fprintf(stderr, "session: %s\n", problem.c_str());
    std::abort();
}
