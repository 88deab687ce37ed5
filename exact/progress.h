// Progress reports and cancellation of the long exact operations.
#pragma once

#include <functional>

namespace exact {

// Called now and then by a long operation, only on the thread that called the operation, with
// the fraction of the work done (0..1). Returning false cancels: the operation throws Cancelled
// and leaves its operands as they were. An empty Progress is never called. The reports come at
// fixed points of the work (so their number depends on the operands, never on the clock), at
// least one per 50 ms or so of work on one core, so that a Cancel takes effect well within a
// second at any size.
using Progress = std::function<bool(double fraction)>;

} // namespace exact
