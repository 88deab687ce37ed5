// Worker threads of the exact operations. Work is handed out in batches: all threads work on
// one batch of independent items, and only when it is done does the calling thread count it
// and report, so that the reports (and so a test's count of them) never depend on how the
// threads were scheduled. A batch is sized to take a few tens of milliseconds.
#pragma once

#include "exact/detail/reporter.h"

#include <cstdint>
#include <flint/flint.h>
#include <functional>

namespace exact::detail {

// The threads a batch runs on (ThreadCount(), at least 1).
std::int32_t workers();

// Runs item(i) for every i in [first, last) on the workers, the calling thread among them,
// and returns when all are done. An exception thrown by an item stops the others from taking
// new items and is rethrown here. Runs on the calling thread alone when threads would not gain:
// one worker, fewer than two items, or less work than kThreadUnits (units of reporter.h) in all.
void forEach(slong first, slong last, const std::function<void(slong)>& item, double units);

// Below this much work, starting threads costs more than it saves.
inline constexpr double kThreadUnits = 4.0e6;
// The most work one batch takes, about a quarter second on one core: a batch is where a Cancel
// waits, and a loaded computer may give the workers no more than one core together.
inline constexpr double kBatchUnits = 5.0e8;

// Runs item(i) for every i in [first, last), each returning the units of work it did, in
// batches of about unitsPerReport() units per worker (sized by unitsPerItem, the expected work
// of one item); after each batch the meter counts it, reporting the fraction of the range done
// mapped onto [from, to].
void forEachMetered(slong first, slong last, double unitsPerItem,
                    const std::function<double(slong)>& item, Meter& meter, double from = 0.0,
                    double to = 1.0);

// Runs item(i, inside) for every i in [0, count), then reports 1.0: a single item on the calling
// thread, reporting inside through reporter; several at once on the workers, without reports
// (units is their work together, as for forEach).
void forEachReporting(slong count, double units, const Reporter& reporter,
                      const std::function<void(slong, const Reporter&)>& item);

} // namespace exact::detail
