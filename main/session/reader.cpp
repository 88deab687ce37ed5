// The session reader's handling of the JSON reader's events: where each key and value belongs,
// the frames of objects and arrays it opens and closes, and the skipping of unknown keys.
#include "main/session/reader.h"

#include <utility>

namespace workspace::session_reader {

// A value under an unknown key makes scalar() return false and passes without complaint. Anywhere
// else outside a skip null is refused, since no known key or row takes one.
void SessionReader::null()
{
    if (scalar() && !m_skip) {
        wrongType();
    }
}

// The same key can mean different things in different frames, so frame and key are tested
// together: "exact" in an editor goes to the session, in an item to m_item.
void SessionReader::boolean(bool value)
{
    if (!scalar() || m_skip) {
        return;
    }
    if (top() == Frame::Editor && m_key == Key::Single) {
        m_session.single = value;
    } else if (top() == Frame::Editor && m_key == Key::Exact) {
        m_session.exact = value;
    } else if (top() == Frame::Item && m_key == Key::Exact) {
        // "exact" may come after "single" or the entries in the document, so what the item already
        // holds is checked against it here, in both directions.
        m_item.exact = value;
        if (value && m_item.single) {
            fail("an exact matrix's \"single\" must be a text such as \"-1/3\".");
        }
        if (value && m_item.numberEntries > 0) {
            fail("the entries of an exact matrix must be texts such as \"1/3\".");
        }
        // Texts kept while "exact" was still unread turn out to be wrong once it is false.
        if (!value && (m_item.exactSingle || !m_item.heldTexts.empty())) {
            wrongTextValue();
        }
    } else if (top() == Frame::Clean && m_key == Key::Auto) {
        m_session.removeLessThan = value;
    } else {
        wrongType();
    }
}

void SessionReader::string(std::string_view text)
{
    if (!scalar() || m_skip) {
        return;
    }
    if (top() == Frame::EntryRow) {
        textEntry(text);
    } else if (top() == Frame::Item && m_key == Key::Single) {
        // Only an exact item's number is a text: "exact" is known now, or read later.
        if (seen(Frame::Item, Key::Exact) && !m_item.exact) {
            wrongType();
        }
        // Kept even when "exact" has not been read yet, so that a later "exact": false can still
        // refuse it in boolean(). The value is worked out at once only when the item is known to
        // be exact.
        m_item.exactSingle = std::string(text);
        if (m_item.exact) {
            exactValue(text);
        }
    } else if (top() == Frame::CellRow) {
        // m_rowLength is the column of the next cell, counted from 0, so the test comes before the
        // cell is stored: with a limit of 10000, column 9999 is the last one taken.
        if (m_rowLength >= kMaxGridSize) {
            fail("an editor row has more than 10000 cells.");
        }
        m_session.cells->set(m_rowLength++, m_cellRows, text);
        ++m_heldCells;
    } else if (top() == Frame::Root && m_key == Key::Format) {
        if (text != kSessionFormat) {
            notASession();
        }
        m_formatSeen = true;
        // The version may stand before the format, so one already read is compared here, once the
        // format text has matched.
        if (m_version > kSessionVersion) {
            newerVersion();
        }
    } else if (top() == Frame::Item && m_key == Key::Name) {
        m_item.name = text;
    } else if (top() == Frame::Clean && m_key == Key::Eps) {
        m_session.eps = text;
    } else {
        wrongType();
    }
}

void SessionReader::startObject()
{
    if (m_skip) {
        ++m_skip;
        return;
    }
    if (m_frames.empty()) {
        push(Frame::Root);
    } else if (top() == Frame::Matrices) {
        // Starts each matrix from a blank state, so that nothing of the item before it carries
        // over.
        m_item = ItemState();
        push(Frame::Item);
    } else if (m_key == Key::Unknown && isObject(top())) {
        // The skipped container itself counts as 1 and gets no frame. For an unknown key with
        // {"a": [1]}, m_skip goes 1, 2, 1, 0, and events in between change nothing else.
        m_skip = 1;
    } else if (top() == Frame::Root && m_key == Key::Editor) {
        push(Frame::Editor);
    } else if (top() == Frame::Root && m_key == Key::RemoveLessThan) {
        push(Frame::Clean);
    } else {
        wrongContainer();
    }
}

void SessionReader::startArray()
{
    if (m_skip) {
        ++m_skip;
        return;
    }
    if (m_frames.empty()) {
        notASession();
    }
    const Frame frame = top();
    // isObject is needed because m_key is also Unknown inside arrays: without it, a wrongly nested
    // array in a row would be skipped instead of refused.
    if (isObject(frame) && m_key == Key::Unknown) {
        m_skip = 1;
    } else if (frame == Frame::Root && m_key == Key::Matrices) {
        push(Frame::Matrices);
    } else if (frame == Frame::Item && m_key == Key::Entries) {
        startEntries();
    } else if (frame == Frame::Entries) {
        if (m_item.entryRows >= kMaxGridSize) {
            fail("a matrix has more than 10000 rows.");
        }
        // Entry rows and cell rows share this counter, which works because a row of one kind is
        // never open inside the other.
        m_rowLength = 0;
        push(Frame::EntryRow);
    } else if (frame == Frame::Editor && m_key == Key::Cells) {
        m_cellRows = 0;
        push(Frame::Cells);
    } else if (frame == Frame::Cells) {
        if (m_cellRows >= kMaxGridSize) {
            fail("the editor has more than 10000 rows.");
        }
        m_rowLength = 0;
        push(Frame::CellRow);
    } else {
        wrongContainer();
    }
}

// Sets m_key, which decides where the next value goes. Unknown keys return before the duplicate
// check, so they may repeat.
void SessionReader::key(std::string_view name)
{
    if (m_skip) {
        return;
    }
    const Frame frame = top();
    m_key = lookUp(frame, name);
    if (m_key == Key::Unknown) {
        return;
    }
    // One bit for each key in a 32-bit mask, so the values of Key must stay below 32.
    const auto bit = std::uint32_t{1} << static_cast<int>(m_key);
    std::uint32_t& seen = m_seen[static_cast<int>(frame)];
    if (seen & bit) {
        fail("\"" + std::string(name) + "\" appears twice.");
    }
    seen |= bit;
}

// The frame is popped before its finish method runs, so top() there is already the enclosing
// frame, such as Matrices while an item is finished.
void SessionReader::endObject()
{
    if (m_skip) {
        endSkipped();
        return;
    }
    const Frame frame = top();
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
    // Otherwise the last key read inside the closed object would still stand as if it belonged to
    // the enclosing frame.
    m_key = Key::Unknown;
}

void SessionReader::endArray()
{
    if (m_skip) {
        endSkipped();
        return;
    }
    const Frame frame = top();
    // Matrices, Entries and Cells need no more than this pop; only the two kinds of row have work
    // left at their end.
    m_frames.pop_back();
    if (frame == Frame::EntryRow) {
        finishEntryRow();
    } else if (frame == Frame::CellRow) {
        finishCellRow();
    }
    m_key = Key::Unknown;
}

// A name counts only in its own frame and must match exactly: "eps" is known in Clean but is
// Unknown in Root, where its value is then passed over.
Key SessionReader::lookUp(Frame frame, std::string_view name)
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
        {Frame::Item, "exact", Key::Exact},
        {Frame::Editor, "rows", Key::Rows},
        {Frame::Editor, "cols", Key::Cols},
        {Frame::Editor, "single", Key::Single},
        {Frame::Editor, "cells", Key::Cells},
        {Frame::Editor, "exact", Key::Exact},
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

void SessionReader::push(Frame frame)
{
    m_frames.push_back(frame);
    // One mask for each kind of frame is enough, since no kind nests in itself; clearing it lets
    // the next item use the same keys again.
    m_seen[static_cast<int>(frame)] = 0;
    m_key = Key::Unknown;
}

void SessionReader::endSkipped()
{
    if (--m_skip == 0) {
        m_key = Key::Unknown;
    }
}

// Returns false only for the value of an unknown key. During a skip it returns true, so callers
// must test m_skip as well. A document that is a bare scalar is refused here, before top() is
// asked for a frame.
bool SessionReader::scalar()
{
    if (m_skip) {
        return true;
    }
    if (m_frames.empty()) {
        notASession();
    }
    if (isObject(top()) && m_key == Key::Unknown) {
        return false;
    }
    return true;
}

} // namespace workspace::session_reader
