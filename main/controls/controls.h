// main/controls/: the control models (grid, spinners, list, combo box, status bar, the function
// dialog's model and its catalogue), the editor's size limit and typed access to the values the
// models hold.
//
// Control models: the state of the main window's controls, kept in plain C++ so that the
// workspace runs and is tested without a window. The window (shell/) shows this state and
// reports the user's input into it; the models call back into the workspace through the
// handler hooks (SpinEdit::onChange, ListView::onItemChange) and tell the window what to redraw
// through the view hooks (viewChanged and the StringGrid observer).
#pragma once

#include "main/controls/string_grid.h"
#include "mathmatrix/mathmatrix.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace workspace {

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
    void setSubItems(std::vector<std::string> texts);

    mathmatrix::MatrixObject* value() const { return m_value.get(); }
    void setValue(std::unique_ptr<mathmatrix::MatrixObject> value);
    std::unique_ptr<mathmatrix::MatrixObject> takeValue() { return std::move(m_value); }
    // A number that no other item of the list has had or will have: it tells this item from
    // one made later under the same name, or at the same address, or in the same place.
    std::uint64_t serial() const { return m_serial; }

    // Only a ListView makes items (ListView::addItem); the key keeps everyone else out.
    class Key
    {
        friend class ListView;
        Key() {}
    };
    ListItem(Key, ListView& owner, std::uint64_t serial) : m_owner(owner), m_serial(serial) {}
    ListItem(const ListItem&) = delete;
    ListItem& operator=(const ListItem&) = delete;

private:
    ListView& m_owner;
    std::uint64_t m_serial;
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
    ListItem* item(int index) const;                    // nullptr outside 0..count()-1
    int indexOf(const ListItem* item) const;            // -1 when not in the list
    ListItem* itemBySerial(std::uint64_t serial) const; // nullptr when no longer in the list
    void deleteItem(int index); // clears selection and focus that pointed at it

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
    std::uint64_t m_nextSerial = 0;
};

} // namespace workspace
