// The session reader's checks and refusals: the values a key takes, the sizes and keys each
// part must have once it ends, and the messages that say what is wrong and on which line,
// the JSON library's own included.
#include "main/controls/values.h"
#include "main/session/reader.h"

#include <algorithm>
#include <utility>

namespace workspace::session_reader {

[[noreturn]] void notASession()
{
    throw SessionError("This is not a Tabulon session.");
}

[[noreturn]] void newerVersion()
{
    throw SessionError("This session was written by a newer version of Tabulon.");
}

const char* keyName(Key key)
{
    static constexpr const char* kNames[] = {
        "",     "format", "version", "matrices", "editor", "removeLessThan",
        "name", "rows",   "cols",    "entries",  "single", "cells",
        "auto", "eps",    "exact"};
    return kNames[static_cast<int>(key)];
}

void SessionReader::failJson(std::size_t line, int id, std::string detail) const
{
    if (!m_formatSeen) {
        notASession();
    }
    // "[json.exception.parse_error.101] parse error at line 3, column 7: syntax error ..."
    const auto column = detail.find(", column ");
    const auto colon = detail.find(": ", column == std::string::npos ? 0 : column);
    if (colon != std::string::npos) {
        detail.erase(0, colon + 2);
    } else if (const auto bracket = detail.find("] "); bracket != std::string::npos) {
        detail.erase(0, bracket + 2);
    }
    // The characters last read are left out: they may be anything, bytes that are no text
    // included, and the line says where to look.
    // They may hold "'; expected " themselves: only the library's own ending is kept.
    if (const auto read = detail.find("; last read: '"); read != std::string::npos) {
        const std::string_view ending = expectedEnding(detail);
        detail.erase(read, detail.size() - ending.size() - read);
    }
    if (detail.find("unexpected end of input") != std::string::npos) {
        failAt(line, "the session ends too early; the file may be cut off.");
    }
    // 406: a number too large for a double, which JSON itself allows.
    if (id == 406) {
        failAt(line, "a number is beyond the range of doubles (" + detail + ").");
    }
    failAt(line, "this is not valid JSON (" + detail + ").");
}

std::string_view SessionReader::expectedEnding(std::string_view detail)
{
    static constexpr std::string_view kTokens[] = {"<uninitialized>",
                                                   "true literal",
                                                   "false literal",
                                                   "null literal",
                                                   "string literal",
                                                   "number literal",
                                                   "'['",
                                                   "'{'",
                                                   "']'",
                                                   "'}'",
                                                   "':'",
                                                   "','",
                                                   "<parse error>",
                                                   "end of input",
                                                   "'[', '{', or a literal",
                                                   "unknown token"};
    for (const std::string_view token : kTokens) {
        const std::size_t length = std::string_view("'; expected ").size() + token.size();
        if (detail.size() >= length &&
            detail.substr(detail.size() - length, 12) == "'; expected " &&
            detail.ends_with(token)) {
            return detail.substr(detail.size() - length + 1);
        }
    }
    return {};
}

void SessionReader::fail(const std::string& what) const
{
    failAt(m_replaying ? m_leaves->lineOf(m_replayLeaf, m_replayScalar) : m_input.line(), what);
}

void SessionReader::failAt(std::size_t line, const std::string& what) const
{
    throw SessionError("Line " + std::to_string(line) + ": " + what);
}

void SessionReader::number(double value, std::optional<std::int64_t> whole)
{
    if (!scalar() || m_skip) {
        return;
    }
    const Frame frame = top();
    if (frame == Frame::EntryRow) {
        if (m_rowLength >= kMaxGridSize) {
            fail("a matrix row has more than 10000 entries.");
        }
        if (m_item.exact) {
            fail("the entries of an exact matrix must be texts such as \"1/3\".");
        }
        if (!m_item.heldTexts.empty()) {
            wrongTextValue();
        }
        ++m_item.numberEntries;
        m_item.entries.push_back(value);
        ++m_rowLength;
    } else if (frame == Frame::Root && m_key == Key::Version) {
        if (!whole || *whole < 1) {
            fail("\"version\" must be a whole number, 1 or greater.");
        }
        m_version = *whole;
        if (m_formatSeen && m_version > kSessionVersion) {
            newerVersion();
        }
    } else if (frame == Frame::Item && m_key == Key::Single) {
        if (m_item.exact) {
            fail("an exact matrix's \"single\" must be a text such as \"-1/3\".");
        }
        m_item.single = value;
    } else if ((frame == Frame::Item || frame == Frame::Editor) &&
               (m_key == Key::Rows || m_key == Key::Cols)) {
        const int least = frame == Frame::Item ? 0 : 1;
        if (!whole || *whole < least || *whole > kMaxGridSize) {
            fail(std::string("\"") + keyName(m_key) + "\" of " +
                 (frame == Frame::Item ? "a matrix" : "the editor") +
                 " must be a whole number from " + std::to_string(least) + " to 10000.");
        }
        int& size = frame == Frame::Item ? (m_key == Key::Rows ? m_item.rows : m_item.cols)
                                         : (m_key == Key::Rows ? m_session.rows : m_session.cols);
        size = static_cast<int>(*whole);
    } else {
        wrongType();
    }
}

void SessionReader::textEntry(std::string_view text)
{
    if (m_rowLength >= kMaxGridSize) {
        fail("a matrix row has more than 10000 entries.");
    }
    ItemState& item = m_item;
    // Texts stand only in an exact matrix: refused where "exact" is known to be false, or
    // among numbers.
    if ((seen(Frame::Item, Key::Exact) && !item.exact) || item.numberEntries > 0) {
        wrongTextValue();
    }
    if (item.exact) {
        item.exactEntries.push_back(exactValue(text));
    } else {
        item.heldTexts.emplace_back(text);
    }
    ++m_rowLength;
}

exact::Rational SessionReader::exactValue(std::string_view text) const
{
    std::optional<exact::Rational> value = exact::Rational::parse(text);
    if (!value) {
        std::string quoted(text.substr(0, 40));
        fail("an exact matrix holds \"" + quoted + (text.size() > 40 ? "...\"" : "\"") +
             ", which is no number such as \"1/3\".");
    }
    return std::move(*value);
}

void SessionReader::wrongTextValue() const
{
    // The messages of a text where a number belongs, as a reader without exact values gives.
    if (m_item.exactSingle) {
        fail("\"single\" must be a number.");
    }
    fail("a matrix entry must be a number.");
}

void SessionReader::wrongType() const
{
    switch (top()) {
    case Frame::Matrices:
        fail("each item of \"matrices\" must be an object.");
    case Frame::Entries:
        fail("a matrix row must be a list of numbers.");
    case Frame::EntryRow:
        fail("a matrix entry must be a number.");
    case Frame::Cells:
        fail("an editor row must be a list of texts.");
    case Frame::CellRow:
        fail("an editor cell must be a text.");
    default:
        break;
    }
    static constexpr std::pair<Key, const char*> kExpected[] = {
        {Key::Format, "a text"},
        {Key::Version, "a whole number, 1 or greater"},
        {Key::Matrices, "a list of matrices"},
        {Key::Editor, "an object"},
        {Key::RemoveLessThan, "an object"},
        {Key::Name, "a text"},
        {Key::Rows, "a whole number"},
        {Key::Cols, "a whole number"},
        {Key::Entries, "a list of rows"},
        {Key::Single, "a number"},
        {Key::Cells, "a list of rows"},
        {Key::Auto, "true or false"},
        {Key::Eps, "a text"},
        {Key::Exact, "true or false"},
    };
    if (top() == Frame::Root && m_key == Key::Format) {
        notASession();
    }
    if (top() == Frame::Editor && m_key == Key::Single) {
        fail("\"single\" of the editor must be true or false.");
    }
    for (const auto& [key, expected] : kExpected) {
        if (key == m_key) {
            fail(std::string("\"") + keyName(key) + "\" must be " + expected + ".");
        }
    }
    fail("unexpected value.");
}

void SessionReader::startEntries()
{
    m_item.hasEntries = true;
    m_item.entryRows = 0;
    m_item.firstRowLength = -1;
    // Room for what the sizes promise, but never more than the rest of the document can
    // hold (each entry takes at least two characters), so a short hostile file cannot
    // make it allocate gigabytes.
    if (!m_item.exact && m_item.rows >= 0 && m_item.cols >= 0) {
        const std::size_t promised = static_cast<std::size_t>(m_item.rows) * m_item.cols;
        const std::size_t room =
            (m_input.total() - std::min(m_input.total(), m_input.consumed())) / 2;
        m_item.entries.reserve(std::min(promised, room));
    }
    push(Frame::Entries);
}

void SessionReader::finishEntryRow()
{
    const int expected = m_item.cols >= 0 ? m_item.cols : m_item.firstRowLength;
    if (expected >= 0 && m_rowLength != expected) {
        fail("a matrix row has " + std::to_string(m_rowLength) + " entries, " +
             std::to_string(expected) + " expected.");
    }
    if (m_item.firstRowLength < 0) {
        m_item.firstRowLength = m_rowLength;
    }
    ++m_item.entryRows;
}

void SessionReader::finishCellRow()
{
    if (seen(Frame::Editor, Key::Cols) && m_rowLength != m_session.cols) {
        fail("an editor row has " + std::to_string(m_rowLength) + " cells, " +
             std::to_string(m_session.cols) + " expected.");
    }
    if (m_cellRows == 0) {
        m_firstCellRowLength = m_rowLength;
    } else if (m_rowLength != m_firstCellRowLength) {
        fail("an editor row has " + std::to_string(m_rowLength) + " cells, " +
             std::to_string(m_firstCellRowLength) + " expected.");
    }
    ++m_cellRows;
}

void SessionReader::require(Frame frame, Key key, const char* owner) const
{
    if (!seen(frame, key)) {
        fail(std::string(owner) + " has no \"" + keyName(key) + "\".");
    }
}

void SessionReader::finishItem()
{
    ItemState& item = m_item;
    // The frame's keys are still recorded under Frame::Item until the next item starts.
    require(Frame::Item, Key::Name, "a matrix");
    if (item.exact) {
        finishExactItem();
        return;
    }
    if (item.exactSingle || !item.heldTexts.empty()) {
        wrongTextValue(); // texts, and "exact" never said
    }
    if (item.single && item.hasEntries) {
        fail("a matrix has both \"single\" and \"entries\".");
    }
    if (item.single) {
        m_session.matrices.push_back(
            {std::move(item.name), std::make_unique<mathmatrix::MatrixSingle>(*item.single)});
        return;
    }
    if (!item.hasEntries) {
        fail("a matrix has neither \"entries\" nor \"single\".");
    }
    require(Frame::Item, Key::Rows, "a matrix");
    require(Frame::Item, Key::Cols, "a matrix");
    if (item.entryRows != item.rows) {
        fail("a matrix has " + std::to_string(item.entryRows) + " rows, " +
             std::to_string(item.rows) + " expected.");
    }
    if (item.rows > 0 && item.firstRowLength != item.cols) {
        fail("a matrix row has " + std::to_string(item.firstRowLength) + " entries, " +
             std::to_string(item.cols) + " expected.");
    }
    auto matrix =
        std::make_unique<mathmatrix::Matrix>(item.rows, item.cols, mathmatrix::Matrix::Unfilled{});
    for (int r = 0; r < item.rows; ++r) {
        std::copy_n(item.entries.data() + static_cast<std::size_t>(r) * item.cols, item.cols,
                    matrix->Entries[r]);
    }
    matrix->DeterminantStale = 1;
    std::vector<double>().swap(item.entries);
    m_session.matrices.push_back({std::move(item.name), std::move(matrix)});
}

void SessionReader::finishExactItem()
{
    ItemState& item = m_item;
    if (item.exactSingle && item.hasEntries) {
        fail("a matrix has both \"single\" and \"entries\".");
    }
    if (item.exactSingle) {
        m_session.matrices.push_back(
            {std::move(item.name), std::make_unique<ExactSingle>(exactValue(*item.exactSingle))});
        return;
    }
    if (!item.hasEntries) {
        fail("a matrix has neither \"entries\" nor \"single\".");
    }
    require(Frame::Item, Key::Rows, "a matrix");
    require(Frame::Item, Key::Cols, "a matrix");
    if (item.entryRows != item.rows) {
        fail("a matrix has " + std::to_string(item.entryRows) + " rows, " +
             std::to_string(item.rows) + " expected.");
    }
    if (item.rows > 0 && item.firstRowLength != item.cols) {
        fail("a matrix row has " + std::to_string(item.firstRowLength) + " entries, " +
             std::to_string(item.cols) + " expected.");
    }
    // Entries read before "exact" was met are read now.
    for (const std::string& text : item.heldTexts) {
        item.exactEntries.push_back(exactValue(text));
    }
    std::vector<std::string>().swap(item.heldTexts);
    exact::RationalMatrix matrix(item.rows, item.cols);
    for (int r = 0; r < item.rows; ++r) {
        for (int c = 0; c < item.cols; ++c) {
            const exact::Rational& entry =
                item.exactEntries[static_cast<std::size_t>(r) * item.cols + c];
            if (!entry.isZero()) {
                matrix.set(r, c, entry);
            }
        }
    }
    std::vector<exact::Rational>().swap(item.exactEntries);
    m_session.matrices.push_back(
        {std::move(item.name), std::make_unique<ExactMatrix>(std::move(matrix))});
}

void SessionReader::finishEditor()
{
    require(Frame::Editor, Key::Rows, "the editor");
    require(Frame::Editor, Key::Cols, "the editor");
    require(Frame::Editor, Key::Single, "the editor");
    require(Frame::Editor, Key::Cells, "the editor");
    if (m_cellRows != m_session.rows) {
        fail("the editor has " + std::to_string(m_cellRows) + " rows of cells, " +
             std::to_string(m_session.rows) + " expected.");
    }
    if (m_firstCellRowLength != m_session.cols) {
        fail("an editor row has " + std::to_string(m_firstCellRowLength) + " cells, " +
             std::to_string(m_session.cols) + " expected.");
    }
    if (m_session.single && (m_session.rows != 1 || m_session.cols != 1)) {
        fail("the editor holds a single number but is " + std::to_string(m_session.rows) + " x " +
             std::to_string(m_session.cols) + ".");
    }
}

void SessionReader::finishClean()
{
    require(Frame::Clean, Key::Auto, "\"removeLessThan\"");
    require(Frame::Clean, Key::Eps, "\"removeLessThan\"");
}

void SessionReader::finishRoot()
{
    if (!m_formatSeen) {
        notASession();
    }
    require(Frame::Root, Key::Version, "the session");
    require(Frame::Root, Key::Matrices, "the session");
    require(Frame::Root, Key::Editor, "the session");
    require(Frame::Root, Key::RemoveLessThan, "the session");
}
} // namespace workspace::session_reader
