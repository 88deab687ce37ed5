// UTF-8 checking of texts from outside (tables, sessions) and of texts written out: the one
// rule for what is well-formed.
#pragma once

#include <cstddef>
#include <string_view>

namespace workspace {

// The length of the well-formed UTF-8 sequence that starts at text[i]: 1 for an ASCII byte, 2
// to 4 for a multi-byte sequence, 0 when none starts there (a continuation byte, C0, C1 and F5
// to FF, an overlong form, a surrogate U+D800..DFFF, a code point beyond U+10FFFF, or a
// sequence cut off by the end of the text). i < text.size().
std::size_t utf8SequenceLength(std::string_view text, std::size_t i);

// The position of the first byte in text[begin, end) that does not start a well-formed
// sequence, or std::string_view::npos when there is none; a sequence that starts in the range
// may end past it. All-ASCII stretches are passed eight bytes at a time. end <= text.size().
std::size_t firstBadUtf8(std::string_view text, std::size_t begin, std::size_t end);
inline std::size_t firstBadUtf8(std::string_view text)
{
    return firstBadUtf8(text, 0, text.size());
}

} // namespace workspace
