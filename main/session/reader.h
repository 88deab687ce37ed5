// The reader of session documents: a SAX handler that validates every key and value as the
// parser meets them and builds the Session aside, fed either straight from the stream or from
// the skeleton with its rows parsed on several threads (main/session/leaves.h). Its handling of
// the parser's events is in reader.cpp; the checks of keys and values, and the
// messages of refusals, in checks.cpp.
#pragma once

#include "exact/exact.h"
#include "main/session/document.h"
#include "main/session/input.h"
#include "main/session/leaves.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace workspace::session_reader {

using session_input::Input;
using Json = nlohmann::json;

[[noreturn]] void notASession();
[[noreturn]] void newerVersion();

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
    Eps,
    Exact
};

const char* keyName(Key key);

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
        m_session.cells = std::make_unique<CellStore>();
    }

    Session take() { return std::move(m_session); }

    bool null() override;
    bool boolean(bool value) override;
    bool number_integer(number_integer_t value) override;
    bool number_unsigned(number_unsigned_t value) override;
    bool number_float(number_float_t value, const string_t&) override;
    bool string(string_t& value) override;
    bool binary(binary_t&) override { return true; }

    bool start_object(std::size_t) override;
    bool start_array(std::size_t) override;
    bool key(string_t& name) override;
    bool end_object() override;
    bool end_array() override;

    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& error) override;

private:
    // A refusal of the JSON library, at line.
    [[noreturn]] void failJson(std::size_t line, int id, std::string detail) const;

    // "; expected <token>" where the library's message ends with it after what it last read,
    // or nothing.
    static std::string_view expectedEnding(std::string_view detail);

    // The scalars of an emptied array, as if the parser met them where it stands.
    void replayLeaf(std::size_t index);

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
        // An exact item ("exact": true): its number and its entries are texts "p/q", read
        // where they come once "exact" has been met, and held as texts until it is otherwise
        // (keys come in any order). The number entries are counted to tell the kinds apart.
        bool exact = false;
        std::optional<std::string> exactSingle;
        std::vector<exact::Rational> exactEntries;
        std::vector<std::string> heldTexts;
        std::size_t numberEntries = 0;
    };

    static bool isObject(Frame frame)
    {
        return frame == Frame::Root || frame == Frame::Item || frame == Frame::Editor ||
               frame == Frame::Clean;
    }

    static Key lookUp(Frame frame, std::string_view name);

    [[noreturn]] void fail(const std::string& what) const;
    [[noreturn]] void failAt(std::size_t line, const std::string& what) const;

    Frame top() const { return m_frames.back(); }
    void push(Frame frame);
    void endSkipped();

    // A scalar value; returns false when it belongs to an unknown key (and is skipped).
    bool scalar();
    void number(double value, std::optional<std::int64_t> whole);
    [[noreturn]] void wrongType() const;
    // A text among a matrix's numbers, or in one that is not exact: refused as the reader of a
    // version without exact values refuses it.
    [[noreturn]] void wrongTextValue() const;
    void textEntry(std::string_view text);
    // The exact value of an item's text, refused as no number otherwise.
    exact::Rational exactValue(std::string_view text) const;
    void finishExactItem();
    void startEntries();
    void finishEntryRow();
    void finishCellRow();

    bool seen(Frame frame, Key key) const
    {
        return (m_seen[static_cast<int>(frame)] >> static_cast<int>(key)) & 1;
    }

    void require(Frame frame, Key key, const char* owner) const;
    void finishItem();
    void finishEditor();
    void finishClean();
    void finishRoot();

    Input& m_input;
    session_leaves::LeafScalars* m_leaves;
    const mathmatrix::Progress& m_progress;
    std::size_t m_leafCount;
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
    int m_skip = 0;
    bool m_formatSeen = false;
    std::int64_t m_version = 0;
    ItemState m_item;
    int m_rowLength = 0;
    int m_cellRows = 0;
    int m_firstCellRowLength = -1;
};

} // namespace workspace::session_reader
