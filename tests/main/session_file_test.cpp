#include "temp_folder.h"

#include "main/file_io.h"
#include "main/session_file.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace workspace {
namespace {

using mathmatrix::Matrix;
using mathmatrix::MatrixSingle;
using Limits = std::numeric_limits<double>;

// A session built in memory, the source for writeSession.
struct Source
{
    std::vector<std::pair<std::string, std::unique_ptr<mathmatrix::MatrixObject>>> matrices;
    int rows = 1;
    int cols = 1;
    bool single = false;
    std::map<std::pair<int, int>, std::string> cells; // (col, row)
    bool removeLessThan = true;
    std::string eps = "0,000001";

    SessionView view() const
    {
        SessionView view;
        for (const auto& [name, value] : matrices)
            view.matrices.push_back({name, value.get()});
        view.rows = rows;
        view.cols = cols;
        view.single = single;
        view.cell = [this](int col, int row) -> std::string_view {
            const auto found = cells.find({col, row});
            return found == cells.end() ? std::string_view() : std::string_view(found->second);
        };
        view.removeLessThan = removeLessThan;
        view.eps = eps;
        return view;
    }
};

std::unique_ptr<Matrix> rowOf(const std::vector<double>& values)
{
    auto matrix = std::make_unique<Matrix>(1, static_cast<int>(values.size()));
    for (std::size_t c = 0; c < values.size(); ++c)
        matrix->Entries[0][c] = values[c]; // SetCell would keep +0.0 for -0.0
    return matrix;
}

std::uint64_t bits(double x)
{
    return std::bit_cast<std::uint64_t>(x);
}

const Matrix& matrixOf(const Session& session, std::size_t i)
{
    return static_cast<const Matrix&>(*session.matrices.at(i).value);
}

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

void expectHardDoubles(const Session& session);

TEST(SessionFile, DoublesComeBackBitForBit)
{
    Source source;
    source.matrices.emplace_back("row", rowOf(kHardDoubles));
    for (double x : kHardDoubles)
        source.matrices.emplace_back("single", std::make_unique<MatrixSingle>(x));
    const std::string document = writeSession(source.view());
    for (const SessionParsing parsing : {SessionParsing::Streamed, SessionParsing::Parallel}) {
        const Session session = readSession(document, {}, parsing);
        expectHardDoubles(session);
    }
}

void expectHardDoubles(const Session& session)
{
    ASSERT_EQ(session.matrices.size(), kHardDoubles.size() + 1);
    const Matrix& row = matrixOf(session, 0);
    ASSERT_EQ(row.Rows, 1);
    ASSERT_EQ(row.Cols, static_cast<int>(kHardDoubles.size()));
    for (std::size_t i = 0; i < kHardDoubles.size(); ++i) {
        SCOPED_TRACE(kHardDoubles[i]);
        EXPECT_EQ(bits(row.Entries[0][i]), bits(kHardDoubles[i]));
        const auto& single = *session.matrices[i + 1].value;
        ASSERT_EQ(single.Kind, mathmatrix::kKindSingle);
        EXPECT_EQ(bits(static_cast<const MatrixSingle&>(single).Value), bits(kHardDoubles[i]));
    }
}

TEST(SessionFile, TextsComeBackAsTyped)
{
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
    source.rows = 2;
    source.cols = static_cast<int>(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        source.matrices.emplace_back(texts[i], std::make_unique<MatrixSingle>(1.0));
        source.cells[{static_cast<int>(i), 1}] = texts[i];
    }
    source.eps = "\"1e-9\"";
    source.removeLessThan = false;
    const Session session = readSession(writeSession(source.view()));

    ASSERT_EQ(session.matrices.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(session.matrices[i].name, texts[i]);
        EXPECT_EQ(session.cells->get(static_cast<int>(i), 1), texts[i]);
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
    source.matrices.emplace_back("a\xFF"
                                 "b\xC3",
                                 std::make_unique<MatrixSingle>(2.0));
    source.matrices.emplace_back("\xED\xA0\x80", std::make_unique<MatrixSingle>(2.0));
    const Session session = readSession(writeSession(source.view()));
    EXPECT_EQ(session.matrices[0].name, "a\xEF\xBF\xBD"
                                        "b\xEF\xBF\xBD");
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
    source.matrices.emplace_back("x", std::make_unique<MatrixSingle>(-0.0));
    source.rows = 1;
    source.cols = 2;
    source.cells[{0, 0}] = "1";
    source.cells[{1, 0}] = "4,5";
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
    EXPECT_EQ(bits(static_cast<const MatrixSingle&>(*session.matrices[1].value).Value), bits(-0.0));
    EXPECT_EQ(session.cells->get(0, 0), "\xE2\x82\xAC 1,5");
}

TEST(SessionFile, StreamedFromAFileAsFromText)
{
    const TempFolder folder;
    Source source;
    source.rows = 300;
    source.cols = 300;
    auto big = std::make_unique<Matrix>(300, 300);
    for (int r = 0; r < 300; ++r)
        for (int c = 0; c < 300; ++c) {
            big->Entries[r][c] = r * 0.1 + c / 7.0;
            source.cells[{c, r}] = std::to_string(r * c);
        }
    source.matrices.emplace_back("big", std::move(big));
    const std::string document = writeSession(source.view());
    ASSERT_GT(document.size(), std::size_t{2} << 20); // several read chunks
    folder.write("big.tabulon", document);

    for (const SessionParsing parsing : {SessionParsing::Streamed, SessionParsing::Parallel}) {
        SCOPED_TRACE(parsing == SessionParsing::Streamed ? "streamed" : "parallel");
        int reports = 0;
        const Session session = readSessionFile(
            folder.file("big.tabulon"),
            [&reports](double fraction) {
                EXPECT_GE(fraction, 0.0);
                EXPECT_LE(fraction, 1.0);
                ++reports;
                return true;
            },
            parsing);
        EXPECT_GT(reports, 1);
        for (int r = 0; r < 300; r += 37)
            for (int c = 0; c < 300; c += 41) {
                EXPECT_EQ(matrixOf(session, 0).Entries[r][c], r * 0.1 + c / 7.0);
                EXPECT_EQ(session.cells->get(c, r), std::to_string(r * c));
            }
    }
}

// A document larger than one batch of rows parsed in parallel: the rows of every batch come
// back, and a fault in a late batch is named at its line as streamed reading names it.
TEST(SessionFile, DocumentsOfManyBatchesReadAsStreamed)
{
    Source source;
    auto big = std::make_unique<Matrix>(1200, 500);
    for (int r = 0; r < 1200; ++r)
        for (int c = 0; c < 500; ++c)
            big->Entries[r][c] = (r + 1) / (c + 3.0) - c * 1e-7;
    source.matrices.emplace_back("big", std::move(big));
    const std::string document = writeSession(source.view());
    ASSERT_GT(document.size(), std::size_t{10} << 20);
    const Session parallel = readSession(document, {}, SessionParsing::Parallel);
    const Matrix& read = matrixOf(parallel, 0);
    ASSERT_EQ(read.Rows, 1200);
    for (int r = 0; r < 1200; r += 7)
        for (int c = 0; c < 500; c += 11)
            ASSERT_EQ(bits(read.Entries[r][c]), bits((r + 1) / (c + 3.0) - c * 1e-7)) << r;

    // Row 1150 (line 1154 of the document) loses its last entry.
    std::string damaged = document;
    std::size_t at = 0;
    for (int line = 1; line < 1154; ++line)
        at = damaged.find('\n', at) + 1;
    const std::size_t rowEnd = damaged.find(']', at);
    const std::size_t lastComma = damaged.rfind(',', rowEnd);
    damaged.erase(lastComma, rowEnd - lastComma);
    std::string messages[2];
    const SessionParsing parsings[] = {SessionParsing::Streamed, SessionParsing::Parallel};
    for (int i = 0; i < 2; ++i) {
        try {
            readSession(damaged, {}, parsings[i]);
        } catch (const SessionError& error) {
            messages[i] = error.what();
        }
    }
    EXPECT_EQ(messages[0], "Line 1154: a matrix row has 499 entries, 500 expected.");
    EXPECT_EQ(messages[1], messages[0]);
}

// What a reading gives, to compare two readings: the refusal, or the row's entries as bits and
// the editor's row of texts.
std::string outcomeOf(const std::string& document, SessionParsing parsing)
{
    try {
        const Session session = readSession(document, {}, parsing);
        std::string outcome;
        const Matrix& row = matrixOf(session, 0);
        for (int c = 0; c < row.Cols; ++c)
            outcome += std::to_string(bits(row.Entries[0][c])) + " ";
        for (int c = 0; c < session.cols; ++c) {
            outcome += '|';
            outcome += session.cells->get(c, 0);
        }
        return outcome;
    } catch (const SessionError& error) {
        return std::string("refused: ") + error.what();
    }
}

// Rows are read on the workers without the JSON library where they hold only plain numbers and
// texts; every other form goes to the library. Both ways give what streamed reading gives.
TEST(SessionFile, RowsOfEveryFormReadAsStreamed)
{
    struct Row
    {
        const char* entries;
        int cols;
        const char* cells;
        int cellCols;
        bool accepted;
    };
    const Row rows[] = {
        {"[0, -0, 7, -7, 18446744073709551615, -9223372036854775808]", 6, R"(["a"])", 1, true},
        {"[18446744073709551616, -9223372036854775809, 1e400]", 3, R"(["a"])", 1, false},
        {"[18446744073709551616, -9223372036854775809, 123456789012345678901234567890]", 3,
         R"(["a"])", 1, true},
        {"[0.5, -0.0, 1E5, 1e+5, 2.5e-3, 1.7976931348623157e308]", 6, R"(["a"])", 1, true},
        {"[5e-324, -2.2250738585072009e-308, 1e-400, -1e-400]", 4, R"(["a"])", 1, true},
        {"[ \t\r\n1 ,\n2\t]", 2, "[ \"x\" ,\n\"\" ]", 2, true},
        {"[1]", 1, R"(["tab\there", "\u00e9", "caf\u00e9 \"q\" \\"])", 3, true},
        {"[1]", 1, "[\"\xc3\xa9\", \"\xe2\x82\xac\", \"~\"]", 3, true},
        {"[1]", 1, "[\"\x7f\"]", 1, true},
        {"[01]", 1, R"(["a"])", 1, false},
        {"[1.]", 1, R"(["a"])", 1, false},
        {"[.5]", 1, R"(["a"])", 1, false},
        {"[+1]", 1, R"(["a"])", 1, false},
        {"[-]", 1, R"(["a"])", 1, false},
        {"[1e]", 1, R"(["a"])", 1, false},
        {"[1,]", 1, R"(["a"])", 1, false},
        {"[,1]", 1, R"(["a"])", 1, false},
        {"[1 2]", 2, R"(["a"])", 1, false},
        {"[1]", 1, R"(["a",])", 1, false},
        {"[1]", 1, R"(["a" "b"])", 2, false},
        {"[1]", 1, "[\"a\x01\"]", 1, false},
        {"[1]", 1, "[\"\xc3\x28\"]", 1, false},
        {"[1]", 1, R"([1])", 1, false},
        {"[true]", 1, R"(["a"])", 1, false},
        {"[1]", 1, R"([null])", 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entries + std::string(" ") + row.cells);
        const std::string document =
            R"({"format": "tabulon-session", "version": 1, "matrices": [{"name": "m", "rows": 1, )"
            R"("cols": )" +
            std::to_string(row.cols) + R"(, "entries": [)" + row.entries +
            R"(]}],
"editor": {"rows": 1, "cols": )" +
            std::to_string(row.cellCols) + R"(, "single": false, "cells": [)" + row.cells +
            R"(]}, "removeLessThan": {"auto": true, "eps": "1"}})";
        const std::string streamed = outcomeOf(document, SessionParsing::Streamed);
        EXPECT_EQ(outcomeOf(document, SessionParsing::Parallel), streamed);
        EXPECT_EQ(streamed.starts_with("refused: "), !row.accepted) << streamed;
    }
}

TEST(SessionFile, ProgressCancelsReadingAndWriting)
{
    Source source;
    source.rows = 200;
    source.cols = 500;
    source.matrices.emplace_back("m", std::make_unique<Matrix>(500, 500));
    const auto cancel = [](double) { return false; };
    EXPECT_THROW(writeSession(source.view(), cancel), mathmatrix::Cancelled);
    const std::string document = writeSession(source.view());
    EXPECT_THROW(readSession(document, cancel, SessionParsing::Streamed), mathmatrix::Cancelled);
    EXPECT_THROW(readSession(document, cancel, SessionParsing::Parallel), mathmatrix::Cancelled);
}

TEST(SessionFile, FilesThatCannotBeReadSayWhy)
{
    const TempFolder folder;
    const std::string missing = folder.file("gone.tabulon");
    try {
        readSessionFile(missing);
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot open \"" + missing + "\": No such file or directory.");
    }
    try {
        readSessionFile(folder.path());
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot read \"" + folder.path() + "\": it is not a regular file.");
    }
}

// A valid document with its four parts replaceable, one per line (the first line is 1).
std::string documentWith(const std::string& matrices, const std::string& editor,
                         const std::string& clean,
                         const std::string& head = R"("format": "tabulon-session", "version": 1)")
{
    return "{" + head + ",\n\"matrices\": " + matrices + ",\n\"editor\": " + editor +
           ",\n\"removeLessThan\": " + clean + "}\n";
}

const std::string kMatrices =
    R"([{"name": "A", "rows": 2, "cols": 2, "entries": [[1, 2], [3, 4]]}])";
const std::string kEditor = R"({"rows": 1, "cols": 2, "single": false, "cells": [["1", "x"]]})";
const std::string kClean = R"({"auto": true, "eps": "0,000001"})";

std::string withMatrices(const std::string& matrices)
{
    return documentWith(matrices, kEditor, kClean);
}
std::string withEditor(const std::string& editor)
{
    return documentWith(kMatrices, editor, kClean);
}

struct Refusal
{
    const char* name;
    std::string document;
    std::string message; // the whole message, or its start when it ends with "..."
};

const std::vector<Refusal>& refusals()
{
    static const std::vector<Refusal> table = {
        {"Empty", "", "This is not a Tabulon session."},
        {"Binary", std::string("PK\x03\x04\0\0", 6), "This is not a Tabulon session."},
        {"Array", "[1, 2]", "This is not a Tabulon session."},
        {"OtherFormat", R"({"format": "spreadsheet", "version": 1})",
         "This is not a Tabulon session."},
        {"FormatNotText", R"({"format": 1})", "This is not a Tabulon session."},
        {"NoFormat", documentWith(kMatrices, kEditor, kClean, R"("version": 1)"),
         "This is not a Tabulon session."},
        {"NewerVersion",
         documentWith(kMatrices, kEditor, kClean, R"("format": "tabulon-session", "version": 2)"),
         "This session was written by a newer version of Tabulon."},
        {"NewerVersionFirst",
         documentWith(kMatrices, kEditor, kClean, R"("version": 7, "format": "tabulon-session")"),
         "This session was written by a newer version of Tabulon."},
        {"VersionText",
         documentWith(kMatrices, kEditor, kClean, R"("format": "tabulon-session", "version": "1")"),
         "Line 1: \"version\" must be a whole number, 1 or greater."},
        {"NoVersion", documentWith(kMatrices, kEditor, kClean, R"("format": "tabulon-session")"),
         "Line 4: the session has no \"version\"."},
        {"RowTooShort",
         withMatrices(R"([{"name": "A", "rows": 2, "cols": 3, "entries": [[1, 2, 3], [4, 5]]}])"),
         "Line 2: a matrix row has 2 entries, 3 expected."},
        {"RowsDisagree", withMatrices(R"([{"name": "A", "entries": [[1, 2, 3], [4, 5]]}])"),
         "Line 2: a matrix row has 2 entries, 3 expected."},
        {"TooFewRows",
         withMatrices(R"([{"name": "A", "rows": 3, "cols": 1, "entries": [[1], [2]]}])"),
         "Line 2: a matrix has 2 rows, 3 expected."},
        {"ColsAfterEntries",
         withMatrices(R"([{"name": "A", "rows": 1, "entries": [[1, 2]], "cols": 3}])"),
         "Line 2: a matrix row has 2 entries, 3 expected."},
        {"SizeTooLarge",
         withMatrices(R"([{"name": "A", "rows": 10001, "cols": 1, "entries": []}])"),
         "Line 2: \"rows\" of a matrix must be a whole number from 0 to 10000."},
        {"SizeNegative", withMatrices(R"([{"name": "A", "rows": 1, "cols": -1, "entries": [[]]}])"),
         "Line 2: \"cols\" of a matrix must be a whole number from 0 to 10000."},
        {"SizeNotWhole",
         withMatrices(R"([{"name": "A", "rows": 1.0, "cols": 1, "entries": [[1]]}])"),
         "Line 2: \"rows\" of a matrix must be a whole number from 0 to 10000."},
        {"EntryText", withMatrices(R"([{"name": "A", "rows": 1, "cols": 1, "entries": [["1"]]}])"),
         "Line 2: a matrix entry must be a number."},
        {"EntryNull", withMatrices(R"([{"name": "A", "rows": 1, "cols": 1, "entries": [[null]]}])"),
         "Line 2: a matrix entry must be a number."},
        {"RowNotList", withMatrices(R"([{"name": "A", "rows": 1, "cols": 1, "entries": [1]}])"),
         "Line 2: a matrix row must be a list of numbers."},
        {"NaN", withMatrices(R"([{"name": "A", "rows": 1, "cols": 1, "entries": [[NaN]]}])"),
         "Line 2: this is not valid JSON (..."},
        {"Infinity", withMatrices(R"([{"name": "A", "single": -Infinity}])"),
         "Line 2: this is not valid JSON (..."},
        {"BeyondDoubles", withMatrices(R"([{"name": "A", "single": 1e309}])"),
         "Line 2: a number is beyond the range of doubles (..."},
        {"NoName", withMatrices(R"([{"rows": 1, "cols": 1, "entries": [[1]]}])"),
         "Line 2: a matrix has no \"name\"."},
        {"NameNumber", withMatrices(R"([{"name": 5, "single": 1}])"),
         "Line 2: \"name\" must be a text."},
        {"NoValue", withMatrices(R"([{"name": "A"}])"),
         "Line 2: a matrix has neither \"entries\" nor \"single\"."},
        {"BothValues",
         withMatrices(R"([{"name": "A", "single": 1, "rows": 0, "cols": 0, "entries": []}])"),
         "Line 2: a matrix has both \"single\" and \"entries\"."},
        {"NoRows", withMatrices(R"([{"name": "A", "cols": 1, "entries": [[1]]}])"),
         "Line 2: a matrix has no \"rows\"."},
        {"DuplicateKey",
         withMatrices(R"([{"name": "A", "rows": 1, "rows": 1, "cols": 1, "entries": [[1]]}])"),
         "Line 2: \"rows\" appears twice."},
        {"MatricesObject", withMatrices("{}"), "Line 2: \"matrices\" must be a list of matrices."},
        {"ItemNumber", withMatrices("[5]"), "Line 2: each item of \"matrices\" must be an object."},
        {"EditorTooSmall", withEditor(R"({"rows": 0, "cols": 1, "single": false, "cells": []})"),
         "Line 3: \"rows\" of the editor must be a whole number from 1 to 10000."},
        {"EditorRowShort",
         withEditor(R"({"rows": 2, "cols": 2, "single": false, "cells": [["1", "2"], ["3"]]})"),
         "Line 3: an editor row has 1 cells, 2 expected."},
        {"EditorRowsMissing",
         withEditor(R"({"rows": 2, "cols": 1, "single": false, "cells": [["1"]]})"),
         "Line 3: the editor has 1 rows of cells, 2 expected."},
        {"EditorCellNumber",
         withEditor(R"({"rows": 1, "cols": 1, "single": false, "cells": [[1]]})"),
         "Line 3: an editor cell must be a text."},
        {"EditorSingleText",
         withEditor(R"({"rows": 1, "cols": 1, "single": "no", "cells": [["1"]]})"),
         "Line 3: \"single\" of the editor must be true or false."},
        {"EditorSingleTooLarge",
         withEditor(R"({"rows": 1, "cols": 2, "single": true, "cells": [["1", "2"]]})"),
         "Line 3: the editor holds a single number but is 1 x 2."},
        {"EditorNoCells", withEditor(R"({"rows": 1, "cols": 1, "single": false})"),
         "Line 3: the editor has no \"cells\"."},
        {"NoEditor",
         "{\"format\": \"tabulon-session\", \"version\": 1,\n\"matrices\": [],\n"
         "\"removeLessThan\": {\"auto\": true, \"eps\": \"1\"}}",
         "Line 3: the session has no \"editor\"."},
        {"CleanNoEps", documentWith(kMatrices, kEditor, R"({"auto": true})"),
         "Line 4: \"removeLessThan\" has no \"eps\"."},
        {"CleanAutoNumber", documentWith(kMatrices, kEditor, R"({"auto": 1, "eps": "1"})"),
         "Line 4: \"auto\" must be true or false."},
        {"CutOff", withMatrices(kMatrices).substr(0, 80),
         "Line 2: the session ends too early; the file may be cut off."},
        {"TrailingText", withMatrices(kMatrices) + "}", "Line 5: this is not valid JSON (..."},
        {"BrokenUtf8",
         withMatrices(R"([{"name": "A)"
                      "\xC3\x28"
                      R"(", "single": 1}])"),
         "Line 2: this is not valid JSON (..."},
    };
    return table;
}

std::vector<std::pair<Refusal, SessionParsing>> cases()
{
    std::vector<std::pair<Refusal, SessionParsing>> all;
    for (const SessionParsing parsing : {SessionParsing::Streamed, SessionParsing::Parallel})
        for (const Refusal& refusal : refusals())
            all.emplace_back(refusal, parsing);
    return all;
}

// Streamed and parallel reading refuse alike.
TEST(SessionFile, DamagedDocumentsAreRefusedWithWhatAndWhere)
{
    for (const auto& [refusal, parsing] : cases()) {
        SCOPED_TRACE(refusal.name);
        SCOPED_TRACE(parsing == SessionParsing::Streamed ? "streamed" : "parallel");
        std::string message = "nothing thrown";
        try {
            readSession(refusal.document, {}, parsing);
        } catch (const SessionError& error) {
            message = error.what();
        }
        const std::string& expected = refusal.message;
        if (expected.ends_with("...")) {
            EXPECT_TRUE(message.starts_with(expected.substr(0, expected.size() - 3))) << message;
        } else {
            EXPECT_EQ(message, expected);
        }
    }
}

TEST(SessionFile, TheBaseDocumentOfTheRefusalsIsValid)
{
    const Session session = readSession(withMatrices(kMatrices));
    ASSERT_EQ(session.matrices.size(), 1u);
    EXPECT_EQ(session.cells->get(1, 0), "x");
}

// Sizes promise 10000 x 10000 entries, the document holds one row: reading makes room only for
// what the rest of the document can hold, and refuses it.
TEST(SessionFile, ShortDocumentPromisingHugeSizesIsRefused)
{
    std::string entries = "[";
    for (int c = 0; c < 10000; ++c)
        entries += c == 0 ? "0" : ",0";
    entries += "]";
    const std::string document = withMatrices(
        R"([{"name": "A", "rows": 10000, "cols": 10000, "entries": [)" + entries + "]}])");
    EXPECT_THROW(readSession(document), SessionError);
}

TEST(SessionFile, RowsBeyondTheLimitAreRefusedAsTheyCome)
{
    std::string rows;
    for (int r = 0; r <= 10000; ++r)
        rows += r == 0 ? "[]" : ",[]";
    try {
        readSession(withMatrices(R"([{"name": "A", "entries": [)" + rows + "]}])"));
        FAIL() << "accepted";
    } catch (const SessionError& error) {
        EXPECT_EQ(std::string(error.what()), "Line 2: a matrix has more than 10000 rows.");
    }
}

} // namespace
} // namespace workspace
