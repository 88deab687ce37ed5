// Progress reports and cancellation of long operations.
#pragma once

#include "mathmatrix/errors.h"

#include <functional>

namespace mathmatrix {

// Called now and then by a long operation, only on the thread that called the operation, with
// the fraction of the work done (0..1). Returning false cancels: the operation throws
// Cancelled and leaves its operands as they were. An empty Progress is never called.
using Progress = std::function<bool(double fraction)>;

// The one way a long operation reports, in the library and above it: calls progress, unless it
// is empty, with fraction, and throws Cancelled when it answers false.
inline void reportProgress(const Progress& progress, double fraction)
{
    if (progress && !progress(fraction)) {
        throw Cancelled();
    }
}

} // namespace mathmatrix
