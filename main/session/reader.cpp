// The session reader's handling of the parser's events: where each key and value belongs, the
// frames of objects and arrays it opens and closes, the skipping of unknown keys, and the
// scalars of rows parsed on other threads replayed where the skeleton emptied them.
#include "main/session/reader.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace workspace::session_reader {

bool SessionReader::null()
{
    m_justOpened = false;
    if (scalar() && !m_skip) {
        wrongType();
    }
    return true;
}

bool SessionReader::boolean(bool value)
{
    m_justOpened = false;
    if (scalar() && !m_skip) {
        if (top() == Frame::Editor && m_key == Key::Single) {
            m_session.single = value;
        } else if (top() == Frame::Editor && m_key == Key::Exact) {
            m_session.exact = value;
        } else if (top() == Frame::Item && m_key == Key::Exact) {
            m_item.exact = value;
            if (value && m_item.single) {
                fail("an exact matrix's \"single\" must be a text such as \"-1/3\".");
            }
            if (value && m_item.numberEntries > 0) {
                fail("the entries of an exact matrix must be texts such as \"1/3\".");
            }
            if (!value && (m_item.exactSingle || !m_item.heldTexts.empty())) {
                wrongTextValue();
            }
        } else if (top() == Frame::Clean && m_key == Key::Auto) {
            m_session.removeLessThan = value;
        } else {
            wrongType();
        }
    }
    return true;
}

bool SessionReader::number_integer(number_integer_t value)
{
    m_justOpened = false;
    number(static_cast<double>(value), value);
    return true;
}

bool SessionReader::number_unsigned(number_unsigned_t value)
{
    m_justOpened = false;
    constexpr auto kLargest =
        static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max());
    number(static_cast<double>(value), static_cast<std::int64_t>(std::min(value, kLargest)));
    return true;
}

bool SessionReader::number_float(number_float_t value, const string_t&)
{
    m_justOpened = false;
    number(value, std::nullopt);
    return true;
}

bool SessionReader::string(string_t& value)
{
    m_justOpened = false;
    if (!scalar() || m_skip) {
        return true;
    }
    if (top() == Frame::EntryRow) {
        textEntry(value);
    } else if (top() == Frame::Item && m_key == Key::Single) {
        // Only an exact item's number is a text: "exact" is known now, or read later.
        if (seen(Frame::Item, Key::Exact) && !m_item.exact) {
            wrongType();
        }
        m_item.exactSingle = value;
        if (m_item.exact) {
            exactValue(value);
        }
    } else if (top() == Frame::CellRow) {
        if (m_rowLength >= kMaxGridSize) {
            fail("an editor row has more than 10000 cells.");
        }
        m_session.cells->set(m_rowLength++, m_cellRows, value);
    } else if (top() == Frame::Root && m_key == Key::Format) {
        if (value != kSessionFormat) {
            notASession();
        }
        m_formatSeen = true;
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

bool SessionReader::start_object(std::size_t)
{
    m_justOpened = false;
    if (m_skip) {
        ++m_skip;
        return true;
    }
    if (m_frames.empty()) {
        push(Frame::Root);
    } else if (top() == Frame::Matrices) {
        m_item = ItemState();
        push(Frame::Item);
    } else if (m_key == Key::Unknown && isObject(top())) {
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

bool SessionReader::start_array(std::size_t)
{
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
        if (m_item.entryRows >= kMaxGridSize) {
            fail("a matrix has more than 10000 rows.");
        }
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
        wrongType();
    }
    return true;
}

bool SessionReader::key(string_t& name)
{
    m_justOpened = false;
    if (m_skip) {
        return true;
    }
    const Frame frame = top();
    m_key = lookUp(frame, name);
    if (m_key == Key::Unknown) {
        return true;
    }
    const auto bit = std::uint32_t{1} << static_cast<int>(m_key);
    std::uint32_t& seen = m_seen[static_cast<int>(frame)];
    if (seen & bit) {
        fail("\"" + name + "\" appears twice.");
    }
    seen |= bit;
    return true;
}

bool SessionReader::end_object()
{
    m_justOpened = false;
    if (m_skip) {
        endSkipped();
        return true;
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
    m_key = Key::Unknown;
    return true;
}

bool SessionReader::end_array()
{
    if (std::exchange(m_justOpened, false) && m_leaves && m_nextLeaf < m_leafCount) {
        replayLeaf(m_nextLeaf++);
    }
    if (m_skip) {
        endSkipped();
        return true;
    }
    const Frame frame = top();
    m_frames.pop_back();
    if (frame == Frame::EntryRow) {
        finishEntryRow();
    } else if (frame == Frame::CellRow) {
        finishCellRow();
    }
    m_key = Key::Unknown;
    return true;
}

bool SessionReader::parse_error(std::size_t, const std::string&,
                                const nlohmann::detail::exception& error)
{
    failJson(m_input.line(), error.id, error.what());
}

void SessionReader::replayLeaf(std::size_t index)
{
    using session_leaves::Scalar;
    if (m_progress && index % 256 == 0 &&
        !m_progress(0.5 + 0.5 * static_cast<double>(index) / static_cast<double>(m_leafCount))) {
        throw mathmatrix::Cancelled();
    }
    m_leaves->prepare(index);
    std::size_t count = 0;
    const Scalar* scalars = m_leaves->scalars(index, count);
    for (std::size_t i = 0; i < count; ++i) {
        const Scalar& scalar = scalars[i];
        m_replaying = true;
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
            m_scratch.assign(m_leaves->text(scalar, index));
            string(m_scratch);
            break;
        }
    }
    m_replaying = false;
    // The scalars before a syntax error are met first, as in one pass.
    if (const session_leaves::LeafError* error = m_leaves->error(index)) {
        failJson(m_leaves->lineOf(index, count), error->id, error->what);
    }
}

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
    m_seen[static_cast<int>(frame)] = 0;
    m_key = Key::Unknown;
}

void SessionReader::endSkipped()
{
    if (--m_skip == 0) {
        m_key = Key::Unknown;
    }
}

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
