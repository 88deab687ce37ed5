// Independent ranges of rows (or columns) shared out among the workers, for operations whose
// every row is computed on its own: the result does not depend on who computes which row.
#pragma once

#include "mathmatrix/detail/numeric.h"

#include <cstdint>
#include <functional>

namespace mathmatrix::detail {

// Runs job(begin, end) over consecutive bands covering 0 .. count-1, on as many workers as
// count * stepsPerItem steps of work earn (workersFor); progress is reported by the calling
// thread after each of its bands. Exceptions of a job are rethrown as Team::run does.
void runBands(std::int32_t count, double stepsPerItem, const ProgressReporter& reporter,
              const std::function<void(std::int32_t begin, std::int32_t end)>& job);

} // namespace mathmatrix::detail
