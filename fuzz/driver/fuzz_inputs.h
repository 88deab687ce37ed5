// The checks of the fuzz targets, each taking one fuzz input, so that libFuzzer and the
// replay of the committed seed corpora (tests/reliability) run exactly the same code.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace reliability {

// The input is a cell text, tried with both decimal separators; its first eight bytes are
// also taken as a double to format. "" when nothing is wrong.
std::string checkNumberTextInput(std::span<const std::uint8_t> input);

// Two bytes for the editor's rows, two for its columns, one for Single and the separator, then
// the clipboard text (NUL bytes dropped). "" when nothing is wrong.
std::string checkPasteInput(std::span<const std::uint8_t> input);

// One byte of options (whether a comma may separate, the text repeated past the editor's
// limits, a progress that cancels), then the text for the table reader. "" when nothing is
// wrong.
std::string checkTableTextInput(std::span<const std::uint8_t> input);

// The bytes drive a random session of at most maxActions actions. "" when every invariant
// held; otherwise the violation and the last actions.
std::string checkSessionInput(std::span<const std::uint8_t> input, std::uint64_t maxActions);

// The bytes build operands of the value library (sizes 0 to 40, hard entries) and a sequence
// of operations on them, each run with one worker and with many: no crash, only the library's
// refusals, finite results, operands unchanged, current caches right, the same bits for both
// worker counts. "" when all held; otherwise the step and what failed.
std::string checkLibraryInput(std::span<const std::uint8_t> input);

// The input is a session document. Streamed and parallel reading agree, and either refuse it
// with the same SessionError or give the same session; that session is within the limits and,
// written and read again, comes back bit for bit. "" when
// nothing is wrong.
std::string checkSessionFileInput(std::span<const std::uint8_t> input);

} // namespace reliability
