// The walk through one window of the event reader (main/session/json_events.h) with simdjson's
// On-Demand API: a token at a time, over an explicit stack of the open containers (so that a
// thousand levels take no more of the thread's stack than one), reporting events, until the
// window's closing part, where it notes what the next window's prefix must reopen.
#pragma once

#include "main/session/json_events.h"

#include <cstddef>
#include <cstdint>
#include <simdjson.h>
#include <string>
#include <string_view>
#include <vector>

namespace workspace::session_json {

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
inline constexpr std::string_view kTail = " \"\":0]";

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

// simdjson's refusal in words.
std::string describe(simdjson::error_code error);

// What the walk keeps from window to window, and where it stands in the present one.
struct WalkState
{
    WalkState()
    {
        // Never moved while the walk holds a level: one for the outer array, one per level.
        levels.reserve(kMaxDepth + 1);
    }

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

    // The line (from 1) of the byte at, in the window or its prefix.
    std::size_t lineAt(const char* at) const;
    // The line of the document's last byte, once the last window is the present one.
    std::size_t lastLine() const;
};

// The prefix that reopens, before the next window's bytes, what state leaves open, so that
// they parse as they would in the whole document.
std::string prefixFor(const WalkState& state);

// Walks document, the present window made a JSON text, from its outer array up to tail (the
// closing part), reporting to events. Throws JsonFault, Stopped, and what events throw.
void walkWindow(WalkState& state, Events& events, ondemand::document& document, const char* tail);

} // namespace workspace::session_json
