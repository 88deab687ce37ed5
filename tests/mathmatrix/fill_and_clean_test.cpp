/*
 * Checks the random fills and the threshold clean-up. The fills take their seed from a replaceable
 * clock, so the tests hold the clock still, replay the same draws with a separate generator and
 * compare the results. The number and order of draws per entry are therefore part of the expected
 * behaviour: one draw more or less shifts everything after it. The clean-up tests follow Eps,
 * which a non-negative threshold replaces and a negative one falls back on.
 */
#include "test_support.h"

#include "mathmatrix/mathmatrix.h"
#include "mathmatrix/random.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace mathmatrix {
namespace {

using testing::fromRows;
using testing::Rows;
using testing::rowsOf;

// The generator's draws for a given seed, as the library defines them.
class Draws
{
public:
    explicit Draws(std::uint32_t seed) : m_engine(seed) {}
    // Dropping 17 of 32 bits leaves 15, so the draw lies in 0 to 32767.
    std::int32_t shortDraw() { return static_cast<std::int32_t>(m_engine() >> 17); }
    // Dropping one bit leaves 31, so the draw fits a signed 32-bit integer and is never negative.
    std::int32_t longDraw() { return static_cast<std::int32_t>(m_engine() >> 1); }

private:
    std::mt19937 m_engine;
};

// Every fill reseeds from a clock that the fixture holds still.
class RandomFill : public ::testing::Test
{
protected:
    void SetUp() override { useClock(kSeconds); }
    // The clock is global to the library, so the held one must not outlast the test.
    void TearDown() override { SetRandomClock({}); }
    static void useClock(std::int64_t seconds)
    {
        // The seconds are captured by value because the stored function is called after useClock
        // has returned.
        SetRandomClock([seconds] { return seconds; });
    }
    static constexpr std::int64_t kSeconds = 1700000000;
};

TEST_F(RandomFill, IntegersFollowTheDrawsSignFirst)
{
    Matrix m(20, 30);
    m.FillRandomIntegers();
    EXPECT_EQ(m.DeterminantStale, 1);
    Draws draws(static_cast<std::uint32_t>(kSeconds));
    for (std::int32_t i = 0; i < m.Rows; ++i) {
        for (std::int32_t j = 0; j < m.Cols; ++j) {
            const std::int32_t sign = draws.shortDraw();
            const std::int32_t value = draws.shortDraw();
            // The negation is done on an integer, so a draw of 0 gives +0.0 whatever the sign draw
            // was; the bitwise comparison would notice -0.0.
            const double expected = sign % 2 == 1 ? value : -value;
            ASSERT_TRUE(testing::sameBits(m.Entries[i][j], expected)) << i << ", " << j;
            ASSERT_LE(std::fabs(m.Entries[i][j]), 32767.0);
        }
    }
}

TEST_F(RandomFill, SameSecondSameNumbers)
{
    Matrix first(5, 5);
    Matrix second(5, 5);
    first.FillRandomIntegers();
    second.FillRandomIntegers();
    EXPECT_TRUE(testing::sameEntries(first, second));
    first.FillRandomReals();
    second.FillRandomReals();
    EXPECT_TRUE(testing::sameEntries(first, second));
    useClock(kSeconds + 1);
    second.FillRandomReals();
    EXPECT_FALSE(testing::sameEntries(first, second));
}

// A zero denominator is drawn again, so that a fill never divides by zero. The seed is chosen
// so that the fill meets one; a zero numerator with an even sign draw gives -0.0.
TEST_F(RandomFill, RealsRedrawAZeroDenominator)
{
    constexpr std::int32_t n = 200;
    std::uint32_t seed = 1;
    for (;; ++seed) {
        Draws draws(seed);
        bool zero = false;
        // Replays three draws per entry. Stopping at the first zero denominator keeps the replay
        // aligned, as no redraw has happened before it. A zero comes up once in 32768 draws on
        // average, so 40000 entries make a fitting seed easy to find.
        for (std::int32_t k = 0; k < n * n && !zero; ++k) {
            draws.shortDraw();
            draws.shortDraw();
            zero = draws.shortDraw() == 0;
        }
        if (zero) {
            break;
        }
    }
    useClock(seed);
    Matrix m(n, n);
    m.FillRandomReals();
    EXPECT_EQ(m.DeterminantStale, 1);
    Draws draws(seed);
    std::int32_t redrawn = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t j = 0; j < n; ++j) {
            const std::int32_t sign = draws.shortDraw();
            const std::int32_t numerator = draws.shortDraw();
            std::int32_t denominator = draws.shortDraw();
            // Only the denominator is drawn again; sign and numerator are kept.
            while (denominator == 0) {
                denominator = draws.shortDraw();
                ++redrawn;
            }
            const double q = static_cast<double>(Extended(numerator) / denominator);
            ASSERT_TRUE(testing::sameBits(m.Entries[i][j], sign % 2 == 1 ? q : -q))
                << i << ", " << j;
        }
    }
    EXPECT_GE(redrawn, 1);
}

TEST_F(RandomFill, SingleIntegerBelowTheBound)
{
    struct Case
    {
        const char* name;
        std::int32_t bound;
    };
    const Case cases[] = {{"10", 10}, {"-10", -10}, {"1", 1}, {"smallest", INT_MIN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatrixSingle single(5.5);
        single.FillRandomIntegers(c.bound);
        // The draw is widened to 64 bits before the remainder is taken. A remainder has the sign
        // of the dividend, so a bound of -10 still gives 0 to 9. INT_MIN has magnitude 2^31, above
        // the largest draw, and returns the draw itself.
        const std::int64_t draw = Draws(static_cast<std::uint32_t>(kSeconds)).longDraw();
        EXPECT_EQ(single.Value, static_cast<double>(draw % std::int64_t(c.bound)));
        EXPECT_GE(single.Value, 0.0);
        EXPECT_LT(single.Value, std::fabs(double(c.bound)));
    }
    MatrixSingle single(5.5);
    // A bound of 0 must give 0.0 instead of dividing by zero.
    single.FillRandomIntegers(0);
    EXPECT_EQ(single.Value, 0.0);
}

TEST_F(RandomFill, SingleRealRedrawsAZeroDenominator)
{
    std::uint32_t seed = 1;
    // Looks for a seed whose second draw, the first denominator, is zero. The limit ends the
    // search, and the assertion after it reports a search that found nothing.
    for (; seed < 5000000; ++seed) {
        Draws draws(seed);
        draws.shortDraw();
        if (draws.shortDraw() == 0) {
            break;
        }
    }
    ASSERT_LT(seed, 5000000u);
    useClock(seed);
    MatrixSingle single;
    single.FillRandomReals();
    Draws draws(seed);
    const std::int32_t numerator = draws.shortDraw();
    // Consumes the zero denominator found by the search. A single value has no sign draw, so the
    // result cannot be negative.
    draws.shortDraw();
    std::int32_t denominator = draws.shortDraw();
    while (denominator == 0) {
        denominator = draws.shortDraw();
    }
    EXPECT_EQ(single.Value, static_cast<double>(Extended(numerator) / denominator));
    EXPECT_GE(single.Value, 0.0);
}

TEST(MatrixRemoveLessThan, ClearsEntriesBelowTheThreshold)
{
    const auto m = fromRows({{0.0005, -0.0005, 0.001, -0.002}}, false);
    // The comparison is strict and uses magnitudes: 0.001 and -0.002 stay, while -0.0005 becomes
    // +0.0.
    m->RemoveLessThan(0.001);
    EXPECT_EQ(rowsOf(*m), (Rows{{0, 0, 0.001, -0.002}}));
    EXPECT_FALSE(std::signbit(m->Entries[0][1]));
    EXPECT_EQ(m->Eps, 0.001);
    EXPECT_EQ(m->DeterminantStale, 1);
}

TEST(MatrixRemoveLessThan, NegativeThresholdKeepsEps)
{
    const auto m = fromRows({{5e-7, 2e-6}});
    // A negative argument means the stored Eps, here 1e-6: 5e-7 is cleared and 2e-6 stays.
    m->RemoveLessThan(-1);
    EXPECT_EQ(rowsOf(*m), (Rows{{0, 2e-6}}));
    EXPECT_EQ(m->Eps, 1e-6);

    const auto tiny = fromRows({{1e-300, -1e-300}});
    tiny->RemoveLessThan(0);
    EXPECT_EQ(tiny->Eps, 0.0);
    // Eps is now 0 and no magnitude lies below that, so even 1e-300 survives.
    tiny->RemoveLessThan(-5);
    EXPECT_EQ(rowsOf(*tiny), (Rows{{1e-300, -1e-300}}));
}

TEST(MatrixRemoveLessThan, DeterminantIsRecomputedAfterward)
{
    const auto m = fromRows({{1e-9, 0}, {0, 2}});
    EXPECT_EQ(m->Determinant(), 2e-9);
    // 1e-9 is cleared, so the cached 2e-9 must be dropped; otherwise the next call would still
    // return it.
    m->RemoveLessThan(1e-6);
    EXPECT_EQ(m->Determinant(), 0.0);
}

} // namespace
} // namespace mathmatrix
