#include "mathmatrix/random.h"

#include <ctime>
#include <random>
#include <utility>

namespace mathmatrix {

namespace {

// The process's one generator and the clock that reseeds it; used from one thread at a time.
struct RandomSource
{
    std::mt19937 engine;
    std::function<std::int64_t()> clock;
};

RandomSource& randomSource()
{
    static RandomSource source;
    return source;
}

} // namespace

void SetRandomClock(std::function<std::int64_t()> clock)
{
    randomSource().clock = std::move(clock);
}

namespace detail {

void reseedFromClock()
{
    RandomSource& source = randomSource();
    const std::int64_t seconds =
        source.clock ? source.clock() : static_cast<std::int64_t>(std::time(nullptr));
    source.engine.seed(static_cast<std::mt19937::result_type>(seconds));
}

// The engine yields 32 uniform bits; the top 15 or 31 of them are exactly uniform over the range.
std::int32_t shortDraw()
{
    return static_cast<std::int32_t>(randomSource().engine() >> 17);
}

std::int32_t longDraw()
{
    return static_cast<std::int32_t>(randomSource().engine() >> 1);
}

} // namespace detail

} // namespace mathmatrix
