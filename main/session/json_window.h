// The window of the event reader (main/session/json_events.h): the bytes of the document it
// holds, with room before them for the prefix and after them for the closing part and the
// padding that simdjson reads beyond a text; where a window may end; and, where simdjson
// refuses a window, which byte is at fault.
#pragma once

#include "main/session/input.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace workspace::session_json {

class Window
{
public:
    // Room for a prefix: "[" and four bytes for each open container, and a key that waits for
    // its ':' (more where a longer key waits).
    static constexpr std::size_t kPrefixRoom = 8192;
    // Room after the bytes walked: the closing part, a blank, and simdjson's padding.
    static constexpr std::size_t kAfterRoom = 128;

    explicit Window(session_input::Source& source) : m_source(source) {}

    // Reads until at least bytes are held, or the document ends.
    void fill(std::size_t bytes);
    // Whether the document has nothing more than the bytes held.
    bool atEnd() const { return m_atEnd; }
    char* content() { return m_buffer.get() + m_front; }
    const char* content() const { return m_buffer.get() + m_front; }
    std::size_t held() const { return m_held; }

    // The JSON text made of prefix, the first length bytes held and tail, for simdjson: the
    // bytes that tail and the padding cover are kept aside until unframe(). Returns the text
    // (capacity: text.size() + at least simdjson's padding). content() may move.
    std::string_view frame(std::string_view prefix, std::size_t length, std::string_view tail);
    void unframe();
    std::size_t capacityAfter(std::string_view text) const;

    // Forgets the first length bytes held.
    void drop(std::size_t length);
    // Gives back memory that a long window took, once the bytes held fit a normal one again.
    void shrinkTo(std::size_t bytes);

private:
    void reallocate(std::size_t front, std::size_t capacity);
    void reserve(std::size_t bytes);

    session_input::Source& m_source;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_front = kPrefixRoom;
    std::size_t m_capacity = 0; // bytes the buffer holds after the front, before kAfterRoom
    std::size_t m_held = 0;
    bool m_atEnd = false;
    std::size_t m_framed = 0;
    std::array<char, kAfterRoom> m_covered{};
};

// Where a window over text[0, length) may end: right after a ',', '[', '{', ']', '}' or a
// blank, outside texts. A line break is outside texts in every valid document, so the last one
// is taken first, then the last ']' or '}', then the last of any; the cut may still fall inside
// a text, which simdjson then reports (UNCLOSED_STRING) and scanFaults settles. 0 where there
// is none.
std::size_t findCut(const char* text, std::size_t length);

// How many line breaks text[0, length) holds.
std::size_t countLineBreaks(const char* text, std::size_t length);

struct Scan
{
    enum class Fault : std::uint8_t
    {
        None,
        Nul,     // a NUL byte, inside a text or outside
        BadUtf8, // bytes that are not UTF-8
        Control  // a control character inside a text
    };
    Fault fault = Fault::None;
    std::size_t at = 0;        // where the fault is
    bool inText = false;       // whether the fault, or the end, is inside a text
    std::size_t textStart = 0; // where that text starts (its '"')
    std::size_t lastCut = 0;   // the last place outside texts where a window may end
};

// The first fault of text[0, length), which starts outside a text, or where the end stands.
// Slow (a byte at a time): for windows that simdjson refused, or that hold a NUL.
Scan scanFaults(const char* text, std::size_t length);

} // namespace workspace::session_json
