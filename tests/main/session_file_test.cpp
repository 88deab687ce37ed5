// Sessions written and read back: doubles bit for bit, texts as typed, the document's form,
// and documents of other writers.
#include "session_source.h"
#include "temp_folder.h"

#include "main/session/document.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace workspace {
namespace {

using mathmatrix::Matrix;
using mathmatrix::MatrixSingle;
using Limits = std::numeric_limits<double>;

// The doubles that are easiest to lose on the way through a text.
const std::vector<double> kHardDoubles = {
    0.0,
    -0.0,
    Limits::denorm_min(),
    -Limits::denorm_min(),
    Limits::min(),
    Limits::max(),
    -Limits::max(),
    0.1,
    1.0 / 3.0,
    0.30000000000000004,
    123456789.12345679,
    9007199254740992.0,
    9007199254740994.0,
    18446744073709551616.0,
    -9223372036854775808.0,
    1e22,
    1e-300,
    2.2250738585072009e-308,
    4.9406564584124654e-324 * 3,
};

// The checks stand in a void function because gtest's ASSERT_ macros return from the function that
// holds them. A failed one therefore ends this helper only, and the test goes on with the next
// window.
void expectHardDoubles(const Session& session);

TEST(SessionFile, DoublesComeBackBitForBit)
{
    Source source;
    // The row becomes matrix 0 and the singles follow in list order, so the double at index i of
    // kHardDoubles is also matrix i + 1. expectHardDoubles relies on this order.
    source.matrices.emplace_back("row", rowOf(kHardDoubles));
    for (double x : kHardDoubles)
        source.matrices.emplace_back("single", std::make_unique<MatrixSingle>(x));
    const std::string document = writeSession(source.view());
    // With a window of 1 byte no number of several characters fits into one window, so the same
    // document also tests how a number is pieced together.
    for (const std::size_t window : {kSessionWindowBytes, std::size_t{1}}) {
        const Session session = readSession(document, {}, window);
        expectHardDoubles(session);
    }
}

void expectHardDoubles(const Session& session)
{
    // One row plus one single for each double: 19 doubles make 20 matrices. This must hold before
    // the loop below indexes matrices[i + 1].
    ASSERT_EQ(session.matrices.size(), kHardDoubles.size() + 1);
    const Matrix& row = matrixOf(session, 0);
    ASSERT_EQ(row.Rows, 1);
    ASSERT_EQ(row.Cols, static_cast<int>(kHardDoubles.size()));
    for (std::size_t i = 0; i < kHardDoubles.size(); ++i) {
        SCOPED_TRACE(kHardDoubles[i]);
        // The bits are compared because == takes 0.0 and -0.0 for equal and would let a lost sign
        // pass.
        EXPECT_EQ(bits(row.Entries[0][i]), bits(kHardDoubles[i]));
        const auto& single = *session.matrices[i + 1].value;
        // The static_cast below checks nothing at run time, so the kind has to be settled first.
        ASSERT_EQ(single.Kind, mathmatrix::kKindSingle);
        EXPECT_EQ(bits(static_cast<const MatrixSingle&>(single).Value), bits(kHardDoubles[i]));
    }
}

TEST(SessionFile, TextsComeBackAsTyped)
{
    // The accented entry holds UTF-8 characters of two, three and four bytes. The text with a NUL
    // needs its length of 8 given, since a std::string built from the bare literal would end at
    // "nul".
    const std::vector<std::string> texts = {"",
                                            "A",
                                            "say \"hi\"",
                                            "back\\slash",
                                            "Matrix \xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80",
                                            "tab\there",
                                            "line\nbreak\r",
                                            std::string("nul\0byte", 8),
                                            "\x01\x1F\x7F",
                                            "4,5",
                                            "1.2.3"};
    Source source;
    // The texts go into row 1 and row 0 stays unset, so a row lost or shifted on the way would
    // show.
    source.rows = 2;
    source.cols = static_cast<int>(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        source.matrices.emplace_back(texts[i], std::make_unique<MatrixSingle>(1.0));
        // A cell's key is column first, then row.
        source.cells[{static_cast<int>(i), 1}] = texts[i];
    }
    // Both settings differ from what an untouched Source writes (true and "0,000001"), so a reader
    // that ignored them would fail here.
    source.eps = "\"1e-9\"";
    source.removeLessThan = false;
    const Session session = readSession(writeSession(source.view()));

    ASSERT_EQ(session.matrices.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(session.matrices[i].name, texts[i]);
        EXPECT_EQ(session.cells->get(static_cast<int>(i), 1), texts[i]);
        // A cell that was never set reads back as an empty text.
        EXPECT_EQ(session.cells->get(static_cast<int>(i), 0), "");
    }
    EXPECT_EQ(session.rows, 2);
    EXPECT_EQ(session.cols, static_cast<int>(texts.size()));
    EXPECT_EQ(session.eps, "\"1e-9\"");
    EXPECT_FALSE(session.removeLessThan);
}

TEST(SessionFile, BrokenUtf8IsWrittenAsReplacementCharacters)
{
    Source source;
    // The literal is split because a hex escape takes every hex digit after it, and 'b' is one.
    // 0xFF occurs nowhere in UTF-8, and 0xC3 opens a two-byte character that the end of the text
    // cuts off.
    source.matrices.emplace_back("a\xFF"
                                 "b\xC3",
                                 std::make_unique<MatrixSingle>(2.0));
    source.matrices.emplace_back("\xED\xA0\x80", std::make_unique<MatrixSingle>(2.0));
    const Session session = readSession(writeSession(source.view()));
    EXPECT_EQ(session.matrices[0].name, "a\xEF\xBF\xBD"
                                        "b\xEF\xBF\xBD");
    // ED A0 80 would encode the surrogate U+D800, which UTF-8 forbids. Each of its three bytes
    // becomes a U+FFFD of its own, not one for the whole sequence.
    EXPECT_EQ(session.matrices[1].name, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(SessionFile, WritesOneRowPerLineInTheDocumentedForm)
{
    Source source;
    auto a = std::make_unique<Matrix>(2, 2);
    a->Entries[0][0] = 1;
    a->Entries[0][1] = 2;
    a->Entries[1][0] = 3;
    a->Entries[1][1] = 4.5;
    source.matrices.emplace_back("A", std::move(a));
    // The sign needs the written form "-0.0", because a plain "-0" reads back as the integer 0.
    source.matrices.emplace_back("x", std::make_unique<MatrixSingle>(-0.0));
    source.rows = 1;
    source.cols = 2;
    source.cells[{0, 0}] = "1";
    source.cells[{1, 0}] = "4,5";
    // The whole text is compared, blanks and line ends included, so any change of layout fails
    // here. Whole numbers appear without a point, while the cell "4,5" stays a quoted text with
    // its comma.
    EXPECT_EQ(writeSession(source.view()),
              "{\"format\": \"tabulon-session\", \"version\": 1,\n"
              " \"matrices\": [\n"
              "  {\"name\": \"A\", \"rows\": 2, \"cols\": 2, \"entries\": [\n"
              "   [1,2],\n"
              "   [3,4.5]]},\n"
              "  {\"name\": \"x\", \"single\": -0.0}],\n"
              " \"editor\": {\"rows\": 1, \"cols\": 2, \"single\": false, \"cells\": [\n"
              "  [\"1\",\"4,5\"]]},\n"
              " \"removeLessThan\": {\"auto\": true, \"eps\": \"0,000001\"}}\n");
}

TEST(SessionFile, EmptyAndFlatMatricesKeepTheirSizes)
{
    Source source;
    source.matrices.emplace_back("none", std::make_unique<Matrix>(0, 0));
    // With no rows there is no entry to count columns from, so the 3 can come back only from the
    // written "cols".
    source.matrices.emplace_back("wide", std::make_unique<Matrix>(0, 3));
    source.matrices.emplace_back("tall", std::make_unique<Matrix>(2, 0));
    const Session session = readSession(writeSession(source.view()));
    const std::pair<int, int> sizes[] = {{0, 0}, {0, 3}, {2, 0}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(matrixOf(session, i).Rows, sizes[i].first);
        EXPECT_EQ(matrixOf(session, i).Cols, sizes[i].second);
    }
}

// Another writer's document: keys in another order, unknown keys of every shape, spacing.
TEST(SessionFile, KeysInAnyOrderAndUnknownKeysAreAccepted)
{
    // Here "entries" and "cells" come before the sizes they must match, so the rows have to be
    // read before their expected length is known.
    const Session session = readSession(R"({
  "removeLessThan": {"eps": "0.01", "auto": false, "note": [1, {"x": null}]},
  "editor": {"cells": [["a"], ["b"]], "single": false, "cols": 1, "rows": 2, "zoom": 3},
  "comment": {"nested": [[1, 2], {"deep": [true]}]},
  "matrices": [{"entries": [[1e2, -2], [3, 4]], "cols": 2, "rows": 2, "name": "B",
                "colour": "red"}],
  "version": 1, "format": "tabulon-session"
})");
    ASSERT_EQ(session.matrices.size(), 1u);
    EXPECT_EQ(session.matrices[0].name, "B");
    EXPECT_EQ(matrixOf(session, 0).Entries[0][0], 100.0);
    EXPECT_EQ(matrixOf(session, 0).Entries[1][1], 4.0);
    // Column 0, row 1: the second of the two one-cell rows.
    EXPECT_EQ(session.cells->get(0, 1), "b");
    EXPECT_EQ(session.eps, "0.01");
    EXPECT_FALSE(session.removeLessThan);
}

// A document as Python's json module writes it (ASCII escapes, sorted keys, indentation) reads
// back, and Python reads ours to the same values.
TEST(SessionFile, PythonJsonReadsAndWritesTheSameSession)
{
    const TempFolder folder;
    Source source;
    source.matrices.emplace_back("r\xC3\xA9sum\xC3\xA9 \"q\"", rowOf(kHardDoubles));
    source.matrices.emplace_back("s", std::make_unique<MatrixSingle>(-0.0));
    source.cells[{0, 0}] = "\xE2\x82\xAC 1,5";
    folder.write("ours.tabulon", writeSession(source.view()));
    // Sorting puts "cols" and "entries" before "name" and "rows", and the indentation gives each
    // number of the row its own line.
    const std::string command =
        "python3 -c 'import json, sys; json.dump(json.load(open(sys.argv[1])), "
        "open(sys.argv[2], \"w\"), indent=2, sort_keys=True)' " +
        folder.file("ours.tabulon") + " " + folder.file("python.tabulon");
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "python3 is not there to run";
    const std::string python = folder.read("python.tabulon");
    ASSERT_NE(python.find("\\u00e9"), std::string::npos) << python;

    const Session session = readSession(python);
    ASSERT_EQ(session.matrices.size(), 2u);
    EXPECT_EQ(session.matrices[0].name, "r\xC3\xA9sum\xC3\xA9 \"q\"");
    for (std::size_t i = 0; i < kHardDoubles.size(); ++i)
        EXPECT_EQ(bits(matrixOf(session, 0).Entries[0][i]), bits(kHardDoubles[i])) << i;
    // The minus sign has to survive two writers and two readers, and only the bits show it.
    EXPECT_EQ(bits(static_cast<const MatrixSingle&>(*session.matrices[1].value).Value), bits(-0.0));
    EXPECT_EQ(session.cells->get(0, 0), "\xE2\x82\xAC 1,5");
}

} // namespace
} // namespace workspace
