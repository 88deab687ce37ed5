// What the table reader and the table writers share: the sizes they cut their work by and the
// runner that spreads the pieces over the workers in rounds, reporting progress between them.
#pragma once

#include "mathmatrix/progress.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace workspace::table_rounds {

// About what one cell's field takes, to size the workers as for cell texts.
inline constexpr std::size_t kBytesPerField = 20;
// Scanning and splitting work in pieces of about this size, so that all workers get some and
// progress moves between rounds of pieces.
inline constexpr std::size_t kPieceBytes = 1u << 18;

// Runs piece(i) for i in 0..count-1 on the workers, in rounds, with progress between rounds
// from `from` to `to`; afterRound(first, last), if given, runs on the calling thread after the
// pieces first..last-1.
void runRounds(std::int32_t workers, std::size_t count, const mathmatrix::Progress& progress,
               double from, double to, const std::function<void(std::size_t)>& piece,
               const std::function<void(std::size_t, std::size_t)>& afterRound = {});

} // namespace workspace::table_rounds
