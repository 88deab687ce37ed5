#include "choices.h"

namespace reliability {

std::uint64_t ByteChoices::take(int count)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) {
        value <<= 8;
        if (m_next < m_bytes.size())
            value |= m_bytes[m_next++];
    }
    return value;
}

std::uint32_t ByteChoices::below(std::uint32_t bound)
{
    if (bound <= 1)
        return 0;
    // As few bytes as the bound needs, so that a fuzzer's mutation of one byte changes one
    // decision.
    const int count = bound <= 0x100 ? 1 : bound <= 0x10000 ? 2 : 4;
    return static_cast<std::uint32_t>(take(count) % bound);
}

std::uint64_t ByteChoices::bits()
{
    return take(8);
}

std::uint32_t SeededChoices::below(std::uint32_t bound)
{
    if (bound <= 1)
        return 0;
    return std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(m_engine);
}

} // namespace reliability
