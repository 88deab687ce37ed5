// The table reader on arbitrary bytes: it reads a table within the editor's limits, whose
// fields read back the same when written again quoted, or refuses cleanly; nothing crashes or
// leaks, and Cancel ends it.
#include "fuzz_inputs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string problem = reliability::checkTableTextInput(std::span(data, size));
    if (problem.empty())
        return 0;
    std::fprintf(stderr, "table text: %s\n", problem.c_str());
    std::abort();
}
