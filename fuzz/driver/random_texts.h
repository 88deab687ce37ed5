// Texts a user may type or paste, drawn from Choices: well-formed numbers in both decimal
// separators and notations, the edge cases of the number grammar, and arbitrary bytes.
#pragma once

#include "choices.h"

#include <cstddef>
#include <string>

namespace reliability {

// A double worth testing: ordinary decimals, powers of ten across the whole range (denormals
// and values near the overflow bound included), or arbitrary finite bits.
double interestingDouble(Choices& choices);

// NUL-free 8-bit text of 0..maxLength bytes, with extra weight on the paste separators.
std::string arbitraryText(Choices& choices, std::size_t maxLength);

// What a user may type into a cell.
std::string cellText(Choices& choices, char separator);

// What a user may type as the threshold of "Remove less".
std::string epsText(Choices& choices, char separator);

// A name for EditName or an in-place rename, often one that the list already uses.
std::string nameText(Choices& choices);

// A clipboard text of at most maxSide lines of at most maxSide fields: Copy's own format,
// ragged lines, a trailing CR LF, lone CR or LF, other separators, or arbitrary bytes.
std::string clipboardText(Choices& choices, char separator, int maxSide);

} // namespace reliability
