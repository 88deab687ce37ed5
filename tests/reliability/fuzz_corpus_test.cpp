// The committed seed corpora of the fuzz targets, replayed through the same checks in every
// build, so that an input that once found a fault keeps holding it without clang or libFuzzer.
#include "fuzz_inputs.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace reliability {
namespace {

using Check = std::function<std::string(std::span<const std::uint8_t>)>;

struct Target
{
    const char* name;
    const char* folder;
    Check check;
};

void PrintTo(const Target& target, std::ostream* out)
{
    *out << target.folder;
}

class FuzzCorpus : public ::testing::TestWithParam<Target>
{
};

TEST_P(FuzzCorpus, EverySeedPasses)
{
    const std::filesystem::path folder =
        std::filesystem::path(TABULON_FUZZ_CORPUS) / GetParam().folder;
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                              std::istreambuf_iterator<char>());
        EXPECT_EQ(GetParam().check(bytes), "") << entry.path();
        ++seeds;
    }
    EXPECT_GT(seeds, 0) << "no seeds in " << folder;
}

constexpr std::uint64_t kSessionActions = 600; // as many as the fuzz target allows

INSTANTIATE_TEST_SUITE_P(
    Targets, FuzzCorpus,
    ::testing::Values(Target{"NumberText", "number_text", checkNumberTextInput},
                      Target{"Paste", "paste", checkPasteInput},
                      Target{"TableText", "table_text", checkTableTextInput},
                      Target{"Session", "session",
                             [](std::span<const std::uint8_t> input) {
                                 return checkSessionInput(input, kSessionActions);
                             }},
                      Target{"Library", "library", checkLibraryInput},
                      Target{"SessionFile", "session_file", checkSessionFileInput}),
    [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

} // namespace
} // namespace reliability
