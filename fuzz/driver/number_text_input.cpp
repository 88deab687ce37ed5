/*
 * Feeds one input to findConversionMismatch and findFormatMismatch, once for each decimal
 * separator, and returns the first problem with the separator named in front.
 */
#include "fuzz_inputs.h"
#include "number_text_check.h"

#include "main/text/number_text.h"

#include <bit>
#include <cstring>
#include <string_view>

namespace reliability {

std::string checkNumberTextInput(std::span<const std::uint8_t> input)
{
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    for (const char separator : {'.', ','}) {
        const std::string context = std::string("separator '") + separator + "': ";
        if (std::string problem = findConversionMismatch(text, separator); !problem.empty())
            return context + problem;
        // A double that came from a text is often one that formatting finds hard.
        if (const auto value = workspace::textToNumber(text, separator))
            if (std::string problem = findFormatMismatch(*value, separator); !problem.empty())
                return context + problem;
        // Shorter inputs are tested as text only. The eight bytes are read in the host's byte
        // order and may form a NaN or an infinity, which findFormatMismatch passes over.
        if (input.size() >= sizeof(double)) {
            std::uint64_t bits = 0;
            std::memcpy(&bits, input.data(), sizeof bits);
            const double value = std::bit_cast<double>(bits);
            if (std::string problem = findFormatMismatch(value, separator); !problem.empty())
                return context + problem;
        }
    }
    return {};
}

} // namespace reliability
