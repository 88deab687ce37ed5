// Session documents of arbitrary bytes: reading never crashes or allocates beyond what the
// document holds; it refuses with a SessionError or gives a session within the limits that
// comes back bit for bit when it is written and read again.
#include "fuzz_inputs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string problem = reliability::checkSessionFileInput(std::span(data, size));
    if (problem.empty())
        return 0;
    std::fprintf(stderr, "session file: %s\n", problem.c_str());
    std::abort();
}
