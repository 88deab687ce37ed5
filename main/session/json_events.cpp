// The event reader: the walk through one window with simdjson's On-Demand API, and the turn
// from window to window (where to cut, the prefix that reopens what is open, faults).
#include "main/session/json_events.h"

#include "main/session/json_number.h"
#include "main/session/json_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <simdjson.h>

namespace workspace::session_json {
namespace {

namespace ondemand = simdjson::ondemand;

// Where the reader stood in the innermost open container (or at the root's place) when a
// window ended.
enum class Spot : std::uint8_t
{
    BeforeFirst, // right after its '[' or '{' (at the root's place: before the root)
    AfterComma,
    AfterValue, // after a member (at the root's place: after the root)
    AfterColon  // after a key and its ':'
};

// What closes every window: a member that no document holds where the reader stops. The
// blank keeps a number at the very end of the document apart from it.
constexpr std::string_view kTail = " \"\":0]";

// An open container of the walk: what it is, where the walk stands in it, how to go on.
struct Level
{
    bool object = false;
    Spot spot = Spot::BeforeFirst;
    const char* opener = nullptr; // its '[' or '{' (in the prefix where it is reopened)
    ondemand::array_iterator items;
    ondemand::array_iterator itemsEnd;
    ondemand::object_iterator members;
    ondemand::object_iterator membersEnd;
    ondemand::value member; // an object's member whose key and ':' are read
};

// Thrown where a walk meets the window's closing part in the middle of a value: the end of
// the document, or the place of a fault.
struct Stopped
{
};

std::string describe(simdjson::error_code error)
{
    switch (error) {
    case simdjson::NUMBER_ERROR:
        return "a number is malformed";
    case simdjson::STRING_ERROR:
        return "a text holds a bad escape";
    case simdjson::T_ATOM_ERROR:
    case simdjson::F_ATOM_ERROR:
    case simdjson::N_ATOM_ERROR:
    case simdjson::INCORRECT_TYPE:
        return "a literal is misspelled";
    case simdjson::TAPE_ERROR:
        return "a bracket, comma or colon is missing or out of place";
    default:
        return simdjson::error_message(error);
    }
}

} // namespace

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
    explicit State(session_input::Source& source) : window(source)
    {
        // Never moved while the walk holds a level: one for the outer array, one per level.
        levels.reserve(kMaxDepth + 1);
    }

    ondemand::parser parser;
    Window window;
    // The open containers, outermost first: true for an object.
    std::vector<bool> open;
    // The walk's own record of them, kept from window to window for its memory.
    std::vector<Level> levels;
    Spot spot = Spot::BeforeFirst;
    // A key whose ':' the window did not hold, as the document writes it: the next window's
    // prefix holds it, so that it is read there with its ':'.
    std::string pendingKey;
    std::size_t pendingKeyLine = 0;
    // The line that tokens of the prefix stand for: a pending key's own.
    std::size_t prefixLine = 1;
    std::size_t linesBefore = 0; // line breaks before the window's bytes
    std::size_t consumed = 0;    // bytes before the window's bytes
    bool endsWithBreak = false;  // whether the bytes before the window end with a line break
    const char* content = nullptr;
    std::size_t length = 0;      // bytes of the window being walked
    const char* token = nullptr; // the token last met

    std::size_t lineAt(const char* at) const
    {
        if (at != nullptr && at < content)
            return prefixLine;
        const char* clamped = std::clamp(at == nullptr ? content : at, content, content + length);
        return linesBefore + 1 +
               countLineBreaks(content, static_cast<std::size_t>(clamped - content));
    }
    // The line of the document's last byte, once the last window is the present one.
    std::size_t lastLine() const
    {
        if (length > 0)
            return lineAt(content + length - 1);
        return endsWithBreak ? linesBefore : linesBefore + 1;
    }
};

// One window's walk, a token at a time, over an explicit stack of the open containers (so that
// a thousand levels take no more of the thread's stack than one).
class EventReader::Walk
{
public:
    Walk(State& state, Events& events, ondemand::document& document, const char* tail)
        : m_state(state), m_events(events), m_document(document), m_tail(tail),
          m_levels(state.levels)
    {
        m_levels.clear();
    }

    // From the root's place, the outer array, until the window's closing part.
    void root()
    {
        m_levels.push_back(arrayLevel(take(m_document.get_array())));
        resume();
        for (;;) {
            Level& top = m_levels.back();
            if (!(top.object ? members(top) : items(top, m_levels.size() == 1)))
                return;
        }
    }

private:
    // The walk through an array until it closes, a container opens in it, or the window ends
    // (false). Rows of a session are such arrays: the iterator stays in a local meanwhile.
    bool items(Level& level, bool outer)
    {
        ondemand::array_iterator it = level.items;
        Spot spot = level.spot;
        for (;;) {
            if (spot == Spot::BeforeFirst && !(it != level.itemsEnd)) {
                // Only a ']' of the document closes the outer array before the closing part.
                if (outer)
                    invalid("a ']' closes nothing");
                closeEmpty(level);
                return true;
            }
            if (atTail()) {
                level.items = it;
                level.spot = spot;
                m_state.spot = spot;
                return false;
            }
            const char next = *m_state.token;
            if (spot == Spot::AfterValue) {
                if (outer)
                    invalid("something follows the end of the document");
                // simdjson's step to the next member would not say what it met instead.
                if (next != ',' && next != ']')
                    invalid("a ',' or ']' is missing");
                ++it;
                if (next == ']') {
                    close();
                    return true;
                }
                spot = Spot::AfterComma;
                continue;
            }
            const ondemand::value element = take(*it);
            if (next == '[' || next == '{') {
                // Once the container closes, the array stands after it.
                level.items = it;
                level.spot = Spot::AfterValue;
                open(element, next == '{');
                return true;
            }
            scalar(element);
            spot = Spot::AfterValue;
        }
    }

    // The same through an object.
    bool members(Level& level)
    {
        for (;;) {
            if (level.spot == Spot::BeforeFirst && !(level.members != level.membersEnd)) {
                closeEmpty(level);
                return true;
            }
            if (atTail()) {
                m_state.spot = level.spot;
                return false;
            }
            const char next = *m_state.token;
            if (level.spot == Spot::AfterValue) {
                if (next != ',' && next != '}')
                    invalid("a ',' or '}' is missing");
                ++level.members;
                if (next == '}') {
                    close();
                    return true;
                }
                level.spot = Spot::AfterComma;
                continue;
            }
            if (level.spot != Spot::AfterColon) {
                if (next != '"')
                    invalid("a key is missing or not a text");
                if (const char* keyEnd = endOfText(m_state.token); skipBlanks(keyEnd) == m_tail) {
                    // The window ends between the key and its ':'.
                    m_state.pendingKey.assign(m_state.token, keyEnd);
                    m_state.pendingKeyLine = line();
                    m_state.spot = level.spot;
                    return false;
                }
                ondemand::field member = keyAndColon(level);
                m_events.key(take(member.unescaped_key()));
                level.member = member.value();
                level.spot = Spot::AfterColon;
                continue;
            }
            level.spot = Spot::AfterValue;
            if (next == '[' || next == '{') {
                open(level.member, next == '{');
                return true;
            }
            scalar(level.member);
        }
    }

    Level arrayLevel(ondemand::array array)
    {
        Level level;
        level.items = take(array.begin());
        level.itemsEnd = take(array.end());
        return level;
    }

    Level objectLevel(ondemand::object object)
    {
        Level level;
        level.object = true;
        level.members = take(object.begin());
        level.membersEnd = take(object.end());
        return level;
    }

    // The first member of level, which the prefix wrote.
    ondemand::value firstMember(Level& level)
    {
        if (!level.object)
            return take(*level.items);
        ondemand::field member = take(*level.members);
        return member.value();
    }

    // Opens again what the prefix reopens, and stands where the last window ended.
    void resume()
    {
        for (const bool object : m_state.open) {
            Level& parent = m_levels.back();
            ondemand::value element = firstMember(parent);
            // Once the container closes, its parent stands after it.
            parent.spot = Spot::AfterValue;
            const char* opener = take(element.current_location());
            m_levels.push_back(object ? objectLevel(take(element.get_object()))
                                      : arrayLevel(take(element.get_array())));
            m_levels.back().opener = opener;
        }
        Level& top = m_levels.back();
        switch (m_state.spot) {
        case Spot::BeforeFirst:
            break;
        case Spot::AfterValue:
        case Spot::AfterComma:
            take(firstMember(top).get_uint64()); // the stand-in
            top.spot = Spot::AfterValue;
            if (m_state.spot == Spot::AfterComma) {
                if (top.object) {
                    ++top.members;
                } else {
                    ++top.items;
                }
                top.spot = Spot::AfterComma;
            }
            break;
        case Spot::AfterColon: {
            // The key came in an earlier window; its value starts here.
            ondemand::field member = take(*top.members);
            top.member = member.value();
            top.spot = Spot::AfterColon;
            break;
        }
        }
    }

    // An empty container, which simdjson opened and closed at once: its closer is the first
    // byte after its opener that is no blank, whose line a refusal names.
    void closeEmpty(const Level& level)
    {
        if (level.opener != nullptr)
            m_state.token = skipBlanks(level.opener + 1);
        close();
    }

    void close()
    {
        const bool object = m_levels.back().object;
        m_levels.pop_back();
        m_state.open.pop_back();
        if (object) {
            m_events.endObject();
        } else {
            m_events.endArray();
        }
    }

    // The container that starts at the token last met, opened.
    void open(ondemand::value element, bool object)
    {
        // The outer array is level 0, the root's container level 1.
        if (m_levels.size() > kMaxDepth) {
            throw JsonFault(JsonFault::Kind::TooDeep, line(),
                            "nested more than " + std::to_string(kMaxDepth) + " levels deep");
        }
        m_state.open.push_back(object);
        const char* opener = m_state.token;
        if (object) {
            m_events.startObject();
            m_levels.push_back(objectLevel(take(element.get_object())));
        } else {
            m_events.startArray();
            m_levels.push_back(arrayLevel(take(element.get_array())));
        }
        m_levels.back().opener = opener;
    }

    // The scalar that starts at the token last met.
    void scalar(ondemand::value element)
    {
        switch (*m_state.token) {
        case '"':
            m_events.string(take(element.get_string()));
            return;
        case 't':
        case 'f':
            m_events.boolean(take(element.get_bool()));
            return;
        case 'n':
            if (!take(element.is_null()))
                invalid("a literal is misspelled");
            m_events.null();
            return;
        default:
            if (*m_state.token == '-' || (*m_state.token >= '0' && *m_state.token <= '9')) {
                number(element);
                return;
            }
            invalid("a value is missing or misspelled");
        }
    }

    void number(ondemand::value element)
    {
        // The token lies in the window's own copy of the document, which may be changed.
        char* text = const_cast<char*>(m_state.token);
        // The token and the blanks after it, as far as the next token: its length bounds the
        // digits that simdjson may misread.
        const std::size_t span = element.raw_json_token().size();
        double value = 0;
        const simdjson::error_code error = element.get_double().get(value);
        std::string_view token;
        if (error != simdjson::SUCCESS || (span > 21 && mayBeMisread(text))) {
            token = numberToken(text);
            const ExactNumber exact = readExactly(token);
            if (exact.status == ExactNumber::Status::Malformed)
                invalid("a number is malformed");
            if (exact.status == ExactNumber::Status::BeyondDoubles) {
                throw JsonFault(JsonFault::Kind::BeyondDoubles, line(),
                                std::string(token.substr(0, 40)) +
                                    (token.size() > 40 ? "..." : ""));
            }
            value = exact.value;
        }
        // "-0" is the integer 0, and so +0.0, as a reader of 64-bit integers takes it.
        if (value == 0 && std::signbit(value) && isIntegerToken(numberToken(text)))
            value = 0.0;
        m_events.number({value, text});
        if (error != simdjson::SUCCESS) {
            // A number simdjson cannot read ("1e00000000000000000001"): it steps over a plain
            // 0 written in its place, once the number's text has served.
            std::memset(text, ' ', token.size());
            text[0] = '0';
            take(element.get_uint64());
        }
    }

    // One past the '"' that ends the text starting at text (which the window holds whole).
    static const char* endOfText(const char* text)
    {
        const char* at = text + 1;
        while (*at != '"')
            at += *at == '\\' ? 2 : 1;
        return at + 1;
    }

    static const char* skipBlanks(const char* at)
    {
        while (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r')
            ++at;
        return at;
    }

    // Whether the next token is the window's closing part; otherwise it becomes the token
    // last met.
    bool atTail()
    {
        const char* at = take(m_document.current_location());
        if (at >= m_tail)
            return true;
        m_state.token = at;
        return false;
    }

    template <class T> T take(simdjson::simdjson_result<T>&& result)
    {
        T value{};
        if (const simdjson::error_code error = std::move(result).get(value))
            failed(error);
        return value;
    }

    [[noreturn]] void failed(simdjson::error_code error)
    {
        if (error == simdjson::MEMALLOC)
            throw std::bad_alloc();
        invalid(describe(error));
    }

    // The next member's key and ':'. A window never ends between them, but the document may,
    // and so may a window before a fault: simdjson then stops at the closing part.
    ondemand::field keyAndColon(Level& level)
    {
        ondemand::field member;
        if (const simdjson::error_code error = (*level.members).get(member)) {
            const char* at = nullptr;
            if (m_document.current_location().get(at) == simdjson::SUCCESS && at >= m_tail)
                throw Stopped{};
            failed(error);
        }
        return member;
    }

    [[noreturn]] void invalid(const std::string& what) const
    {
        throw JsonFault(JsonFault::Kind::Invalid, line(), what);
    }

    std::size_t line() const { return m_state.lineAt(m_state.token); }

    State& m_state;
    Events& m_events;
    ondemand::document& m_document;
    const char* m_tail;
    std::vector<Level>& m_levels;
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
    return m_state->lineAt(m_state->token);
}

std::size_t EventReader::consumed() const
{
    const State& state = *m_state;
    if (state.token == nullptr || state.token < state.content)
        return state.consumed;
    return state.consumed + static_cast<std::size_t>(state.token - state.content);
}

bool EventReader::walkWindow(Events& events, std::size_t length, Mode mode)
{
    State& state = *m_state;
    std::string prefix = "[";
    for (std::size_t i = 0; i < state.open.size(); ++i) {
        const bool object = state.open[i];
        if (i + 1 < state.open.size() || state.spot == Spot::AfterColon) {
            prefix += object ? "{\"\":" : "[";
        } else if (state.spot == Spot::BeforeFirst) {
            prefix += object ? "{" : "[";
        } else {
            prefix += object ? "{\"\":0" : "[0";
            prefix += state.spot == Spot::AfterComma ? "," : " ";
        }
    }
    if (state.open.empty() && state.spot == Spot::AfterValue)
        prefix += "0 ";
    prefix += state.pendingKey;
    state.prefixLine = state.pendingKey.empty() ? state.linesBefore + 1 : state.pendingKeyLine;

    Window& window = state.window;
    const std::string_view text = window.frame(prefix, length, kTail);
    state.content = window.content();
    state.length = length;
    state.token = state.content;
    const char* tail = text.data() + text.size() - kTail.size() + 1;
    struct Unframe
    {
        Window& window;
        ~Unframe() { window.unframe(); }
    } unframe{window};

    ondemand::document document;
    if (const simdjson::error_code error =
            state.parser.iterate(text.data(), text.size(), window.capacityAfter(text))
                .get(document)) {
        if (error == simdjson::MEMALLOC)
            throw std::bad_alloc();
        if (error == simdjson::UNCLOSED_STRING || error == simdjson::UTF8_ERROR ||
            error == simdjson::UNESCAPED_CHARS)
            return false;
        if (error == simdjson::CAPACITY)
            throw JsonFault(JsonFault::Kind::Invalid, state.lineAt(state.content),
                            "a value is longer than 4 GB");
        throw JsonFault(JsonFault::Kind::Invalid, state.lineAt(state.content), describe(error));
    }
    // The key is in this window's text now; where simdjson refuses the text, the key stays for
    // the shorter window read instead.
    state.pendingKey.clear();
    try {
        Walk(state, events, document, tail).root();
    } catch (const Stopped&) {
        if (mode == Mode::Middle) {
            // A cut never leaves a value unfinished; a document that does is damaged there.
            throw JsonFault(JsonFault::Kind::Invalid, state.lineAt(state.token),
                            describe(simdjson::TAPE_ERROR));
        }
        if (mode == Mode::Final)
            throw JsonFault(JsonFault::Kind::EndsEarly, state.lastLine(), "it ends too early");
        return true;
    }
    if (mode == Mode::Final && (!state.open.empty() || state.spot != Spot::AfterValue))
        throw JsonFault(JsonFault::Kind::EndsEarly, state.lastLine(), "it ends too early");
    return true;
}

void EventReader::refuseAt(Events& events, const Scan& scan)
{
    State& state = *m_state;
    // What comes before the faulty text or byte is read first: a refusal there comes first.
    walkWindow(events, scan.inText ? scan.textStart : scan.at, Mode::BeforeFault);
    state.length = scan.at + 1;
    const std::size_t line = state.lineAt(state.content + scan.at);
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
    state.length = scan.at;
    throw JsonFault(JsonFault::Kind::EndsEarly, state.lastLine(), "it ends too early");
}

void EventReader::report(double fraction) const
{
    mathmatrix::reportProgress(m_progress, fraction);
}

void EventReader::read(Events& events)
{
    State& state = *m_state;
    Window& window = state.window;
    report(0.0);
    // A UTF-8 byte-order mark, which some editors write first, is no part of the document.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    window.fill(kByteOrderMark.size());
    if (std::string_view(window.content(), window.held()).starts_with(kByteOrderMark)) {
        window.drop(kByteOrderMark.size());
        state.consumed = kByteOrderMark.size();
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
        state.content = window.content();
        state.length = length;
        if (const void* nul = std::memchr(window.content(), 0, length)) {
            const auto at = static_cast<std::size_t>(static_cast<const char*>(nul) - state.content);
            refuseAt(events, scanFaults(state.content, at + 1));
        }
        if (!walkWindow(events, length, last ? Mode::Final : Mode::Middle)) {
            const Scan scan = scanFaults(state.content, length);
            if (scan.fault != Scan::Fault::None || last)
                refuseAt(events, scan);
            // The cut fell inside a text: the last one outside texts, or a longer window.
            if (scan.lastCut == 0) {
                want = window.held() + window.held() / 2 + 1;
                continue;
            }
            length = scan.lastCut;
            if (!walkWindow(events, length, Mode::Middle))
                refuseAt(events, scanFaults(state.content, length));
        }
        if (last)
            return;
        state.linesBefore += countLineBreaks(window.content(), length);
        state.endsWithBreak = window.content()[length - 1] == '\n';
        state.consumed += length;
        state.token = nullptr;
        window.drop(length);
        window.shrinkTo(m_windowBytes);
        want = m_windowBytes;
        report(static_cast<double>(state.consumed) /
               static_cast<double>(std::max<std::size_t>(m_source.size(), 1)));
    }
}

} // namespace workspace::session_json
