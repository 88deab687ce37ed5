/*
 * Changes the controls' state and reports it through hooks, which run synchronously inside the
 * call, after the new state is stored. A hook that calls a setter therefore re-enters these
 * methods. The simple controls share change(), which stays silent for an equal value. List items
 * report to their owning list: a content change raises the revision and then redraws, while a
 * selection or focus move only redraws.
 */
#include "main/controls/controls.h"

#include <algorithm>
#include <utility>

namespace workspace {
namespace {

// Calling an empty std::function throws std::bad_function_call, so a hook nobody has set is
// skipped.
void notify(const std::function<void()>& hook)
{
    if (hook) {
        hook();
    }
}

// Stores value and tells the view, unless the field holds it already.
template <typename T, typename V>
void change(T& field, V&& value, const std::function<void()>& viewChanged)
{
    if (value == field) {
        return;
    }
    field = std::forward<V>(value);
    notify(viewChanged);
}

} // namespace

SpinEdit::SpinEdit(int minValue, int maxValue, int value)
    : m_min(minValue), m_max(std::max(minValue, maxValue)), m_value(std::clamp(value, m_min, m_max))
{
}

void SpinEdit::setValue(int value)
{
    // Clamped before the comparison: in a range 1..10 already at 10, setting 15 becomes 10 and
    // runs no hook.
    value = std::clamp(value, m_min, m_max);
    if (value == m_value) {
        return;
    }
    m_value = value;
    notify(viewChanged);
    notify(onChange);
}

CheckBox::CheckBox(std::string caption, bool checked)
    : m_caption(std::move(caption)), m_checked(checked)
{
}

void CheckBox::setChecked(bool checked)
{
    change(m_checked, checked, viewChanged);
}

void CheckBox::setEnabled(bool enabled)
{
    change(m_enabled, enabled, viewChanged);
}

Edit::Edit(std::string text) : m_text(std::move(text))
{
}

void Edit::setText(std::string text)
{
    change(m_text, std::move(text), viewChanged);
}

Button::Button(std::string caption) : m_caption(std::move(caption))
{
}

void Button::setCaption(std::string caption)
{
    change(m_caption, std::move(caption), viewChanged);
}

MenuItem::MenuItem(std::string caption, std::string shortcut, bool visible)
    : m_caption(std::move(caption)), m_shortcut(std::move(shortcut)), m_visible(visible)
{
}

void MenuItem::setCaption(std::string caption)
{
    change(m_caption, std::move(caption), viewChanged);
}

void MenuItem::setEnabled(bool enabled)
{
    change(m_enabled, enabled, viewChanged);
}

void ListItem::setCaption(std::string caption)
{
    if (caption == m_caption) {
        return;
    }
    m_caption = std::move(caption);
    m_owner.contentChanged();
}

void ListItem::addSubItem(std::string text)
{
    m_subItems.push_back(std::move(text));
    m_owner.contentChanged();
}

void ListItem::setSubItems(std::vector<std::string> texts)
{
    if (texts == m_subItems) {
        return;
    }
    m_subItems = std::move(texts);
    m_owner.contentChanged();
}

void ListItem::setValue(std::unique_ptr<mathmatrix::MatrixObject> value)
{
    m_value = std::move(value);
    // Raises the revision without contentChanged(), so a new value alone causes no redraw.
    ++m_owner.m_revision;
}

ListItem& ListView::addItem()
{
    // The serial counter only moves forward, so deleting an item never frees its number for a
    // later one.
    m_items.push_back(std::make_unique<ListItem>(ListItem::Key{}, *this, m_nextSerial++));
    contentChanged();
    return *m_items.back();
}

ListItem* ListView::itemBySerial(std::uint64_t serial) const
{
    for (const auto& item : m_items) {
        if (item->serial() == serial) {
            return item.get();
        }
    }
    return nullptr;
}

ListItem* ListView::item(int index) const
{
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    return m_items[static_cast<std::size_t>(index)].get();
}

int ListView::indexOf(const ListItem* item) const
{
    // Compares addresses without reading the item, so null or an item of another list gives -1.
    const auto found = std::find_if(m_items.begin(), m_items.end(), [item](const auto& candidate) {
        return candidate.get() == item;
    });
    return found == m_items.end() ? -1 : static_cast<int>(found - m_items.begin());
}

void ListView::deleteItem(int index)
{
    ListItem* const doomed = item(index);
    if (!doomed) {
        return;
    }
    // Both pointers are cleared before the erase, which destroys the item they would otherwise
    // still point at.
    if (m_selected == doomed) {
        m_selected = nullptr;
    }
    if (m_focused == doomed) {
        m_focused = nullptr;
    }
    m_items.erase(m_items.begin() + index);
    contentChanged();
}

void ListView::userSelect(ListItem* item)
{
    if (!item) {
        if (m_selected) {
            m_selected = nullptr;
            itemChanged();
        }
        return;
    }
    if (indexOf(item) < 0) {
        return;
    }
    // Taken before m_selected is overwritten; afterwards the comparison could never be true.
    const bool newlySelected = item != m_selected;
    m_selected = item;
    m_focused = item;
    // Redraws even when the item was selected already, since the focus may have moved to it.
    itemChanged();
    if (newlySelected && onItemChange) {
        onItemChange(item);
    }
}

void ListView::userFocus(ListItem* item)
{
    if (item && indexOf(item) < 0) {
        return;
    }
    if (item == m_focused) {
        return;
    }
    m_focused = item;
    itemChanged();
}

void ListView::userRename(ListItem* item, std::string caption)
{
    if (!item || indexOf(item) < 0) {
        return;
    }
    item->setCaption(caption); // copied: GCC 12 warns falsely about the moved-from string
}

void ListView::itemChanged() const
{
    notify(viewChanged);
}

void ListView::contentChanged()
{
    // Raised before the view hook runs, so the hook already reads the new revision.
    ++m_revision;
    itemChanged();
}

} // namespace workspace
