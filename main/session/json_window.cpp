#include "main/session/json_window.h"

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

// Length of the UTF-8 sequence that a byte of 0x80 or above starts, judged by its first byte;
// whether it is well formed is simdjson's to say.
std::size_t sequenceLength(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

} // namespace

static_assert(Window::kAfterRoom >= 8 + simdjson::SIMDJSON_PADDING);

void Window::reserve(std::size_t bytes)
{
    if (bytes <= m_capacity && m_buffer)
        return;
    const std::size_t capacity = std::max(bytes, m_capacity + m_capacity / 2);
    auto buffer = std::make_unique_for_overwrite<char[]>(kPrefixRoom + capacity + kAfterRoom);
    if (m_buffer)
        std::memcpy(buffer.get() + kPrefixRoom, content(), m_held);
    m_buffer = std::move(buffer);
    m_capacity = capacity;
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
    if (m_capacity <= 2 * bytes || m_held > bytes)
        return;
    auto buffer = std::make_unique_for_overwrite<char[]>(kPrefixRoom + bytes + kAfterRoom);
    std::memcpy(buffer.get() + kPrefixRoom, content(), m_held);
    m_buffer = std::move(buffer);
    m_capacity = bytes;
}

std::size_t findCut(const char* text, std::size_t length)
{
    // Lines of a session written here are short: a row each. A long window of another
    // writer's one-line document is cut at the end of a row, or of anything.
    constexpr std::size_t kLookBack = std::size_t{1} << 20;
    const std::size_t from = length > kLookBack ? length - kLookBack : 0;
    for (std::size_t end = length; end > from;) {
        const void* found = memrchr(text + from, '\n', end - from);
        if (found == nullptr)
            break;
        const std::size_t lineBreak = static_cast<const char*>(found) - text;
        std::size_t before = lineBreak;
        while (before > 0 && isBlank(text[before - 1]))
            --before;
        if (before > 0 && endsAWindow(text[before - 1]))
            return lineBreak + 1;
        end = lineBreak;
    }
    for (std::size_t i = length; i > from; --i)
        if (text[i - 1] == ']' || text[i - 1] == '}')
            return i;
    bool blank = true;
    for (std::size_t i = length; i > 0; --i) {
        if (endsAWindow(text[i - 1]))
            return i;
        blank = blank && isBlank(text[i - 1]);
    }
    return blank ? length : 0;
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
            const std::size_t sequence = sequenceLength(c);
            if (sequence == 0 || i + sequence > length ||
                !simdjson::validate_utf8(text + i, sequence)) {
                scan.fault = Scan::Fault::BadUtf8;
            } else {
                i += sequence - 1;
                escaped = false;
                continue;
            }
        } else if (scan.inText) {
            if (c < 0x20) {
                scan.fault = Scan::Fault::Control;
            } else if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                scan.inText = false;
            }
        } else if (c == '"') {
            scan.inText = true;
            scan.textStart = i;
        } else if (endsAWindow(static_cast<char>(c))) {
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
