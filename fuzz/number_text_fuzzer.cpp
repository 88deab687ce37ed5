// Cell-text conversion and the 15-digit number text, in both decimal separators: no text
// crashes the conversion, every text that converts gives a finite double, and formatting a
// finite double and converting the text back gives the double rounded to 15 digits.
#include "fuzz_inputs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string problem = reliability::checkNumberTextInput(std::span(data, size));
    if (problem.empty())
        return 0;
    std::fprintf(stderr, "number text: %s\n", problem.c_str());
    std::abort();
}
