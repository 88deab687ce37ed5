// The rational text fuzzer's seeds, replayed through its check in every build, so that an input
// that once found a fault keeps holding it without clang or libFuzzer.
#include "rational_text_check.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace {

TEST(RationalTextCorpus, EverySeedPasses)
{
    const std::filesystem::path folder(TABULON_RATIONAL_TEXT_CORPUS);
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
        EXPECT_EQ(fuzzcheck::checkRationalText(bytes), "") << entry.path();
        ++seeds;
    }
    EXPECT_GT(seeds, 0);
}

// The check itself catches what it is for.
TEST(RationalTextCorpus, TheCheckTellsAGrammarMismatch)
{
    EXPECT_EQ(fuzzcheck::checkRationalText("1/2"), "");
    EXPECT_EQ(fuzzcheck::checkRationalText("1/0"), "");
    EXPECT_EQ(fuzzcheck::checkRationalText("0x1p3"), "");
    EXPECT_TRUE(fuzzcheck::exponentWithinLimit("000100000"));
    EXPECT_FALSE(fuzzcheck::exponentWithinLimit("100001"));
    EXPECT_FALSE(fuzzcheck::exponentWithinLimit("99999999999999999999"));
}

} // namespace
