// Reading a window at a time gives the same sessions for every window: from texts and files,
// over many windows, rows of every form; and reading can be cancelled.
#include "session_source.h"
#include "temp_folder.h"

#include "main/files/file_io.h"
#include "main/session/document.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace workspace {
namespace {

using mathmatrix::Matrix;

TEST(SessionFile, FilesReadInWindowsAsTexts)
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

    for (const std::size_t window : {kSessionWindowBytes, std::size_t{64} << 10}) {
        SCOPED_TRACE(window);
        // Progress comes through the reading, a report for each window.
        int reports = 0;
        double last = 0;
        const Session session = readSessionFile(
            folder.file("big.tabulon"),
            [&](double fraction) {
                EXPECT_GE(fraction, last);
                EXPECT_LE(fraction, 1.0);
                last = fraction;
                ++reports;
                return true;
            },
            window);
        EXPECT_GE(reports, static_cast<int>(document.size() / window)) << document.size();
        for (int r = 0; r < 300; r += 37)
            for (int c = 0; c < 300; c += 41) {
                EXPECT_EQ(matrixOf(session, 0).Entries[r][c], r * 0.1 + c / 7.0);
                EXPECT_EQ(session.cells->get(c, r), std::to_string(r * c));
            }
    }
}

// A document of many windows: the rows of every window come back, and a fault in a late
// window is named at its line as a window that holds it whole names it.
TEST(SessionFile, DocumentsOfManyWindowsReadAsWhole)
{
    Source source;
    auto big = std::make_unique<Matrix>(1200, 500);
    for (int r = 0; r < 1200; ++r)
        for (int c = 0; c < 500; ++c)
            big->Entries[r][c] = (r + 1) / (c + 3.0) - c * 1e-7;
    source.matrices.emplace_back("big", std::move(big));
    const std::string document = writeSession(source.view());
    ASSERT_GT(document.size(), std::size_t{10} << 20);
    const Session windowed = readSession(document, {}, std::size_t{1} << 20);
    const Matrix& read = matrixOf(windowed, 0);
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
    const std::size_t windows[] = {std::size_t{32} << 20, std::size_t{100} << 10};
    for (int i = 0; i < 2; ++i) {
        try {
            readSession(damaged, {}, windows[i]);
        } catch (const SessionError& error) {
            messages[i] = error.what();
        }
    }
    EXPECT_EQ(messages[0], "Line 1154: a matrix row has 499 entries, 500 expected.");
    EXPECT_EQ(messages[1], messages[0]);
}

// What a reading gives, to compare two readings: the refusal, or the row's entries as bits and
// the editor's row of texts.
std::string outcomeOf(const std::string& document, std::size_t window)
{
    try {
        const Session session = readSession(document, {}, window);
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

// Rows of every form, cut into windows of a byte (so at every place where a window may end),
// read as they do whole.
TEST(SessionFile, RowsOfEveryFormReadAlikeInEveryWindow)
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
        const std::string whole = outcomeOf(document, kSessionWindowBytes);
        EXPECT_EQ(outcomeOf(document, 1), whole);
        EXPECT_EQ(outcomeOf(document, 5), whole);
        EXPECT_EQ(whole.starts_with("refused: "), !row.accepted) << whole;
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
    EXPECT_THROW(readSession(document, cancel), mathmatrix::Cancelled);
    // Cancelled after the first window, not only before the reading starts.
    int reports = 0;
    EXPECT_THROW(readSession(
                     document, [&reports](double) { return ++reports < 2; }, 4096),
                 mathmatrix::Cancelled);
    EXPECT_EQ(reports, 2);
}

TEST(SessionFile, FilesThatCannotBeReadSayWhy)
{
    const TempFolder folder;
    const std::string missing = folder.file("gone.tabulon");
    try {
        readSessionFile(missing);
        // Reached only if nothing was thrown. FAIL does not throw by default, so the catch below
        // cannot swallow it.
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot open \"" + missing + "\": No such file or directory.");
    }
    try {
        // A folder exists and can even be opened for reading on POSIX systems, so it needs a
        // reason of its own: the message says "Cannot read" where the missing file gives "Cannot
        // open".
        readSessionFile(folder.path());
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot read \"" + folder.path() + "\": it is not a regular file.");
    }
}

// A file that grows or shrinks between two windows is refused: what was read would be no
// document that ever was.
TEST(SessionFile, AFileThatChangesWhileItIsReadIsRefused)
{
    const TempFolder folder;
    Source source;
    source.matrices.emplace_back("m", std::make_unique<Matrix>(300, 300));
    const std::string document = writeSession(source.view());
    const std::string path = folder.file("s.tabulon");
    for (const bool grow : {true, false}) {
        SCOPED_TRACE(grow ? "grows" : "shrinks");
        folder.write("s.tabulon", document);
        int reports = 0;
        const auto change = [&](double) {
            if (++reports == 2) {
                if (grow)
                    std::ofstream(path, std::ios::app) << "   ";
                else
                    std::filesystem::resize_file(path, document.size() / 2);
            }
            return true;
        };
        try {
            readSessionFile(path, change, 4096);
            FAIL() << "accepted";
        } catch (const FileError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Cannot read \"" + path + "\": it changed while it was read.");
        }
    }
}

} // namespace
} // namespace workspace
