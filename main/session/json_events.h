// A JSON document read with simdjson's On-Demand parser one window at a time, reported as
// events in document order, so that a document of any size is read in bounded memory.
//
// Each window is a few megabytes of the document, cut right after a ',', '[', '{', ']' or '}'
// outside texts (or after a run of blanks), and given to simdjson as a JSON text of its own:
//
//     [  <prefix>  <the window's bytes>  "":0]
//
// The outer array holds the document's root. The prefix opens again the arrays and objects
// that earlier windows left open, with a stand-in member ("0", or "":0 in an object) where the
// reader stood after a value or a comma, so that the window parses exactly as it would in the
// whole document. The reader stops where it meets the closing "":0], which no document holds at
// that place, and notes the open containers and where it stood for the next prefix. Stand-ins
// and the closing part raise no events. simdjson validates everything the windows hold: UTF-8,
// texts and their escapes, numbers, literals and structure.
#pragma once

#include "main/session/input.h"
#include "mathmatrix/errors.h"
#include "mathmatrix/progress.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace workspace::session_json {

struct Scan;

// Containers may nest this deep; one level more is refused (JsonFault::Kind::TooDeep).
inline constexpr std::size_t kMaxDepth = 1000;

// A number of the document: its nearest double ("-0", the integer, is +0.0; "-0.0" is -0.0),
// and where its text starts.
struct Number
{
    double value;
    const char* text;
    // Its value when the text is an integer (no '.', no exponent) within 64 bits; one beyond
    // the int64 range is clamped to its largest value. Nothing for other numbers.
    std::optional<std::int64_t> whole() const;
};

// What the reader reports, in document order. Texts and keys are unescaped; what they view
// is valid only during the call. Whatever a call throws ends the reading and passes on.
class Events
{
public:
    virtual ~Events() = default;
    virtual void startObject() = 0;
    virtual void key(std::string_view name) = 0;
    virtual void endObject() = 0;
    virtual void startArray() = 0;
    virtual void endArray() = 0;
    virtual void number(const Number& number) = 0;
    virtual void string(std::string_view text) = 0;
    virtual void boolean(bool value) = 0;
    virtual void null() = 0;
};

// A document that is not JSON, or that the reader does not take.
class JsonFault : public std::runtime_error
{
public:
    enum class Kind : std::uint8_t
    {
        Invalid,       // not valid JSON; what() says what is wrong
        EndsEarly,     // the document ends inside a value, or holds none
        BeyondDoubles, // a number beyond the range of doubles; what() is its text
        TooDeep,       // containers nested deeper than kMaxDepth
        NulByte        // a NUL byte, in a text or outside one
    };
    JsonFault(Kind kind, std::size_t line, const std::string& what)
        : std::runtime_error(what), m_kind(kind), m_line(line)
    {
    }
    Kind kind() const { return m_kind; }
    // The line (from 1) where it is.
    std::size_t line() const { return m_line; }

private:
    Kind m_kind;
    std::size_t m_line;
};

class EventReader
{
public:
    // windowBytes: how much of the document a window holds, unless one value without a place
    // to cut is longer (the tests use tiny windows, so that every kind of cut is met).
    // progress gets the fraction of the document read after each window.
    EventReader(session_input::Source& source, const mathmatrix::Progress& progress,
                std::size_t windowBytes);
    ~EventReader();
    EventReader(const EventReader&) = delete;
    EventReader& operator=(const EventReader&) = delete;

    // Reads the whole document, reporting it to events. Throws JsonFault; mathmatrix::Cancelled
    // when progress cancels; std::bad_alloc; FileError from the source; what events throw.
    void read(Events& events);

    // The line (from 1) of the value, key or bracket last met, for the messages of events.
    std::size_t line() const;
    // How far reading has come, and the document's size, in bytes.
    std::size_t consumed() const;
    std::size_t size() const { return m_source.size(); }

private:
    struct State;
    enum class Mode : std::uint8_t;

    // Walks the first length bytes of the window; returns false where simdjson refused them
    // before any event (bad UTF-8, a control character or a cut inside a text).
    bool walkWindow(Events& events, std::size_t length, Mode mode);
    // Refuses the document at the fault that scan found, after what comes before it.
    [[noreturn]] void refuseAt(Events& events, const Scan& scan);
    void report(double fraction) const;

    session_input::Source& m_source;
    const mathmatrix::Progress& m_progress;
    std::size_t m_windowBytes;
    std::unique_ptr<State> m_state;
};

} // namespace workspace::session_json
