#include "main/session/json_walk.h"

#include "main/session/json_number.h"
#include "main/session/json_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace workspace::session_json {
namespace {

// One window's walk.
class Walk
{
public:
    Walk(WalkState& state, Events& events, ondemand::document& document, const char* tail)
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

    WalkState& m_state;
    Events& m_events;
    ondemand::document& m_document;
    const char* m_tail;
    std::vector<Level>& m_levels;
};

} // namespace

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

std::size_t WalkState::lineAt(const char* at) const
{
    if (at != nullptr && at < content)
        return prefixLine;
    const char* clamped = std::clamp(at == nullptr ? content : at, content, content + length);
    return linesBefore + 1 + countLineBreaks(content, static_cast<std::size_t>(clamped - content));
}

std::size_t WalkState::lastLine() const
{
    if (length > 0)
        return lineAt(content + length - 1);
    return endsWithBreak ? linesBefore : linesBefore + 1;
}

std::string prefixFor(const WalkState& state)
{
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
    return prefix;
}

void walkWindow(WalkState& state, Events& events, ondemand::document& document, const char* tail)
{
    Walk(state, events, document, tail).root();
}

} // namespace workspace::session_json
