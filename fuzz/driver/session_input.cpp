/*
 * Plays the input bytes as one user session and, when an invariant breaks, returns the violation
 * with the action count and the last actions.
 */
#include "choices.h"
#include "fuzz_inputs.h"
#include "session.h"

namespace reliability {

std::string checkSessionInput(std::span<const std::uint8_t> input, std::uint64_t maxActions)
{
    ByteChoices choices(input);
    // Must stay the first draw, or saved inputs would play as different sessions.
    const char separator = choices.below(2) != 0 ? ',' : '.';
    const SessionOutcome outcome = runSession(choices, separator, maxActions);
    if (outcome.violation.empty())
        return {};
    std::string text = "after " + std::to_string(outcome.report.actions) +
                       " actions: " + outcome.violation + "\nlast actions:";
    for (const std::string& action : outcome.trail)
        text += " [" + action + "]";
    return text;
}

} // namespace reliability
