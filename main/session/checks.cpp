// The session reader's checks and refusals: the values a key takes, the sizes and keys each
// part must have once it ends, and the messages that say what is wrong and on which line,
// the JSON reader's refusals included.
#include "main/controls/values.h"
#include "main/session/reader.h"
#include "main/text/exact_text.h"

#include <algorithm>
#include <utility>

namespace workspace::session_reader {
namespace {

// What a stored entry and a cell of the editor take in memory, about.
constexpr std::size_t kEntryBytes = sizeof(double);
constexpr std::size_t kCellBytes = 24;

// Ten million digits, about 4 MB: room for any exponent a person writes by hand.
constexpr std::int64_t kExponentDigits = 10'000'000;

} // namespace

// The message carries no line number, since the document as a whole is what fails. The function
// never returns, so callers such as refuse() and finishRoot() need no code for what follows it.
[[noreturn]] void notASession()
{
    throw SessionError("This is not a Tabulon session.");
}

[[noreturn]] void newerVersion()
{
    throw SessionError("This session was written by a newer version of Tabulon.");
}

// The key's numeric value is the index, so the names must stand in the same order as the
// enumerators of Key. A key added in one place only would shift the names after it or read past
// the end of the array.
const char* keyName(Key key)
{
    static constexpr const char* kNames[] = {
        "",     "format", "version", "matrices", "editor", "removeLessThan",
        "name", "rows",   "cols",    "entries",  "single", "cells",
        "auto", "eps",    "exact"};
    return kNames[static_cast<int>(key)];
}

// Every path throws a SessionError. The caller in document.cpp relies on that: if this returned,
// it would go on to take() and hand over a half-read session.
void SessionReader::refuse(const JsonFault& fault) const
{
    // Before its format is known, a document that is not even JSON is not a session.
    if (!m_formatSeen) {
        notASession();
    }
    const std::string what = fault.what();
    // The cases need no break because failAt() throws. The line comes from the fault itself and
    // not from m_json.line(), as a fault may lie elsewhere than the token last read.
    switch (fault.kind()) {
    case JsonFault::Kind::EndsEarly:
        failAt(fault.line(), "the session ends too early; the file may be cut off.");
    case JsonFault::Kind::BeyondDoubles:
        failAt(fault.line(), "a number is beyond the range of doubles (" + what + ").");
    case JsonFault::Kind::TooDeep:
        failAt(fault.line(), "the session is nested too deeply (more than " +
                                 std::to_string(session_json::kMaxDepth) + " levels).");
    case JsonFault::Kind::NulByte:
        failAt(fault.line(), "the session holds a NUL byte, which no text holds.");
    case JsonFault::Kind::Invalid:
        break;
    }
    failAt(fault.line(), "this is not valid JSON (" + what + ").");
}

// Takes the largest of three guesses. With 1,000,000 entries held (8 MB) after 10 MB of a 100 MB
// document, extrapolation gives 80 MB and half the document 50 MB; an open matrix of 3000 x 4000
// promises 96 MB more, so 104 MB wins. It runs after an allocation has failed and allocates
// nothing itself.
std::size_t SessionReader::memoryEstimate(std::size_t consumed, std::size_t total) const
{
    const std::size_t held = m_heldEntries * kEntryBytes + m_heldCells * kCellBytes;
    std::size_t promised = held;
    // Sizes count only once both are positive. A negative one, which stands for a size not yet
    // given, would turn into a huge number in the unsigned product.
    if (m_item.rows > 0 && m_item.cols > 0) {
        promised += static_cast<std::size_t>(m_item.rows) * m_item.cols * kEntryBytes;
    }
    // The product is taken in doubles because held times total could overflow std::size_t for
    // large documents. The divisor is at least 1, so a failure before anything was consumed does
    // not divide by zero.
    const double extrapolated = static_cast<double>(held) * static_cast<double>(total) /
                                static_cast<double>(std::max<std::size_t>(consumed, 1));
    // A document holds numbers of about 20 characters (8 bytes each) and cells of about as many
    // (24 bytes each): its size is a floor for what a session of it takes.
    return std::max({static_cast<std::size_t>(extrapolated), promised, total / 2});
}

void SessionReader::fail(const std::string& what) const
{
    failAt(m_json.line(), what);
}

void SessionReader::failAt(std::size_t line, const std::string& what) const
{
    throw SessionError("Line " + std::to_string(line) + ": " + what);
}

void SessionReader::number(const Number& number)
{
    if (!scalar() || m_skip) {
        return;
    }
    const Frame frame = top();
    if (frame == Frame::EntryRow) {
        entry(number.value);
    } else if (frame == Frame::Root && m_key == Key::Version) {
        const std::optional<std::int64_t> whole = number.whole();
        if (!whole || *whole < 1) {
            fail("\"version\" must be a whole number, 1 or greater.");
        }
        m_version = *whole;
        // The version is judged only when the format is already known, so that a foreign document
        // with a large "version" is not called a newer session. Until then the number is just kept
        // in m_version.
        if (m_formatSeen && m_version > kSessionVersion) {
            newerVersion();
        }
    } else if (frame == Frame::Item && m_key == Key::Single) {
        if (m_item.exact) {
            fail("an exact matrix's \"single\" must be a text such as \"-1/3\".");
        }
        m_item.single = number.value;
    } else if ((frame == Frame::Item || frame == Frame::Editor) &&
               (m_key == Key::Rows || m_key == Key::Cols)) {
        const std::optional<std::int64_t> whole = number.whole();
        // A matrix may be empty, so 0 rows or columns pass there, while the editor needs at least
        // one of each. The range is checked before the cast to int below, which therefore loses
        // nothing.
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
        // Numbers under any other key or in any other frame end here, for example a number as
        // "name" or as the editor's "single".
        wrongType();
    }
}

void SessionReader::entry(double value)
{
    // Checked before the entry is counted, so the 10000th entry passes and the 10001st is refused.
    // This bounds a row even when "cols" has not been given yet.
    if (m_rowLength >= kMaxGridSize) {
        fail("a matrix row has more than 10000 entries.");
    }
    ItemState& item = m_item;
    if (item.exact) {
        fail("the entries of an exact matrix must be texts such as \"1/3\".");
    }
    // Texts held from earlier in this item mean that numbers and texts are mixed. The count kept
    // below lets textEntry() refuse the opposite order.
    if (!item.heldTexts.empty()) {
        wrongTextValue();
    }
    ++item.numberEntries;
    if (item.matrix) {
        // Entries beyond the sizes are only counted: their row, or the matrix, is refused.
        if (item.entryRows < item.rows && m_rowLength < item.cols) {
            item.matrix->Entries[item.entryRows][m_rowLength] = value;
        }
    } else {
        item.entries.push_back(value);
    }
    ++m_rowLength;
    ++m_heldEntries;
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
    // If "exact" has been met, the text is parsed at once. Otherwise a copy is held until the item
    // ends, when finishExactItem() parses it or finishItem() refuses it; a bad text then gets the
    // line reached by that time, not its own.
    if (item.exact) {
        item.exactEntries.push_back(exactValue(text));
    } else {
        item.heldTexts.emplace_back(text);
    }
    ++m_rowLength;
    ++m_heldEntries;
}

exact::Rational SessionReader::exactValue(std::string_view text)
{
    std::optional<exact::Rational> value = exact::Rational::parse(text);
    if (!value) {
        std::string quoted(text.substr(0, 40));
        fail("an exact matrix holds \"" + quoted + (text.size() > 40 ? "...\"" : "\"") +
             ", which is no number such as \"1/3\".");
    }
    // The digits add up over successive values, so many moderate exponents are refused as one
    // enormous one is. Three values of 4,000,000 digits bring the sum to 4, 8 and 12 million, and
    // the third is refused; a sum of exactly 10,000,000 still passes.
    m_exponentDigits += exponentDigits(text);
    if (m_exponentDigits > kExponentDigits) {
        fail("the exponents of the exact values stand for more than " +
             std::to_string(kExponentDigits) + " digits; write them as fractions such as \"1/3\".");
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
    // Inside a list the elements have no key of their own and m_key does not describe them, so the
    // frame is asked first. Only the frames of objects go on to the table of keys.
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
    // Must come before the table: "single" is a number in a matrix but true or false in the
    // editor, and the table knows only the matrix's meaning.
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

void SessionReader::wrongContainer() const
{
    if (top() == Frame::EntryRow) {
        fail("a matrix row is nested too deeply: its entries must be numbers.");
    }
    if (top() == Frame::CellRow) {
        fail("an editor row is nested too deeply: its cells must be texts.");
    }
    wrongType();
}

void SessionReader::startEntries()
{
    ItemState& item = m_item;
    item.hasEntries = true;
    item.entryRows = 0;
    // -1 means that no row has ended yet, which differs from a first row of length 0.
    item.firstRowLength = -1;
    // Room for what the sizes promise, but never more than the rest of the document can hold
    // (each entry takes at least two characters), so that a short hostile file cannot make it
    // allocate gigabytes.
    if (!item.exact && item.rows >= 0 && item.cols >= 0) {
        const std::size_t promised = static_cast<std::size_t>(item.rows) * item.cols;
        const std::size_t total = m_json.size();
        // The min keeps the unsigned subtraction from wrapping if more was consumed than the size
        // says. With 200 of 1000 characters consumed, room is 400 entries: a 20 x 20 matrix is
        // allocated directly, while a 21 x 20 one (420) collects its entries in the vector.
        const std::size_t room = (total - std::min(total, m_json.consumed())) / 2;
        if (promised <= room) {
            item.matrix = std::make_unique<mathmatrix::Matrix>(item.rows, item.cols,
                                                               mathmatrix::Matrix::Unfilled{});
        } else {
            item.entries.reserve(room);
        }
    }
    push(Frame::Entries);
}

void SessionReader::finishEntryRow()
{
    // Without "cols" the first row sets the length for the rest, and requireEntriesOfItsSize()
    // compares it with "cols" at the end of the item. The first row itself has nothing to be
    // compared with, as expected is then -1.
    const int expected = m_item.cols >= 0 ? m_item.cols : m_item.firstRowLength;
    if (expected >= 0 && m_rowLength != expected) {
        fail("a matrix row has " + std::to_string(m_rowLength) + " entries, " +
             std::to_string(expected) + " expected.");
    }
    if (m_item.firstRowLength < 0) {
        m_item.firstRowLength = m_rowLength;
    }
    // Raised only after the row is complete, because entry() uses it as the index of the row being
    // filled.
    ++m_item.entryRows;
}

void SessionReader::finishCellRow()
{
    // m_session.cols starts as 1 and not as a negative mark, so its value cannot tell whether
    // "cols" was given; the recorded key must be asked.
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

// An item without "single" holds "entries" of the "rows" and "cols" it gives.
void SessionReader::requireEntriesOfItsSize()
{
    const ItemState& item = m_item;
    if (!item.hasEntries) {
        fail("a matrix has neither \"entries\" nor \"single\".");
    }
    require(Frame::Item, Key::Rows, "a matrix");
    require(Frame::Item, Key::Cols, "a matrix");
    // Catches missing rows and also surplus ones, which entry() counted without storing. Together
    // with the row lengths this proves that every element of a matrix made Unfilled has been
    // written.
    if (item.entryRows != item.rows) {
        fail("a matrix has " + std::to_string(item.entryRows) + " rows, " +
             std::to_string(item.rows) + " expected.");
    }
    // Needed when "cols" came after "entries". With no rows, firstRowLength is still -1 and there
    // is nothing to compare, so a 0 x 3 matrix is accepted.
    if (item.rows > 0 && item.firstRowLength != item.cols) {
        fail("a matrix row has " + std::to_string(item.firstRowLength) + " entries, " +
             std::to_string(item.cols) + " expected.");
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
    requireEntriesOfItsSize();
    std::unique_ptr<mathmatrix::Matrix> matrix = std::move(item.matrix);
    if (!matrix) {
        matrix = std::make_unique<mathmatrix::Matrix>(item.rows, item.cols,
                                                      mathmatrix::Matrix::Unfilled{});
        // The entries lie row after row without gaps, and the checks above make every row exactly
        // cols long. With 4 columns, row 2 starts at element 8.
        for (int r = 0; r < item.rows; ++r) {
            std::copy_n(item.entries.data() + static_cast<std::size_t>(r) * item.cols, item.cols,
                        matrix->Entries[r]);
        }
        // Swapping with an empty vector gives the memory back now, where clear() would keep the
        // capacity. Until here the entries exist twice.
        std::vector<double>().swap(item.entries);
    }
    matrix->DeterminantStale = 1;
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
    requireEntriesOfItsSize();
    // Entries read before "exact" was met are read now.
    for (const std::string& text : item.heldTexts) {
        item.exactEntries.push_back(exactValue(text));
    }
    std::vector<std::string>().swap(item.heldTexts);
    exact::RationalMatrix matrix(item.rows, item.cols);
    for (int r = 0; r < item.rows; ++r) {
        for (int c = 0; c < item.cols; ++c) {
            exact::Rational& entry = item.exactEntries[static_cast<std::size_t>(r) * item.cols + c];
            // Zeros are not set, so this relies on a new RationalMatrix reading as zero wherever
            // nothing was stored.
            if (!entry.isZero()) {
                matrix.set(r, c, entry);
            }
        }
    }
    std::vector<exact::Rational>().swap(item.exactEntries);
    // startEntries() may have allocated a floating matrix if the sizes came first and "exact" only
    // after the entries. It was never filled, and is dropped here.
    item.matrix.reset();
    m_session.matrices.push_back(
        {std::move(item.name), std::make_unique<ExactMatrix>(std::move(matrix))});
}

void SessionReader::finishEditor()
{
    // The Session starts as a valid 1 x 1 editor with "single" false, so a missing key would pass
    // unnoticed as its default unless it is required here.
    require(Frame::Editor, Key::Rows, "the editor");
    require(Frame::Editor, Key::Cols, "the editor");
    require(Frame::Editor, Key::Single, "the editor");
    require(Frame::Editor, Key::Cells, "the editor");
    if (m_cellRows != m_session.rows) {
        fail("the editor has " + std::to_string(m_cellRows) + " rows of cells, " +
             std::to_string(m_session.rows) + " expected.");
    }
    // Catches "cols" given after "cells". The row count was matched first and is at least 1, so a
    // first row has been read and its length is set.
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
    // Asked before the other keys, so that some other JSON document, even an empty object, is
    // called no session instead of being told which key it lacks.
    if (!m_formatSeen) {
        notASession();
    }
    require(Frame::Root, Key::Version, "the session");
    require(Frame::Root, Key::Matrices, "the session");
    require(Frame::Root, Key::Editor, "the session");
    require(Frame::Root, Key::RemoveLessThan, "the session");
}

} // namespace workspace::session_reader
