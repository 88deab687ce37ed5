// Rational::parse on any bytes: it refuses exactly what the grammar refuses, and what it reads
// writes back to itself, to a close 15-digit text and to the correctly rounded double.
#include "rational_text_check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string problem =
        fuzzcheck::checkRationalText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (problem.empty()) {
        return 0;
    }
    std::fprintf(stderr, "rational text: %s\n", problem.c_str());
    std::abort();
}
