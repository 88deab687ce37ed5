// Results that would not fit into memory are refused before any work, with a message that
// says how much they would need.
#include "exact_test_support.h"
#include "throws.h"

#include "exact/exact.h"

#include <gtest/gtest.h>

namespace exact {
namespace {

class ExactMemory : public ::testing::Test
{
protected:
    void TearDown() override { SetMemoryLimit(0); }
};

TEST_F(ExactMemory, SizesAreWrittenInMegabytesOrGigabytes)
{
    constexpr std::uint64_t kMB = 1024 * 1024;
    constexpr std::uint64_t kGB = 1024 * kMB;
    EXPECT_EQ(ResultTooLarge::sizeText(37 * kGB), "37 GB");
    EXPECT_EQ(ResultTooLarge::sizeText(24 * kGB), "24 GB");
    EXPECT_EQ(ResultTooLarge::sizeText(3 * kGB / 2), "1.5 GB");
    EXPECT_EQ(ResultTooLarge::sizeText(900 * kMB), "900 MB");
    EXPECT_EQ(ResultTooLarge::sizeText(1), "1 MB");
    EXPECT_EQ(ResultTooLarge(37 * kGB, 24 * kGB).what(),
              std::string("The exact result would need about 37 GB of memory; this computer "
                          "has 24 GB."));
}

TEST_F(ExactMemory, ALargeResultIsRefusedBeforeTheWork)
{
    const RationalMatrix a = testing::randomMatrix(120, 120, 3);
    SetMemoryLimit(1024 * 1024);
    const std::vector<std::pair<const char*, std::function<void(const Progress&)>>> operations = {
        {"Inverse", [&](const Progress& p) { a.Inverse(p); }},
        {"Solve", [&](const Progress& p) { a.Solve(a, p); }},
        {"Multiply", [&](const Progress& p) { a.Inverse().Multiply(a, p); }},
        {"Triangular", [&](const Progress& p) { a.Triangular(p); }},
        {"Kronecker", [&](const Progress& p) { a.Kronecker(a, p); }},
    };
    for (const auto& [name, run] : operations) {
        SCOPED_TRACE(name);
        SetMemoryLimit(0);
        // Multiply's operand is computed with the default limit.
        RationalMatrix inverse;
        if (std::string(name) == "Multiply") {
            inverse = a.Inverse();
        }
        SetMemoryLimit(1024 * 1024);
        int calls = 0;
        const Progress count = [&](double) { return ++calls > 0; };
        try {
            if (std::string(name) == "Multiply") {
                inverse.Multiply(a, count);
            } else {
                run(count);
            }
            ADD_FAILURE() << "not refused";
        } catch (const ResultTooLarge& e) {
            EXPECT_GT(e.neededBytes(), 768U * 1024);
            EXPECT_EQ(e.availableBytes(), 1024U * 1024);
            EXPECT_EQ(std::string(e.what()).rfind("The exact result would need about ", 0), 0U);
            EXPECT_NE(std::string(e.what()).find(" of memory; this computer has 1 MB."),
                      std::string::npos);
        }
        EXPECT_EQ(calls, 0);
    }
    // A power is refused before the first product too large, however many came before.
    EXPECT_THROW(a.Power(1000), ResultTooLarge);
    SetMemoryLimit(0);
    EXPECT_EQ(a.Identity(Rational(1)).Power(1000000), a.Identity(Rational(1)));
}

TEST_F(ExactMemory, TheDefaultLimitIsThisComputersMemory)
{
    EXPECT_GT(MemoryLimit(), 64U * 1024 * 1024);
    SetMemoryLimit(12345);
    EXPECT_EQ(MemoryLimit(), 12345U);
    SetMemoryLimit(0);
    EXPECT_GT(MemoryLimit(), 12345U);
}

// The exact inverse of a 500 x 500 integer matrix needs far less than 4 GB: it is not refused
// on a computer of 4 GB (the estimate, not the run, is checked here).
TEST_F(ExactMemory, A500By500InverseFitsIntoFourGigabytes)
{
    const RationalMatrix a = testing::randomMatrix(500, 500, 9);
    SetMemoryLimit(std::uint64_t(4) << 30);
    RationalMatrix huge = testing::randomMatrix(2000, 2000, 9);
    EXPECT_THROW(huge.Inverse([](double) { return true; }), ResultTooLarge);
    EXPECT_THROW(a.Inverse([](double) { return false; }), Cancelled);
}

} // namespace
} // namespace exact
