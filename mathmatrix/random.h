// The process's one pseudo-random generator, reseeded from the clock by every fill.
#pragma once

#include <cstdint>
#include <functional>

namespace mathmatrix {

// Clock in whole seconds used to reseed; replaceable so that tests and the window decide.
// An empty function restores the system clock (calendar time).
void SetRandomClock(std::function<std::int64_t()> clock);

namespace detail {
void reseedFromClock();
std::int32_t shortDraw(); // 0..32767
std::int32_t longDraw();  // 0..2147483647
} // namespace detail

} // namespace mathmatrix
