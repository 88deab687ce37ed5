// Control models: the state of the main window's controls, kept in plain C++ so that the
// workspace runs and is tested without a window. The window (shell/) shows this state and
// reports the user's input into it; the models call back into the workspace through the
// handler hooks (SpinEdit::onChange, ListView::onItemChange) and tell the window what to redraw
// through the view hooks (viewChanged and the StringGrid observer).
#pragma once

#include "main/cell_store.h"
#include "mathmatrix/mathmatrix.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace workspace {

// The editor's table of cell texts, addressed (column, row) from 0. Texts live in a sparse
// store: a cell never written reads as "" and costs nothing; texts survive shrinking and show
// again when the table grows back; cells outside the table's size may be written and keep
// their text. Sizes are at least 1.
class StringGrid
{
public:
    // Told what to redraw. Calls arrive synchronously, on the thread that changed the grid.
    class Observer
    {
    public:
        virtual ~Observer() = default;
        virtual void cellChanged(int col, int row) = 0;
        // Everything inside 0..cols-1 x 0..rows-1 may have changed.
        virtual void blockChanged(int cols, int rows) = 0;
        virtual void sizeChanged(int cols, int rows) = 0;
    };

    // Defers cell reports while it lives; then reports one blockChanged over the cells that
    // changed, cut to the table's size (nothing when no cell changed). Nests.
    class BulkUpdate
    {
    public:
        explicit BulkUpdate(StringGrid& grid);
        ~BulkUpdate();
        BulkUpdate(const BulkUpdate&) = delete;
        BulkUpdate& operator=(const BulkUpdate&) = delete;

    private:
        StringGrid& m_grid;
    };

    StringGrid();
    ~StringGrid();
    StringGrid(const StringGrid&) = delete;
    StringGrid& operator=(const StringGrid&) = delete;

    int rowCount() const { return m_rows; }
    int colCount() const { return m_cols; }
    void setRowCount(int rows);
    void setColCount(int cols);

    // The view stays valid until the cell is written again. Negative indexes read "".
    std::string_view cell(int col, int row) const { return m_store->get(col, row); }
    // Writes the cell and, when the text changed and the cell lies inside the table, reports
    // it. Negative indexes are ignored.
    void setCell(int col, int row, std::string_view text);
    // Writes a short text into every cell of 0..cols-1 x 0..rows-1 as CellStore::setShortTexts
    // does, possibly on several threads (runBands); the cells that changed are reported as
    // setCell's would be inside a BulkUpdate, once, on the calling thread. When it throws,
    // the whole block is reported.
    void setShortTexts(int cols, int rows, const CellStore::ShortText& text,
                       const CellStore::BandRunner& runBands);

    // Replaces every text, inside the table and outside it, by those of cells.
    void replaceCells(std::unique_ptr<CellStore> cells);

    // Grows whenever a text or the size changes, so that a later look can tell whether
    // anything changed since.
    std::uint64_t revision() const { return m_revision; }

    // Number of cells holding a non-empty text, and the bytes the store holds for them.
    std::size_t filledCells() const;
    std::size_t storeBytes() const;

    void setObserver(Observer* observer) { m_observer = observer; }

private:
    std::unique_ptr<CellStore> m_store;
    int m_rows = 1;
    int m_cols = 1;
    std::uint64_t m_revision = 0;
    void markChanged(int cols, int rows);

    Observer* m_observer = nullptr;
    int m_bulkDepth = 0;
    int m_bulkCols = 0;
    int m_bulkRows = 0;
};

// An integer kept within minValue..maxValue. onChange runs synchronously exactly when the value
// changes, also when the program sets it; setting the present value runs nothing.
class SpinEdit
{
public:
    SpinEdit(int minValue, int maxValue, int value);

    int value() const { return m_value; }
    void setValue(int value); // clamps to the range
    int minValue() const { return m_min; }
    int maxValue() const { return m_max; }

    std::function<void()> onChange;    // the workspace's change handler
    std::function<void()> viewChanged; // the window redraws

private:
    int m_min;
    int m_max;
    int m_value;
};

class CheckBox
{
public:
    explicit CheckBox(std::string caption, bool checked = false);

    const std::string& caption() const { return m_caption; }
    bool checked() const { return m_checked; }
    void setChecked(bool checked);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    std::function<void()> viewChanged;

private:
    std::string m_caption;
    bool m_checked;
    bool m_enabled = true;
};

class Edit
{
public:
    explicit Edit(std::string text = {});

    const std::string& text() const { return m_text; }
    void setText(std::string text);

    std::function<void()> viewChanged;

private:
    std::string m_text;
};

class Button
{
public:
    explicit Button(std::string caption);

    const std::string& caption() const { return m_caption; }
    void setCaption(std::string caption); // an equal caption reports nothing

    std::function<void()> viewChanged;

private:
    std::string m_caption;
};

class MenuItem
{
public:
    // shortcut as a key text such as "Ctrl+Z" ("" for none); a separator has caption "-".
    MenuItem(std::string caption, std::string shortcut = {}, bool visible = true);

    const std::string& caption() const { return m_caption; }
    void setCaption(std::string caption);
    const std::string& shortcut() const { return m_shortcut; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool visible() const { return m_visible; }

    std::function<void()> viewChanged;

private:
    std::string m_caption;
    std::string m_shortcut;
    bool m_enabled = true;
    bool m_visible;
};

struct Timer
{
    int interval = 100; // milliseconds
    bool enabled = true;
};

class ListView;

// One row of the list: caption ("Name"), sub-item texts ("Width", "Height") and the value it
// owns.
class ListItem
{
public:
    const std::string& caption() const { return m_caption; }
    void setCaption(std::string caption);
    const std::vector<std::string>& subItems() const { return m_subItems; }
    void addSubItem(std::string text);

    mathmatrix::MatrixObject* value() const { return m_value.get(); }
    void setValue(std::unique_ptr<mathmatrix::MatrixObject> value);
    std::unique_ptr<mathmatrix::MatrixObject> takeValue() { return std::move(m_value); }

    // Only a ListView makes items (ListView::addItem); the key keeps everyone else out.
    class Key
    {
        friend class ListView;
        Key() {}
    };
    ListItem(Key, ListView& owner) : m_owner(owner) {}
    ListItem(const ListItem&) = delete;
    ListItem& operator=(const ListItem&) = delete;

private:
    ListView& m_owner;
    std::string m_caption;
    std::vector<std::string> m_subItems;
    std::unique_ptr<mathmatrix::MatrixObject> m_value;
};

// Report-style list with one selected item and, independently, one focused item. Items keep
// their addresses for as long as they are in the list.
class ListView
{
public:
    ListView() = default;
    ListView(const ListView&) = delete;
    ListView& operator=(const ListView&) = delete;

    ListItem& addItem(); // appended; selection and focus unchanged
    int count() const { return static_cast<int>(m_items.size()); }
    ListItem* item(int index) const;         // nullptr outside 0..count()-1
    int indexOf(const ListItem* item) const; // -1 when not in the list
    void deleteItem(int index);              // clears selection and focus that pointed at it

    ListItem* selected() const { return m_selected; }
    ListItem* focused() const { return m_focused; }

    // The user's input, as the window reports it. A click on an item selects and focuses
    // it; a click on an empty part (nullptr) clears the selection and keeps the focus. Only a
    // new item becoming selected is reported to onItemChange: deselection, focus moves and
    // renames are not, so they never overwrite the editor.
    void userSelect(ListItem* item);
    void userFocus(ListItem* item);
    void userRename(ListItem* item, std::string caption);

    std::function<void(ListItem*)> onItemChange; // the workspace's LVMatrixChange
    std::function<void()> viewChanged;

    // Grows whenever an item is added or removed or its caption, texts or value change (not
    // with the selection or the focus).
    std::uint64_t revision() const { return m_revision; }

private:
    friend class ListItem;
    void itemChanged() const;
    void contentChanged();

    std::vector<std::unique_ptr<ListItem>> m_items;
    ListItem* m_selected = nullptr;
    ListItem* m_focused = nullptr;
    std::uint64_t m_revision = 0;
};

} // namespace workspace
