// The reader of session documents: it takes the events of the JSON reader
// (main/session/json_events.h), validates every key and value as they come and builds the
// Session aside. Where each event belongs (the frames of objects and arrays, unknown keys) is
// in reader.cpp; the checks of keys and values, and the messages of refusals, in checks.cpp.
//
// A key of the format is one row of lookUp's table (its frame, its name, its Key) and a case
// where its value is taken (number(), string(), boolean(), startArray(), startObject()).
#pragma once

#include "exact/exact.h"
#include "main/session/document.h"
#include "main/session/json_events.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace workspace::session_reader {

using session_json::EventReader;
using session_json::JsonFault;
using session_json::Number;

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

// The format's own levels: the root object, the list of matrices, a matrix, its rows and a
// row, the editor, its rows and a row, the clean-up settings. Anything deeper outside unknown
// keys is refused where it starts.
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

class SessionReader final : public session_json::Events
{
public:
    // json says where the reader stands, for the lines that refusals name.
    explicit SessionReader(const EventReader& json) : m_json(json)
    {
        m_session.cells = std::make_unique<CellStore>();
    }

    Session take() { return std::move(m_session); }

    void startObject() override;
    void key(std::string_view name) override;
    void endObject() override;
    void startArray() override;
    void endArray() override;
    void number(const Number& number) override;
    void string(std::string_view text) override;
    void boolean(bool value) override;
    void null() override;

    // The refusal of a document that the JSON reader refused.
    [[noreturn]] void refuse(const JsonFault& fault) const;

    // About how many bytes the whole session would take, from what it holds so far and the
    // sizes it promises, for a message when memory runs out.
    std::size_t memoryEstimate(std::size_t consumed, std::size_t total) const;

private:
    struct ItemState
    {
        std::string name;
        int rows = -1;
        int cols = -1;
        std::optional<double> single;
        bool hasEntries = false;
        // Entries go straight into the matrix where its sizes came first and the rest of the
        // document can hold them; otherwise they are collected and copied at its end.
        std::unique_ptr<mathmatrix::Matrix> matrix;
        std::vector<double> entries;
        int entryRows = 0;
        int firstRowLength = -1;
        // An exact item ("exact": true): its number and its entries are texts "p/q", read
        // where they come once "exact" has been met, and held as texts until it is otherwise
        // (keys come in any order). A number entry or a text entry counts to tell the kinds.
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
    void entry(double value);
    void textEntry(std::string_view text);
    // The exact value of an item's text, refused as no number otherwise, and refused where the
    // exponents of the file's texts stand for more digits than kExponentDigits.
    exact::Rational exactValue(std::string_view text);
    void finishExactItem();
    void requireEntriesOfItsSize();
    [[noreturn]] void wrongType() const;
    // A text among a matrix's numbers, or in one that is not exact: refused as the reader of a
    // version without exact values refuses it.
    [[noreturn]] void wrongTextValue() const;
    // An array or object where the format has none: one level deeper than a row of the format
    // is nested too deeply; elsewhere it is the wrong type.
    [[noreturn]] void wrongContainer() const;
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

    const EventReader& m_json;
    Session m_session;
    std::vector<Frame> m_frames;
    std::uint32_t m_seen[static_cast<int>(Frame::Clean) + 1] = {};
    Key m_key = Key::Unknown;
    // Levels of an unknown key's value that are open: counted, never recorded.
    std::size_t m_skip = 0;
    bool m_formatSeen = false;
    std::int64_t m_version = 0;
    ItemState m_item;
    int m_rowLength = 0;
    int m_cellRows = 0;
    int m_firstCellRowLength = -1;
    std::size_t m_heldEntries = 0;
    std::size_t m_heldCells = 0;
    // The digits that the exponents of exact texts stand for: a file's numbers otherwise take
    // about as much memory as their texts.
    std::int64_t m_exponentDigits = 0;
};

} // namespace workspace::session_reader
