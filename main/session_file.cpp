// Reading session documents: a SAX reader that validates every key and value as the parser
// meets them and builds the Session aside, fed either straight from the stream or from the
// skeleton with its rows parsed on several threads (main/session_leaves.h).
#include "main/session_file.h"

#include "main/file_io.h"
#include "main/session_input.h"
#include "main/session_leaves.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace workspace {
namespace {

using session_input::FileInput;
using session_input::Input;
using session_input::InputIterator;
using session_input::TextInput;
using session_input::WholeDocument;

// Refuses the document as a whole, without the line number that fail() adds. It covers a wrong or
// missing "format", a root that is no object, and broken JSON met before "format".
[[noreturn]] void notASession()
{
    throw SessionError("This is not a Tabulon session.");
}

// Reached from string() or from number(), whichever meets the second of "format" and "version",
// since the two may come in either order.
[[noreturn]] void newerVersion()
{
    throw SessionError("This session was written by a newer version of Tabulon.");
}

// ---- Reading -----------------------------------------------------------------------------

using Json = nlohmann::json;

// The order matters twice: each value is an index into the names of keyName() and a bit position
// in m_seen. A new key needs its name at the same place there, and the 32 bits of a mask limit how
// many there can be.
enum class Key : std::uint8_t
{
    Unknown,
    Format,
    Version,
    Matrices,
    Editor,
    RemoveLessThan,
    Name,
    Rows,
    Cols,
    Entries,
    Single,
    Cells,
    Auto,
    Eps
};

const char* keyName(Key key)
{
    static constexpr const char* kNames[] = {
        "",     "format", "version", "matrices", "editor", "removeLessThan", "name",
        "rows", "cols",   "entries", "single",   "cells",  "auto",           "eps"};
    return kNames[static_cast<int>(key)];
}

// Each value indexes m_seen, whose length is taken from Clean, so Clean has to stay last. A new
// frame that holds keys must also be added to isObject().
enum class Frame : std::uint8_t
{
    Root,
    Matrices,
    Item,
    Entries,
    EntryRow,
    Editor,
    Cells,
    CellRow,
    Clean
};

// Builds a Session from the parser's events, refusing anything that is not one. Errors are
// thrown at once (the parser lets them pass), so nothing is built on after the first fault.
class SessionReader final : public nlohmann::json_sax<Json>
{
public:
    // leaves, when given, hold the scalars of the arrays that the input has emptied.
    SessionReader(Input& input, session_leaves::LeafScalars* leaves,
                  const mathmatrix::Progress& progress, std::size_t leafCount)
        : m_input(input), m_leaves(leaves), m_progress(progress), m_leafCount(leafCount)
    {
        // Made up front because string() stores editor cells as they arrive, before the editor's
        // sizes are necessarily known.
        m_session.cells = std::make_unique<CellStore>();
    }

    // Moves the Session out, so it is to be called once, after the parse has returned; by then
    // finishRoot() has checked that the document is complete.
    Session take() { return std::move(m_session); }

    bool null() override
    {
        m_justOpened = false;
        // Both tests are needed: scalar() gives false for the direct value of an unknown key, but
        // true inside an array or object that is being skipped. No known key or list takes null,
        // so what passes both is refused.
        if (scalar() && !m_skip) {
            wrongType();
        }
        return true;
    }
    bool boolean(bool value) override
    {
        m_justOpened = false;
        if (scalar() && !m_skip) {
            if (top() == Frame::Editor && m_key == Key::Single) {
                m_session.single = value;
            } else if (top() == Frame::Clean && m_key == Key::Auto) {
                m_session.removeLessThan = value;
            } else {
                wrongType();
            }
        }
        return true;
    }
    bool number_integer(number_integer_t value) override
    {
        m_justOpened = false;
        // The value goes along twice: as a double for entries, and as an exact integer for the
        // version and the sizes.
        number(static_cast<double>(value), value);
        return true;
    }
    bool number_unsigned(number_unsigned_t value) override
    {
        m_justOpened = false;
        // Clamping keeps a huge value huge. 18446744073709551615 cast straight to a signed type
        // would turn into -1; clamped, it is still far above any size allowed and is refused as
        // such.
        constexpr auto kLargest =
            static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max());
        number(static_cast<double>(value), static_cast<std::int64_t>(std::min(value, kLargest)));
        return true;
    }
    bool number_float(number_float_t value, const string_t&) override
    {
        m_justOpened = false;
        // No whole value is passed, so a size or version written as 3.0 is refused even though it
        // equals an integer.
        number(value, std::nullopt);
        return true;
    }
    bool string(string_t& value) override
    {
        m_justOpened = false;
        if (!scalar() || m_skip) {
            return true;
        }
        if (top() == Frame::CellRow) {
            // The message spells the limit out as text, here and in the other size checks, so
            // those texts have to change together with kMaxSessionSize.
            if (m_rowLength >= kMaxSessionSize) {
                fail("an editor row has more than 10000 cells.");
            }
            // The column comes first. m_rowLength is both the next free column and, once the row
            // ends, the length that finishCellRow() checks.
            m_session.cells->set(m_rowLength++, m_cellRows, value);
        } else if (top() == Frame::Root && m_key == Key::Format) {
            if (value != kSessionFormat) {
                notASession();
            }
            m_formatSeen = true;
            // m_version is still 0 if "version" has not come yet; number() then makes this
            // comparison when it does.
            if (m_version > kSessionVersion) {
                newerVersion();
            }
        } else if (top() == Frame::Item && m_key == Key::Name) {
            m_item.name = std::move(value);
        } else if (top() == Frame::Clean && m_key == Key::Eps) {
            m_session.eps = std::move(value);
        } else {
            wrongType();
        }
        return true;
    }
    // Part of the interface of the JSON library; JSON text has no binary values, so the parser
    // does not call it here.
    bool binary(binary_t&) override { return true; }

    bool start_object(std::size_t) override
    {
        m_justOpened = false;
        // Inside an unknown key's value only the depth is counted. For {"x": {"a": [1]}} m_skip
        // goes to 1, to 2 at the array, back to 1 and to 0 as they close, and no frame is pushed.
        if (m_skip) {
            ++m_skip;
            return true;
        }
        if (m_frames.empty()) {
            push(Frame::Root);
        } else if (top() == Frame::Matrices) {
            // A fresh state for each matrix, so that sizes, a "single" or entries of the previous
            // one cannot count for this one.
            m_item = ItemState();
            push(Frame::Item);
        } else if (m_key == Key::Unknown && isObject(top())) {
            // isObject() matters here: in a list m_key is Unknown as well, and without the test a
            // stray object among the rows would be skipped instead of refused.
            m_skip = 1;
        } else if (top() == Frame::Root && m_key == Key::Editor) {
            push(Frame::Editor);
        } else if (top() == Frame::Root && m_key == Key::RemoveLessThan) {
            push(Frame::Clean);
        } else {
            wrongType();
        }
        return true;
    }

    bool start_array(std::size_t) override
    {
        // Set before the test of m_skip, because emptied arrays inside unknown keys use up their
        // leaf in end_array() too.
        m_justOpened = true;
        if (m_skip) {
            ++m_skip;
            return true;
        }
        if (m_frames.empty()) {
            notASession();
        }
        const Frame frame = top();
        if (isObject(frame) && m_key == Key::Unknown) {
            m_skip = 1;
        } else if (frame == Frame::Root && m_key == Key::Matrices) {
            push(Frame::Matrices);
        } else if (frame == Frame::Item && m_key == Key::Entries) {
            startEntries();
        } else if (frame == Frame::Entries) {
            // entryRows counts finished rows, so the limit is checked as a further row starts,
            // before any of its entries is stored.
            if (m_item.entryRows >= kMaxSessionSize) {
                fail("a matrix has more than 10000 rows.");
            }
            m_rowLength = 0;
            push(Frame::EntryRow);
        } else if (frame == Frame::Editor && m_key == Key::Cells) {
            m_cellRows = 0;
            push(Frame::Cells);
        } else if (frame == Frame::Cells) {
            if (m_cellRows >= kMaxSessionSize) {
                fail("the editor has more than 10000 rows.");
            }
            // m_rowLength serves matrix rows and editor rows alike. That works because neither can
            // contain the other, and each row starts it from 0.
            m_rowLength = 0;
            push(Frame::CellRow);
        } else {
            wrongType();
        }
        return true;
    }

    bool key(string_t& name) override
    {
        m_justOpened = false;
        if (m_skip) {
            return true;
        }
        const Frame frame = top();
        m_key = lookUp(frame, name);
        // An unknown key is not recorded, so it may appear more than once; its value is skipped by
        // the event that follows.
        if (m_key == Key::Unknown) {
            return true;
        }
        // One bit for each key, in a mask for each frame. "rows" has the value 7 and thus the bit
        // 128; a second "rows" in the same object finds it set, while the editor's "rows" is kept
        // in another mask.
        const auto bit = std::uint32_t{1} << static_cast<int>(m_key);
        std::uint32_t& seen = m_seen[static_cast<int>(frame)];
        if (seen & bit) {
            fail("\"" + name + "\" appears twice.");
        }
        seen |= bit;
        return true;
    }

    bool end_object() override
    {
        m_justOpened = false;
        if (m_skip) {
            endSkipped();
            return true;
        }
        const Frame frame = top();
        // The frame is popped before its checks run, so the finish functions must not use top()
        // for the object they finish; they work from m_seen and the collected state.
        m_frames.pop_back();
        if (frame == Frame::Item) {
            finishItem();
        } else if (frame == Frame::Editor) {
            finishEditor();
        } else if (frame == Frame::Clean) {
            finishClean();
        } else {
            finishRoot();
        }
        m_key = Key::Unknown;
        return true;
    }

    bool end_array() override
    {
        // The replay runs while the row's frame is still open, so its scalars pass through
        // number() and string() just as parsed ones do, and the row's length is checked after
        // them. Each array that closes right after it opened takes the next leaf, so leaves must
        // be numbered in document order. The flag is cleared in the same step, or the end of an
        // enclosing array would look like an empty one.
        if (std::exchange(m_justOpened, false) && m_leaves && m_nextLeaf < m_leafCount) {
            replayLeaf(m_nextLeaf++);
        }
        if (m_skip) {
            endSkipped();
            return true;
        }
        const Frame frame = top();
        m_frames.pop_back();
        // The lists of matrices, of entry rows and of cell rows need no check here: the counts of
        // rows are compared when the matrix or the editor ends.
        if (frame == Frame::EntryRow) {
            finishEntryRow();
        } else if (frame == Frame::CellRow) {
            finishCellRow();
        }
        m_key = Key::Unknown;
        return true;
    }

    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& error) override
    {
        // failJson() throws, so the parser gets no return value from here.
        failJson(m_input.line(), error.id, error.what());
    }

private:
    // A refusal of the JSON library, at line.
    [[noreturn]] void failJson(std::size_t line, int id, std::string detail) const
    {
        // Until "format" has been accepted, a syntax error says no more than that the file is
        // something else.
        if (!m_formatSeen) {
            notASession();
        }
        // "[json.exception.parse_error.101] parse error at line 3, column 7: syntax error ..."
        const auto column = detail.find(", column ");
        // Searching from the column onward finds the colon that ends the position. In the example
        // above, what is left starts with "syntax error".
        const auto colon = detail.find(": ", column == std::string::npos ? 0 : column);
        if (colon != std::string::npos) {
            detail.erase(0, colon + 2);
        } else if (const auto bracket = detail.find("] "); bracket != std::string::npos) {
            // For messages without a position: "[json.exception.out_of_range.406] number overflow
            // parsing '1e999'" loses its bracketed part.
            detail.erase(0, bracket + 2);
        }
        // The characters last read are left out: they may be anything, bytes that are no text
        // included, and the line says where to look.
        // They may hold "'; expected " themselves: only the library's own ending is kept.
        if (const auto read = detail.find("; last read: '"); read != std::string::npos) {
            const std::string_view ending = expectedEnding(detail);
            // Cuts from "; last read" up to the kept ending: "invalid literal; last read: '1x';
            // expected ']'" becomes "invalid literal; expected ']'". With no such ending,
            // everything from "; last read" on goes. The ending is a view into detail, so its size
            // is used before the erase and the view not after it.
            detail.erase(read, detail.size() - ending.size() - read);
        }
        // Tested after the characters last read are gone, so that the same words in the document's
        // own text cannot pass for the library's message.
        if (detail.find("unexpected end of input") != std::string::npos) {
            failAt(line, "the session ends too early; the file may be cut off.");
        }
        // 406: a number too large for a double, which JSON itself allows.
        if (id == 406) {
            failAt(line, "a number is beyond the range of doubles (" + detail + ").");
        }
        failAt(line, "this is not valid JSON (" + detail + ").");
    }

    // "; expected <token>" where the library's message ends with it after what it last read,
    // or nothing.
    static std::string_view expectedEnding(std::string_view detail)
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
            // The searched text starts with the quote that closes the characters last read, 12
            // characters in all before the token. The result begins one character later, at the
            // semicolon, which leaves that quote out.
            const std::size_t length = std::string_view("'; expected ").size() + token.size();
            if (detail.size() >= length &&
                detail.substr(detail.size() - length, 12) == "'; expected " &&
                detail.ends_with(token)) {
                return detail.substr(detail.size() - length + 1);
            }
        }
        return {};
    }

    // The scalars of an emptied array, as if the parser met them where it stands.
    void replayLeaf(std::size_t index)
    {
        using session_leaves::Scalar;
        // Reports go from 0.5 upward, once in 256 leaves: leaf 512 of 1000 reports 0.756. The
        // caller's function returns false to cancel. The division is by at least 1, since a leaf
        // is being replayed.
        if (m_progress && index % 256 == 0 &&
            !m_progress(0.5 +
                        0.5 * static_cast<double>(index) / static_cast<double>(m_leafCount))) {
            throw mathmatrix::Cancelled();
        }
        // Has to come before the scalars and the error of this leaf are asked for.
        m_leaves->prepare(index);
        std::size_t count = 0;
        const Scalar* scalars = m_leaves->scalars(index, count);
        for (std::size_t i = 0; i < count; ++i) {
            const Scalar& scalar = scalars[i];
            m_replaying = true;
            // Set for each scalar before its event is sent, so that fail() can ask the leaf for
            // the line of exactly this one.
            m_replayLeaf = index;
            m_replayScalar = i;
            switch (scalar.kind) {
            case Scalar::Kind::Null:
                null();
                break;
            case Scalar::Kind::Boolean:
                boolean(scalar.boolean);
                break;
            case Scalar::Kind::Integer:
                number_integer(scalar.integer);
                break;
            case Scalar::Kind::Unsigned:
                number_unsigned(scalar.whole);
                break;
            case Scalar::Kind::Float:
                number_float(scalar.number, m_scratch);
                break;
            case Scalar::Kind::String:
                // string() may move its argument away, so it gets a copy in a buffer of the
                // reader's own, refilled for each text.
                m_scratch.assign(m_leaves->text(scalar, index));
                string(m_scratch);
                break;
            }
        }
        m_replaying = false;
        // The scalars before a syntax error are met first, as in one pass.
        if (const session_leaves::LeafError* error = m_leaves->error(index)) {
            // count is the position just after the last good scalar, so the line asked for is that
            // of the error.
            failJson(m_leaves->lineOf(index, count), error->id, error->what);
        }
    }

    // What is known of the matrix being read. A size of -1 means that its key has not been met,
    // since 0 is a valid size, and single is optional because 0 is a valid number. The entries lie
    // row after row without marks between them; it takes equal row lengths to find the rows again.
    struct ItemState
    {
        std::string name;
        int rows = -1;
        int cols = -1;
        std::optional<double> single;
        bool hasEntries = false;
        std::vector<double> entries;
        int entryRows = 0;
        int firstRowLength = -1;
    };

    static bool isObject(Frame frame)
    {
        return frame == Frame::Root || frame == Frame::Item || frame == Frame::Editor ||
               frame == Frame::Clean;
    }

    // The frame is part of the search: "rows" is known in a matrix or the editor, but at the root
    // it is an unknown key and its value is skipped. "single" gives the same Key for a matrix and
    // for the editor, where the types differ, so users of it must look at the frame too.
    static Key lookUp(Frame frame, std::string_view name)
    {
        struct Entry
        {
            Frame frame;
            std::string_view name;
            Key key;
        };
        static constexpr Entry kKeys[] = {
            {Frame::Root, "format", Key::Format},
            {Frame::Root, "version", Key::Version},
            {Frame::Root, "matrices", Key::Matrices},
            {Frame::Root, "editor", Key::Editor},
            {Frame::Root, "removeLessThan", Key::RemoveLessThan},
            {Frame::Item, "name", Key::Name},
            {Frame::Item, "rows", Key::Rows},
            {Frame::Item, "cols", Key::Cols},
            {Frame::Item, "entries", Key::Entries},
            {Frame::Item, "single", Key::Single},
            {Frame::Editor, "rows", Key::Rows},
            {Frame::Editor, "cols", Key::Cols},
            {Frame::Editor, "single", Key::Single},
            {Frame::Editor, "cells", Key::Cells},
            {Frame::Clean, "auto", Key::Auto},
            {Frame::Clean, "eps", Key::Eps},
        };
        for (const Entry& entry : kKeys) {
            if (entry.frame == frame && entry.name == name) {
                return entry.key;
            }
        }
        return Key::Unknown;
    }

    [[noreturn]] void fail(const std::string& what) const
    {
        // While a leaf is replayed the input stands elsewhere, in the skeleton, so the line comes
        // from the leaf.
        failAt(m_replaying ? m_leaves->lineOf(m_replayLeaf, m_replayScalar) : m_input.line(), what);
    }
    [[noreturn]] void failAt(std::size_t line, const std::string& what) const
    {
        throw SessionError("Line " + std::to_string(line) + ": " + what);
    }

    // Needs an open frame. scalar() and the start events check for an empty stack first; keys and
    // ends come from the parser only inside something that was opened.
    Frame top() const { return m_frames.back(); }
    void push(Frame frame)
    {
        m_frames.push_back(frame);
        // Clears the keys recorded for this kind of frame, so a second matrix may have its own
        // "name". One mask for each kind is enough because no frame can contain another of its
        // kind.
        m_seen[static_cast<int>(frame)] = 0;
        m_key = Key::Unknown;
    }

    void endSkipped()
    {
        if (--m_skip == 0) {
            m_key = Key::Unknown;
        }
    }

    // A scalar value; returns false when it belongs to an unknown key (and is skipped).
    bool scalar()
    {
        // True here as well, which is why the callers test m_skip besides; the test comes first
        // because the stack and m_key say nothing about a value being skipped.
        if (m_skip) {
            return true;
        }
        // A document that is just a number, a text or another scalar.
        if (m_frames.empty()) {
            notASession();
        }
        if (isObject(top()) && m_key == Key::Unknown) {
            return false;
        }
        return true;
    }

    void number(double value, std::optional<std::int64_t> whole)
    {
        if (!scalar() || m_skip) {
            return;
        }
        const Frame frame = top();
        if (frame == Frame::EntryRow) {
            if (m_rowLength >= kMaxSessionSize) {
                fail("a matrix row has more than 10000 entries.");
            }
            m_item.entries.push_back(value);
            ++m_rowLength;
        } else if (frame == Frame::Root && m_key == Key::Version) {
            if (!whole || *whole < 1) {
                fail("\"version\" must be a whole number, 1 or greater.");
            }
            m_version = *whole;
            // Waits for "format", so that some other JSON file with a large "version" is refused
            // as no session rather than as a newer one.
            if (m_formatSeen && m_version > kSessionVersion) {
                newerVersion();
            }
        } else if (frame == Frame::Item && m_key == Key::Single) {
            m_item.single = value;
        } else if ((frame == Frame::Item || frame == Frame::Editor) &&
                   (m_key == Key::Rows || m_key == Key::Cols)) {
            // A matrix may be empty, with 0 rows or columns; the editor has at least one cell.
            const int least = frame == Frame::Item ? 0 : 1;
            if (!whole || *whole < least || *whole > kMaxSessionSize) {
                fail(std::string("\"") + keyName(m_key) + "\" of " +
                     (frame == Frame::Item ? "a matrix" : "the editor") +
                     " must be a whole number from " + std::to_string(least) + " to 10000.");
            }
            // One of four sizes, by frame and key. The range has been checked above, so the cast
            // below keeps the value.
            int& size = frame == Frame::Item
                            ? (m_key == Key::Rows ? m_item.rows : m_item.cols)
                            : (m_key == Key::Rows ? m_session.rows : m_session.cols);
            size = static_cast<int>(*whole);
        } else {
            wrongType();
        }
    }

    [[noreturn]] void wrongType() const
    {
        // Lists come first, because in them m_key is Unknown and the place alone says what was
        // expected. fail() does not return, so the cases do not run into each other. In an object
        // the key decides, through the table below.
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
        };
        // A "format" that is no text marks a foreign document, just as a wrong text does.
        if (top() == Frame::Root && m_key == Key::Format) {
            notASession();
        }
        // Has to precede the table, whose row for "single" describes that of a matrix.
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

    void startEntries()
    {
        m_item.hasEntries = true;
        m_item.entryRows = 0;
        m_item.firstRowLength = -1;
        // Room for what the sizes promise, but never more than the rest of the document can
        // hold (each entry takes at least two characters), so a short hostile file cannot
        // make it allocate gigabytes.
        if (m_item.rows >= 0 && m_item.cols >= 0) {
            const std::size_t promised = static_cast<std::size_t>(m_item.rows) * m_item.cols;
            // The inner min keeps the unsigned difference from wrapping if more was consumed than
            // the total. With 1000 x 1000 promised and 2000 bytes left, room is 1000 entries and
            // no more are reserved. In a parallel read the input is the skeleton, so this can be
            // less than the matrix needs; push_back then grows the vector.
            const std::size_t room =
                (m_input.total() - std::min(m_input.total(), m_input.consumed())) / 2;
            m_item.entries.reserve(std::min(promised, room));
        }
        push(Frame::Entries);
    }

    void finishEntryRow()
    {
        // If "cols" has not come yet, the first row sets the length for the others: after a row of
        // 3, a row of 2 is refused. The first row itself passes and is compared with "cols" in
        // finishItem().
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

    void finishCellRow()
    {
        // Asks whether the key was met in this editor instead of testing the value, as
        // m_session.cols has no mark for a missing size here.
        if (seen(Frame::Editor, Key::Cols) && m_rowLength != m_session.cols) {
            fail("an editor row has " + std::to_string(m_rowLength) + " cells, " +
                 std::to_string(m_session.cols) + " expected.");
        }
        // Compared with the first row even when "cols" is unknown, so that finishEditor() needs to
        // check only that one row against it.
        if (m_cellRows == 0) {
            m_firstCellRowLength = m_rowLength;
        } else if (m_rowLength != m_firstCellRowLength) {
            fail("an editor row has " + std::to_string(m_rowLength) + " cells, " +
                 std::to_string(m_firstCellRowLength) + " expected.");
        }
        ++m_cellRows;
    }

    bool seen(Frame frame, Key key) const
    {
        return (m_seen[static_cast<int>(frame)] >> static_cast<int>(key)) & 1;
    }

    void require(Frame frame, Key key, const char* owner) const
    {
        if (!seen(frame, key)) {
            fail(std::string(owner) + " has no \"" + keyName(key) + "\".");
        }
    }

    void finishItem()
    {
        ItemState& item = m_item;
        // The frame's keys are still recorded under Frame::Item until the next item starts.
        require(Frame::Item, Key::Name, "a matrix");
        if (item.single && item.hasEntries) {
            fail("a matrix has both \"single\" and \"entries\".");
        }
        // A single number returns before the sizes are looked at: "rows" and "cols" are neither
        // required nor compared with it.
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
        // Needed where "cols" came after the entries; the other rows already match the first. A
        // matrix of 0 rows is left out because its firstRowLength is still -1.
        if (item.rows > 0 && item.firstRowLength != item.cols) {
            fail("a matrix row has " + std::to_string(item.firstRowLength) + " entries, " +
                 std::to_string(item.cols) + " expected.");
        }
        auto matrix = std::make_unique<mathmatrix::Matrix>(item.rows, item.cols,
                                                           mathmatrix::Matrix::Unfilled{});
        // The checks above make sure that entries holds rows * cols numbers, so these copies stay
        // inside it and fill the whole matrix. With 3 columns, row 2 starts at index 6.
        for (int r = 0; r < item.rows; ++r) {
            std::copy_n(item.entries.data() + static_cast<std::size_t>(r) * item.cols, item.cols,
                        matrix->Entries[r]);
        }
        matrix->DeterminantStale = 1;
        // The swap gives the memory back at once; clear() would keep the block beside the finished
        // matrix.
        std::vector<double>().swap(item.entries);
        m_session.matrices.push_back({std::move(item.name), std::move(matrix)});
    }

    void finishEditor()
    {
        require(Frame::Editor, Key::Rows, "the editor");
        require(Frame::Editor, Key::Cols, "the editor");
        require(Frame::Editor, Key::Single, "the editor");
        require(Frame::Editor, Key::Cells, "the editor");
        if (m_cellRows != m_session.rows) {
            fail("the editor has " + std::to_string(m_cellRows) + " rows of cells, " +
                 std::to_string(m_session.rows) + " expected.");
        }
        // Catches "cols" given after the cells. There is a first row to compare, since "rows" is
        // at least 1 and the count of rows has just been matched.
        if (m_firstCellRowLength != m_session.cols) {
            fail("an editor row has " + std::to_string(m_firstCellRowLength) + " cells, " +
                 std::to_string(m_session.cols) + " expected.");
        }
        if (m_session.single && (m_session.rows != 1 || m_session.cols != 1)) {
            fail("the editor holds a single number but is " + std::to_string(m_session.rows) +
                 " x " + std::to_string(m_session.cols) + ".");
        }
    }

    void finishClean()
    {
        require(Frame::Clean, Key::Auto, "\"removeLessThan\"");
        require(Frame::Clean, Key::Eps, "\"removeLessThan\"");
    }

    void finishRoot()
    {
        // Comes before the required keys, so that any other JSON object is refused as no session
        // instead of being told which key it lacks.
        if (!m_formatSeen) {
            notASession();
        }
        require(Frame::Root, Key::Version, "the session");
        require(Frame::Root, Key::Matrices, "the session");
        require(Frame::Root, Key::Editor, "the session");
        require(Frame::Root, Key::RemoveLessThan, "the session");
    }

    Input& m_input;
    session_leaves::LeafScalars* m_leaves;
    const mathmatrix::Progress& m_progress;
    std::size_t m_leafCount;
    // The leaf that the next emptied array takes; it moves on for skipped arrays too, or later
    // rows would get the wrong numbers.
    std::size_t m_nextLeaf = 0;
    // Set by start_array, cleared by every other event: an array that ends right after it
    // starts is one that the skeleton emptied.
    bool m_justOpened = false;
    std::string m_scratch;
    // The scalar being replayed, whose line a message names.
    bool m_replaying = false;
    std::size_t m_replayLeaf = 0;
    std::size_t m_replayScalar = 0;
    Session m_session;
    std::vector<Frame> m_frames;
    std::uint32_t m_seen[static_cast<int>(Frame::Clean) + 1] = {};
    Key m_key = Key::Unknown;
    // How many arrays and objects of an unknown key's value are open; while it is not 0, events
    // change nothing but this count and the place in the leaves.
    int m_skip = 0;
    bool m_formatSeen = false;
    std::int64_t m_version = 0;
    ItemState m_item;
    int m_rowLength = 0;
    int m_cellRows = 0;
    int m_firstCellRowLength = -1;
};

Session readStreamed(Input& input)
{
    SessionReader reader(input, nullptr, {}, 0);
    // The result is not looked at, because the reader's events return true or throw, parse_error
    // included.
    nlohmann::json::sax_parse(InputIterator(&input), InputIterator(), &reader);
    return reader.take();
}

// The skeleton is read as a stream; the rows it lacks come from the workers.
Session readParallel(std::string_view document, const mathmatrix::Progress& progress)
{
    const session_leaves::Skeleton skeleton = session_leaves::splitLeaves(document);
    session_leaves::LeafScalars leaves(document, skeleton.leaves, mathmatrix::ThreadCount());
    // The input gets an empty progress, since replayLeaf() does the reporting here; reading the
    // skeleton would otherwise report a second, unrelated share.
    const mathmatrix::Progress none;
    TextInput input(skeleton.text, none);
    // The reader keeps pointers and references to the input and the leaves, so these are declared
    // before it and live until the parse is over.
    SessionReader reader(input, &leaves, progress, skeleton.leaves.size());
    nlohmann::json::sax_parse(InputIterator(&input), InputIterator(), &reader);
    return reader.take();
}

} // namespace

Session readSession(std::string_view document, const mathmatrix::Progress& progress,
                    SessionParsing parsing)
{
    // Automatic takes the parallel way up to and including kParallelReadLimit and streams anything
    // larger; Parallel takes it at any size.
    if (parsing == SessionParsing::Parallel ||
        (parsing == SessionParsing::Automatic && document.size() <= kParallelReadLimit)) {
        return readParallel(document, progress);
    }
    TextInput input(document, progress);
    return readStreamed(input);
}

Session readSessionFile(const std::string& path, const mathmatrix::Progress& progress,
                        SessionParsing parsing)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw FileError("Cannot open \"" + path + "\": " + std::strerror(errno) + ".");
    }
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0) {
        // Saved first, because close() may change errno before the message is built.
        const int error = errno;
        ::close(fd);
        throw FileError("Cannot read \"" + path + "\": " + std::strerror(error) + ".");
    }
    // The size is meaningful for regular files, and both the choice below and the reading depend
    // on it; directories and pipes are refused here.
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        throw FileError("Cannot read \"" + path + "\": it is not a regular file.");
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    if (parsing == SessionParsing::Parallel ||
        (parsing == SessionParsing::Automatic && size <= kParallelReadLimit)) {
        // Asked once before any reading, so that a small file can be cancelled too. Nothing else
        // holds the descriptor yet, so it is closed by hand.
        if (progress && !progress(0.0)) {
            ::close(fd);
            throw mathmatrix::Cancelled();
        }
        const WholeDocument document(fd, size, path);
        // Parallel is passed on explicitly, since the choice has been made from the file's size.
        // The document is a local that lives until the call returns, which the views into its text
        // need.
        return readSession(document.text(), progress, SessionParsing::Parallel);
    }
    FileInput input(fd, size, path, progress);
    return readStreamed(input);
}

} // namespace workspace
