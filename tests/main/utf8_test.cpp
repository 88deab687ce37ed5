#include "main/text/utf8.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace workspace {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

struct SequenceCase
{
    const char* name;
    std::string_view text;
    std::size_t length; // of the sequence at 0
};

TEST(Utf8, SequenceLengthsAtTheEdgesOfEachForm)
{
    const SequenceCase cases[] = {
        {"ASCII", "a", 1},
        {"NUL", std::string_view("\0", 1), 1},
        {"DEL", "\x7F", 1},
        {"U+0080", "\xC2\x80", 2},
        {"U+07FF", "\xDF\xBF", 2},
        {"U+0800", "\xE0\xA0\x80", 3},
        {"U+D7FF", "\xED\x9F\xBF", 3},
        {"U+E000", "\xEE\x80\x80", 3},
        {"U+FFFF", "\xEF\xBF\xBF", 3},
        {"U+10000", "\xF0\x90\x80\x80", 4},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", 4},
        {"continuation byte", "\x80", 0},
        {"C0 overlong", "\xC0\x80", 0},
        {"C1 overlong", "\xC1\xBF", 0},
        {"three-byte overlong", "\xE0\x9F\xBF", 0},
        {"surrogate U+D800", "\xED\xA0\x80", 0},
        {"surrogate U+DFFF", "\xED\xBF\xBF", 0},
        {"four-byte overlong", "\xF0\x8F\xBF\xBF", 0},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"F5", "\xF5\x80\x80\x80", 0},
        {"FF", "\xFF", 0},
        {"cut two-byte", "\xC3", 0},
        {"cut three-byte", "\xE2\x82", 0},
        {"cut four-byte", "\xF0\x9F\x98", 0},
        {"ASCII in place of a continuation", "\xE2\x82X", 0},
        {"lead in place of a continuation", "\xE2\xC3\xA9", 0},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8SequenceLength(c.text, 0), c.length);
    }
}

// The bad byte at every position of a long ASCII text, so that the 32- and 8-byte strides
// meet it at every offset, and after a valid multi-byte sequence at every offset.
TEST(Utf8, FirstBadByteWhereverTheStridesMeetIt)
{
    for (std::size_t at = 0; at < 80; ++at) {
        SCOPED_TRACE("bad byte at " + std::to_string(at));
        std::string text(80, 'x');
        text[at] = '\xFF';
        EXPECT_EQ(firstBadUtf8(text), at);
        if (at >= 2) {
            text.replace(at - 2, 2, "\xC3\xA9");
            EXPECT_EQ(firstBadUtf8(text), at);
        }
        text[at] = 'x';
        EXPECT_EQ(firstBadUtf8(text), kNone);
    }
}

TEST(Utf8, RangeLimitsWhereSequencesStartNotWhereTheyEnd)
{
    const std::string text = "ab\u20ACcd\xFF"; // the euro sign at 2..4
    EXPECT_EQ(firstBadUtf8(text), 7u);
    EXPECT_EQ(firstBadUtf8(text, 0, 7), kNone);
    // The euro sign starts inside [0, 3) and ends past it.
    EXPECT_EQ(firstBadUtf8(text, 0, 3), kNone);
    // Starting inside the sequence meets a continuation byte.
    EXPECT_EQ(firstBadUtf8(text, 3, 7), 3u);
    EXPECT_EQ(firstBadUtf8(text, 7, 7), kNone);
    EXPECT_EQ(firstBadUtf8(""), kNone);
    // A sequence cut off by the text's end is bad even when the range ends before the cut.
    EXPECT_EQ(firstBadUtf8(std::string_view("a\xE2\x82"), 0, 2), 1u);
}

} // namespace
} // namespace workspace
