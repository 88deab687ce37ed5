// main/session/: the session document, its reader and its writer.
//
// The session document: the stored list, the editor and the clean-up settings, as JSON.
//
//   {"format": "tabulon-session", "version": 1,
//    "matrices": [{"name": "A", "rows": 2, "cols": 2, "entries": [[1, 2], [3, 4.5]]},
//                 {"name": "x", "single": -0.0}],
//    "editor": {"rows": 2, "cols": 2, "single": false, "cells": [["1", "2"], ["3", "4,5"]]},
//    "removeLessThan": {"auto": true, "eps": "0,000001"}}
//
// Every number is written as the shortest text that reads back as the same double
// (exactNumberText), negative zero as -0.0 (a bare -0 reads back as the integer 0 in most JSON
// readers); reading takes the nearest double of any JSON number, so every value comes back bit
// for bit. Texts are kept as typed; a text that is not valid UTF-8 (which nothing in the window
// produces) is written with U+FFFD in place of each bad byte, so the file always reads back.
//
// Reading validates the whole document before it hands anything over: a refusal throws
// SessionError and yields nothing. Keys may come in any order; unknown keys are skipped, so a
// later version may add some. Matrix sizes are 0..10000, editor sizes 1..10000.
#pragma once

#include "main/controls/cell_store.h"
#include "main/controls/grid_limits.h"
#include "mathmatrix/mathmatrix.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace workspace {

inline constexpr std::string_view kSessionFormat = "tabulon-session";
inline constexpr int kSessionVersion = 1;
// Exact values are stored as their texts "p/q", marked exact, which a reader without them refuses
// (a text where a number belongs) instead of reading something else:
//   {"name": "A", "exact": true, "rows": 1, "cols": 2, "entries": [["1/3", "-2"]]},
//   {"name": "x", "exact": true, "single": "-22/7"}
// and the editor's exact mode as "exact": true beside "single".
// How much of a document the reader parses at a time.
inline constexpr std::size_t kSessionWindowBytes = std::size_t{256} << 10;

// A document refused, with what is wrong and where, for the error box:
// "Line 12: a matrix row has 3 entries, 4 expected.", "This is not a Tabulon session.",
// "This session was written by a newer version of Tabulon.".
class SessionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What a session holds, as read from a document.
struct Session
{
    struct Item
    {
        std::string name; // as in the file, a repeated one too
        std::unique_ptr<mathmatrix::MatrixObject> value;
    };
    std::vector<Item> matrices;
    int rows = 1;
    int cols = 1;
    bool single = false;
    bool exact = false; // the editor's exact mode
    // The editor's texts at (column, row) inside rows x cols; never null after reading.
    std::unique_ptr<CellStore> cells;
    bool removeLessThan = true;
    std::string eps;
};

// What a session holds, as the window's state shows it: read in place, nothing copied.
struct SessionView
{
    struct Item
    {
        std::string_view name;
        const mathmatrix::MatrixObject* value; // of any kind, floating or exact
    };
    std::vector<Item> matrices;
    int rows = 1;
    int cols = 1;
    bool single = false;
    bool exact = false;                                     // the editor's exact mode
    std::function<std::string_view(int col, int row)> cell; // the editor's texts
    bool removeLessThan = true;
    std::string_view eps;
};

// The document for session, one matrix or editor row per line. progress (fraction done) may
// cancel: then it throws mathmatrix::Cancelled. Throws std::bad_alloc when memory runs out.
std::string writeSession(const SessionView& session, const mathmatrix::Progress& progress = {});
// The same document handed to write a piece (about a megabyte) at a time, never held whole.
void writeSession(const SessionView& session, const mathmatrix::Progress& progress,
                  const std::function<void(std::string_view)>& write);

// Reads and validates a whole document. Throws SessionError, or mathmatrix::Cancelled when
// progress cancels. The document is read a window of about windowBytes at a time (the tests
// use small windows), so that reading holds about ten times that beside the session it builds,
// whatever the document's size or shape: blanks are not kept, nesting is refused beyond the
// format's own levels (and beyond 1000 levels inside unknown keys), a NUL byte anywhere is
// refused. When memory runs out, the SessionError says so and about how much the session needs.
Session readSession(std::string_view document, const mathmatrix::Progress& progress = {},
                    std::size_t windowBytes = kSessionWindowBytes);

// The same from a file. Also throws FileError (main/files/file_io.h) when the file cannot be
// read or changes while it is read.
Session readSessionFile(const std::string& path, const mathmatrix::Progress& progress = {},
                        std::size_t windowBytes = kSessionWindowBytes);

} // namespace workspace
