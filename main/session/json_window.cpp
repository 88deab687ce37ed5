#include "main/session/json_window.h"

#include "main/text/utf8.h"

#include <algorithm>
#include <cstring>
#include <simdjson.h>

namespace workspace::session_json {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool endsAWindow(char c)
{
    return c == ',' || c == '[' || c == '{' || c == ']' || c == '}';
}

} // namespace

static_assert(Window::kAfterRoom >= 8 + simdjson::SIMDJSON_PADDING);

void Window::reallocate(std::size_t front, std::size_t capacity)
{
    auto buffer = std::make_unique_for_overwrite<char[]>(front + capacity + kAfterRoom);
    if (m_buffer)
        std::memcpy(buffer.get() + front, content(), m_held);
    m_buffer = std::move(buffer);
    m_front = front;
    m_capacity = capacity;
}

void Window::reserve(std::size_t bytes)
{
    if (bytes > m_capacity || !m_buffer)
        reallocate(m_front, std::max(bytes, m_capacity + m_capacity / 4));
}

void Window::fill(std::size_t bytes)
{
    reserve(bytes);
    while (m_held < bytes && !m_atEnd) {
        const std::size_t got = m_source.read(content() + m_held, bytes - m_held);
        m_atEnd = got == 0;
        m_held += got;
    }
}

std::string_view Window::frame(std::string_view prefix, std::size_t length, std::string_view tail)
{
    if (prefix.size() > m_front)
        reallocate(prefix.size() + kPrefixRoom, m_capacity);
    char* start = content() - prefix.size();
    std::memcpy(start, prefix.data(), prefix.size());
    char* after = content() + length;
    std::memcpy(m_covered.data(), after, kAfterRoom);
    std::memcpy(after, tail.data(), tail.size());
    // A ']' right after the text would have simdjson check the window's balance, which a
    // window that leaves containers open never has.
    std::memset(after + tail.size(), ' ', kAfterRoom - tail.size());
    m_framed = length;
    return {start, prefix.size() + length + tail.size()};
}

void Window::unframe()
{
    std::memcpy(content() + m_framed, m_covered.data(), kAfterRoom);
}

std::size_t Window::capacityAfter(std::string_view text) const
{
    return text.size() + (kAfterRoom - (text.data() + text.size() - (content() + m_framed)));
}

void Window::drop(std::size_t length)
{
    std::memmove(content(), content() + length, m_held - length);
    m_held -= length;
}

void Window::shrinkTo(std::size_t bytes)
{
    if ((m_capacity > 2 * bytes || m_front > kPrefixRoom) && m_held <= bytes)
        reallocate(kPrefixRoom, bytes);
}

std::size_t findCut(const char* text, std::size_t length)
{
    // Lines of a session written here are short: a row each. A long window of another
    // writer's one-line document is cut at the end of a row, or after any place.
    constexpr std::size_t kLookBack = std::size_t{1} << 20;
    const std::size_t from = length > kLookBack ? length - kLookBack : 0;
    if (const void* found = memrchr(text + from, '\n', length - from))
        return static_cast<std::size_t>(static_cast<const char*>(found) - text) + 1;
    for (std::size_t i = length; i > from; --i)
        if (text[i - 1] == ']' || text[i - 1] == '}')
            return i;
    for (std::size_t i = length; i > 0; --i)
        if (endsAWindow(text[i - 1]) || isBlank(text[i - 1]))
            return i;
    return 0;
}

std::size_t countLineBreaks(const char* text, std::size_t length)
{
    // In blocks of 255 bytes into an 8-bit sum, which the compiler turns into byte-wide vector
    // compares: std::count's sum of size_t takes several times as long, and this count runs
    // over every window.
    std::size_t total = 0;
    for (std::size_t at = 0; at < length; at += 255) {
        const std::size_t block = std::min<std::size_t>(length - at, 255);
        unsigned char count = 0;
        for (std::size_t i = 0; i < block; ++i)
            count = static_cast<unsigned char>(count + (text[at + i] == '\n' ? 1 : 0));
        total += count;
    }
    return total;
}

Scan scanFaults(const char* text, std::size_t length)
{
    Scan scan;
    bool escaped = false;
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0) {
            scan.fault = Scan::Fault::Nul;
        } else if (c >= 0x80) {
            const std::size_t sequence = utf8SequenceLength({text, length}, i);
            if (sequence == 0) {
                scan.fault = Scan::Fault::BadUtf8;
            } else {
                i += sequence - 1;
                escaped = false;
                continue;
            }
        } else if (escaped) {
            // simdjson takes a '"' after an odd run of backslashes for no quote, also outside
            // texts (where no valid document has one): so does the scan, to see the same texts.
            escaped = false;
            if (scan.inText && c < 0x20)
                scan.fault = Scan::Fault::Control;
        } else if (c == '\\') {
            escaped = true;
        } else if (scan.inText) {
            if (c < 0x20) {
                scan.fault = Scan::Fault::Control;
            } else if (c == '"') {
                scan.inText = false;
            }
        } else if (c == '"') {
            scan.inText = true;
            scan.textStart = i;
        } else if (endsAWindow(static_cast<char>(c)) || isBlank(static_cast<char>(c))) {
            scan.lastCut = i + 1;
        }
        if (scan.fault != Scan::Fault::None) {
            scan.at = i;
            return scan;
        }
    }
    scan.at = length;
    return scan;
}

} // namespace workspace::session_json
