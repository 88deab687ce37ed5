#include "mathmatrix/random.h"

#include <ctime>
#include <random>
#include <utility>

namespace mathmatrix {
namespace {

// The process's one generator together with the clock that reseeds it.
struct Generator
{
    std::mt19937 engine;
    std::function<std::int64_t()> clock;
};

Generator& generator()
{
    static Generator instance;
    return instance;
}

} // namespace

void SetRandomClock(std::function<std::int64_t()> clock)
{
    generator().clock = std::move(clock);
}

namespace detail {

void reseedFromClock()
{
    Generator& g = generator();
    const std::int64_t seconds =
        g.clock ? g.clock() : static_cast<std::int64_t>(std::time(nullptr));
    g.engine.seed(static_cast<std::uint32_t>(seconds));
}

// The top bits of a 32-bit draw: every value of the range is exactly equally likely.
std::int32_t shortDraw()
{
    return static_cast<std::int32_t>(generator().engine() >> 17);
}

std::int32_t longDraw()
{
    return static_cast<std::int32_t>(generator().engine() >> 1);
}

} // namespace detail
} // namespace mathmatrix
