// The event reader's turn from window to window: filling, where to cut, the prefix that
// reopens what is open (main/session/json_walk.h walks each window), and faults.
#include "main/session/json_events.h"

#include "main/session/json_number.h"
#include "main/session/json_walk.h"
#include "main/session/json_window.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace workspace::session_json {

// How a window is walked: in the middle of the document, as its end, or as the part before a
// fault in the window, whose own refusal then comes after the walk.
enum class EventReader::Mode : std::uint8_t
{
    Middle,
    Final,
    BeforeFault
};

std::optional<std::int64_t> Number::whole() const
{
    return wholeValue(numberToken(text));
}

struct EventReader::State
{
    explicit State(session_input::Source& source) : window(source) {}

    ondemand::parser parser;
    Window window;
    WalkState walk;
};

EventReader::EventReader(session_input::Source& source, const mathmatrix::Progress& progress,
                         std::size_t windowBytes)
    : m_source(source), m_progress(progress), m_windowBytes(std::max<std::size_t>(windowBytes, 1)),
      m_state(std::make_unique<State>(source))
{
}

EventReader::~EventReader() = default;

std::size_t EventReader::line() const
{
    return m_state->walk.lineAt(m_state->walk.token);
}

std::size_t EventReader::consumed() const
{
    const WalkState& walk = m_state->walk;
    if (walk.token == nullptr || walk.token < walk.content)
        return walk.consumed;
    return walk.consumed + static_cast<std::size_t>(walk.token - walk.content);
}

bool EventReader::walkWindow(Events& events, std::size_t length, Mode mode)
{
    WalkState& walk = m_state->walk;
    const std::string prefix = prefixFor(walk);
    walk.prefixLine = walk.pendingKey.empty() ? walk.linesBefore + 1 : walk.pendingKeyLine;

    Window& window = m_state->window;
    const std::string_view text = window.frame(prefix, length, kTail);
    walk.content = window.content();
    walk.length = length;
    walk.token = walk.content;
    const char* tail = text.data() + text.size() - kTail.size() + 1;
    struct Unframe
    {
        Window& window;
        ~Unframe() { window.unframe(); }
    } unframe{window};

    ondemand::document document;
    if (const simdjson::error_code error =
            m_state->parser.iterate(text.data(), text.size(), window.capacityAfter(text))
                .get(document)) {
        if (error == simdjson::MEMALLOC)
            throw std::bad_alloc();
        if (error == simdjson::UNCLOSED_STRING || error == simdjson::UTF8_ERROR ||
            error == simdjson::UNESCAPED_CHARS)
            return false;
        if (error == simdjson::CAPACITY)
            throw JsonFault(JsonFault::Kind::Invalid, walk.lineAt(walk.content),
                            "a value is longer than 4 GB");
        throw JsonFault(JsonFault::Kind::Invalid, walk.lineAt(walk.content), describe(error));
    }
    // The key is in this window's text now; where simdjson refuses the text, the key stays for
    // the shorter window read instead.
    walk.pendingKey.clear();
    try {
        session_json::walkWindow(walk, events, document, tail);
    } catch (const Stopped&) {
        if (mode == Mode::Middle) {
            // A cut never leaves a value unfinished; a document that does is damaged there.
            throw JsonFault(JsonFault::Kind::Invalid, walk.lineAt(walk.token),
                            describe(simdjson::TAPE_ERROR));
        }
        if (mode == Mode::Final)
            throw JsonFault(JsonFault::Kind::EndsEarly, walk.lastLine(), "it ends too early");
        return true;
    }
    if (mode == Mode::Final && (!walk.open.empty() || walk.spot != Spot::AfterValue))
        throw JsonFault(JsonFault::Kind::EndsEarly, walk.lastLine(), "it ends too early");
    return true;
}

void EventReader::refuseAt(Events& events, const Scan& scan)
{
    WalkState& walk = m_state->walk;
    // What comes before the faulty text or byte is read first: a refusal there comes first.
    walkWindow(events, scan.inText ? scan.textStart : scan.at, Mode::BeforeFault);
    walk.length = scan.at + 1;
    const std::size_t line = walk.lineAt(walk.content + scan.at);
    switch (scan.fault) {
    case Scan::Fault::Nul:
        throw JsonFault(JsonFault::Kind::NulByte, line, "a NUL byte");
    case Scan::Fault::BadUtf8:
        throw JsonFault(JsonFault::Kind::Invalid, line, "bytes that are not UTF-8");
    case Scan::Fault::Control:
        throw JsonFault(JsonFault::Kind::Invalid, line,
                        "a control character in a text must be escaped");
    case Scan::Fault::None:
        break;
    }
    // The document ends inside a text.
    walk.length = scan.at;
    throw JsonFault(JsonFault::Kind::EndsEarly, walk.lastLine(), "it ends too early");
}

void EventReader::report(double fraction) const
{
    mathmatrix::reportProgress(m_progress, fraction);
}

void EventReader::read(Events& events)
{
    WalkState& walk = m_state->walk;
    Window& window = m_state->window;
    report(0.0);
    // A UTF-8 byte-order mark, which some editors write first, is no part of the document.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    window.fill(kByteOrderMark.size());
    if (std::string_view(window.content(), window.held()).starts_with(kByteOrderMark)) {
        window.drop(kByteOrderMark.size());
        walk.consumed = kByteOrderMark.size();
    }
    std::size_t want = m_windowBytes;
    for (;;) {
        window.fill(want);
        const bool last = window.atEnd();
        std::size_t length = window.held();
        if (!last) {
            length = findCut(window.content(), window.held());
            if (length == 0) {
                // One value longer than the window, with no place to cut: a longer window.
                want = window.held() + window.held() / 2 + 1;
                continue;
            }
        }
        walk.content = window.content();
        walk.length = length;
        if (const void* nul = std::memchr(window.content(), 0, length)) {
            const auto at = static_cast<std::size_t>(static_cast<const char*>(nul) - walk.content);
            refuseAt(events, scanFaults(walk.content, at + 1));
        }
        if (!walkWindow(events, length, last ? Mode::Final : Mode::Middle)) {
            const Scan scan = scanFaults(walk.content, length);
            if (scan.fault != Scan::Fault::None || last)
                refuseAt(events, scan);
            // The cut fell inside a text: the last one outside texts, or a longer window.
            if (scan.lastCut == 0) {
                want = window.held() + window.held() / 2 + 1;
                continue;
            }
            length = scan.lastCut;
            if (!walkWindow(events, length, Mode::Middle))
                refuseAt(events, scanFaults(walk.content, length));
        }
        if (last)
            return;
        walk.linesBefore += countLineBreaks(window.content(), length);
        walk.endsWithBreak = window.content()[length - 1] == '\n';
        walk.consumed += length;
        walk.token = nullptr;
        window.drop(length);
        window.shrinkTo(m_windowBytes);
        want = m_windowBytes;
        report(static_cast<double>(walk.consumed) /
               static_cast<double>(std::max<std::size_t>(m_source.size(), 1)));
    }
}

} // namespace workspace::session_json
