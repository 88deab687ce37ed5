/*
 * Cuts the index range into rounds sized by the worker count, so a short last round and an empty
 * range need no special case.
 */
#include "main/table/rounds.h"

#include "mathmatrix/parallel.h"

#include <algorithm>

namespace workspace::table_rounds {

void runRounds(std::int32_t workers, std::size_t count, const mathmatrix::Progress& progress,
               double from, double to, const std::function<void(std::size_t)>& piece,
               const std::function<void(std::size_t, std::size_t)>& afterRound)
{
    // Zero or negative workers count as one, so the step is at least 16 and the loop advances; 4
    // workers give 64.
    const std::size_t round = static_cast<std::size_t>(std::max(1, workers)) * 16;
    for (std::size_t first = 0; first < count; first += round) {
        const std::size_t last = std::min(count, first + round);
        // Chunk numbers restart at 0 each round, hence the added first.
        mathmatrix::runChunks(workers, static_cast<std::int32_t>(last - first),
                              [&](std::int32_t i) { piece(first + static_cast<std::size_t>(i)); });
        if (afterRound) {
            afterRound(first, last);
        }
        // With 128 pieces, from 0.2 to 0.6, finishing 64 reports 0.4.
        mathmatrix::reportProgress(progress,
                                   from + (to - from) * static_cast<double>(last) / count);
    }
}

} // namespace workspace::table_rounds
