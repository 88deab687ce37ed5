// Session files of a quarter of a gigabyte made to cost memory: blanks, '[' at the root, in an
// unknown key and in a row, numbers in an unknown key. Open Session refuses (or opens) each
// with words, and its peak resident memory stays within 1.5 times the file's size plus 100 MB
// (the reader holds a window of the file at a time, and no record per blank or level).
#include "form_fixture.h"
#include "peak_memory.h"
#include "temp_folder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace reliability {
namespace {

constexpr std::size_t kFileBytes = std::size_t{256} << 20;

const std::string kHead = R"({"format": "tabulon-session", "version": 1, "x": )";
const std::string kRest = R"(0, "matrices": [], "editor": {"rows": 1, "cols": 1, "single": false,)"
                          R"( "cells": [["1"]]}, "removeLessThan": {"auto": true, "eps": "1"}})";

struct HostileFile
{
    const char* name;
    std::string head;
    std::string filler; // repeated up to the file's size
    std::string tail;
    std::string error; // what the open shows; "" when it opens
};

void PrintTo(const HostileFile& file, std::ostream* out)
{
    *out << file.name;
}

// head, filler repeated to about kFileBytes, tail; written a megabyte at a time.
void writeHostileFile(const std::string& path, const HostileFile& file)
{
    std::ofstream out(path, std::ios::binary);
    out << file.head;
    std::string piece;
    while (piece.size() < (std::size_t{1} << 20))
        piece += file.filler;
    for (std::size_t written = 0; written < kFileBytes; written += piece.size())
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    out << file.tail;
}

class HostileSessionFile : public ::testing::TestWithParam<HostileFile>
{
};

TEST_P(HostileSessionFile, OpensOrIsRefusedWithinItsMemoryBound)
{
    const HostileFile& file = GetParam();
    const workspace::TempFolder folder;
    const std::string path = folder.file("hostile.tabulon");
    writeHostileFile(path, file);

    FormFixture f;
    typeMatrix(f.form, {{"1", "2"}});
    const std::uint64_t before = editorDigest(f.form);
    f.platform.answerOpenFile(path);
    const PeakMemory peak;
    f.form.OpenSession1Click();
    peak.print(std::string("open of ") + file.name);

    const std::size_t boundMiB = (kFileBytes + kFileBytes / 2) / (1 << 20) + 100;
    EXPECT_LE(peak.peakMiB(), boundMiB);
    if (file.error.empty()) {
        EXPECT_TRUE(f.platform.errors().empty()) << f.platform.errors().front();
        EXPECT_EQ(f.form.SGMatrix.cell(0, 0), "1");
    } else {
        ASSERT_EQ(f.platform.errors().size(), 1u);
        EXPECT_EQ(f.platform.errors().front(), "Cannot open \"hostile.tabulon\". " + file.error);
        EXPECT_EQ(editorDigest(f.form), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileSessionFile,
    ::testing::Values(
        HostileFile{"Blanks", "", " \t\r\n", "", "This is not a Tabulon session."},
        HostileFile{"BlanksInASession", kHead, "  \n", kRest, ""},
        HostileFile{"Brackets", "", "[", "", "This is not a Tabulon session."},
        HostileFile{"BracketsInAnUnknownKey", kHead, "[", "",
                    "Line 1: the session is nested too deeply (more than 1000 levels)."},
        HostileFile{"BracketsInARow",
                    R"({"format": "tabulon-session", "version": 1, "matrices": [{"name": "A",)"
                    R"( "rows": 1, "cols": 1, "entries": [[)",
                    "[", "",
                    "Line 1: a matrix row is nested too deeply: its entries must be numbers."},
        HostileFile{"NumbersInAnUnknownKey", kHead + "[", "1,\n", "1]," + kRest.substr(2), ""},
        HostileFile{"CutOffBlanks", kHead, " ", "",
                    "Line 1: the session ends too early; the file may be cut off."}),
    [](const ::testing::TestParamInfo<HostileFile>& info) { return std::string(info.param.name); });

} // namespace
} // namespace reliability
