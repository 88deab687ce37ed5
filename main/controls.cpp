/*
 * Keeps the state of the window's controls and reports changes through hooks or the grid's
 * observer. The setters of the simple controls compare first and return on an equal value, so a
 * handler that sets the same value again ends there. The grid passes texts to its CellStore and
 * either reports a changed cell at once or gathers an extent for the outermost BulkUpdate. List
 * items report through the ListView that owns them, whose revision also counts changed values.
 */
#include "main/controls.h"

#include "main/cell_store.h"

#include <algorithm>

namespace workspace {
namespace {

void notify(const std::function<void()>& hook)
{
    // Calling an empty std::function would throw, so an unset hook is skipped.
    if (hook)
        hook();
}

} // namespace

StringGrid::BulkUpdate::BulkUpdate(StringGrid& grid) : m_grid(grid)
{
    ++m_grid.m_bulkDepth;
}

StringGrid::BulkUpdate::~BulkUpdate()
{
    // Only the outermost update reports; inner ones leave their extent to it.
    if (--m_grid.m_bulkDepth > 0)
        return;
    const int cols = m_grid.m_bulkCols;
    const int rows = m_grid.m_bulkRows;
    // Reset before the observer runs, so an update opened from within blockChanged starts with an
    // empty extent.
    m_grid.m_bulkCols = 0;
    m_grid.m_bulkRows = 0;
    // Texts written outside the table are not shown: the report covers the table only.
    if (cols > 0 && rows > 0 && m_grid.m_observer)
        m_grid.m_observer->blockChanged(std::min(cols, m_grid.m_cols),
                                        std::min(rows, m_grid.m_rows));
}

StringGrid::StringGrid() : m_store(std::make_unique<CellStore>())
{
}

StringGrid::~StringGrid() = default;

void StringGrid::setRowCount(int rows)
{
    rows = std::max(rows, 1);
    if (rows == m_rows)
        return;
    m_rows = rows;
    ++m_revision;
    if (m_observer)
        m_observer->sizeChanged(m_cols, m_rows);
}

void StringGrid::setColCount(int cols)
{
    cols = std::max(cols, 1);
    if (cols == m_cols)
        return;
    m_cols = cols;
    ++m_revision;
    if (m_observer)
        m_observer->sizeChanged(m_cols, m_rows);
}

void StringGrid::setCell(int col, int row, std::string_view text)
{
    // The store returns false for an equal text and for negative indexes, so both end here without
    // a new revision.
    if (!m_store->set(col, row, text))
        return;
    ++m_revision;
    if (m_bulkDepth > 0) {
        // Turns indexes into an extent counted from the origin: writes to (4, 0) and (0, 2)
        // together give 5 columns by 3 rows.
        markChanged(col + 1, row + 1);
    } else if (m_observer && col < m_cols && row < m_rows) {
        m_observer->cellChanged(col, row);
    }
}

void StringGrid::setShortTexts(int cols, int rows, const CellStore::ShortText& text,
                               const CellStore::BandRunner& runBands)
{
    // Declared outside the try block so that it is still open when the handler marks cells; its
    // destructor then reports them while the exception travels on.
    const BulkUpdate bulk(*this);
    try {
        const CellStore::Extent changed = m_store->setShortTexts(cols, rows, text, runBands);
        markChanged(changed.cols, changed.rows);
    } catch (...) {
        // Some cells may already be written when the store throws, and the changed extent is
        // unknown, so the whole block is marked.
        markChanged(cols, rows);
        throw;
    }
}

void StringGrid::replaceCells(std::unique_ptr<CellStore> cells)
{
    // The new store must not be null, because cell() dereferences it unchecked. The report goes
    // out at once, even inside a BulkUpdate.
    m_store = std::move(cells);
    ++m_revision;
    if (m_observer)
        m_observer->blockChanged(m_cols, m_rows);
}

void StringGrid::markChanged(int cols, int rows)
{
    if (cols > 0 && rows > 0)
        ++m_revision;
    m_bulkCols = std::max(m_bulkCols, cols);
    m_bulkRows = std::max(m_bulkRows, rows);
}

std::size_t StringGrid::filledCells() const
{
    return m_store->filledCells();
}

std::size_t StringGrid::storeBytes() const
{
    return m_store->storeBytes();
}

// Relies on the members being declared in the order m_min, m_max, m_value. Raising the maximum to
// the minimum keeps std::clamp defined: a range of 5 to 3 becomes 5 to 5.
SpinEdit::SpinEdit(int minValue, int maxValue, int value)
    : m_min(minValue), m_max(std::max(minValue, maxValue)), m_value(std::clamp(value, m_min, m_max))
{
}

void SpinEdit::setValue(int value)
{
    // Clamped before the comparison, so at a maximum of 10000 a request for 10001 runs no hook.
    value = std::clamp(value, m_min, m_max);
    if (value == m_value)
        return;
    // Stored before the hooks run, so a handler reads the new value and may call setValue again.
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
    if (checked == m_checked)
        return;
    m_checked = checked;
    notify(viewChanged);
}

void CheckBox::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    notify(viewChanged);
}

Edit::Edit(std::string text) : m_text(std::move(text))
{
}

void Edit::setText(std::string text)
{
    if (text == m_text)
        return;
    m_text = std::move(text);
    notify(viewChanged);
}

Button::Button(std::string caption) : m_caption(std::move(caption))
{
}

void Button::setCaption(std::string caption)
{
    if (caption == m_caption)
        return;
    m_caption = std::move(caption);
    notify(viewChanged);
}

MenuItem::MenuItem(std::string caption, std::string shortcut, bool visible)
    : m_caption(std::move(caption)), m_shortcut(std::move(shortcut)), m_visible(visible)
{
}

void MenuItem::setCaption(std::string caption)
{
    if (caption == m_caption)
        return;
    m_caption = std::move(caption);
    notify(viewChanged);
}

void MenuItem::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    notify(viewChanged);
}

void ListItem::setCaption(std::string caption)
{
    if (caption == m_caption)
        return;
    m_caption = std::move(caption);
    m_owner.contentChanged();
}

void ListItem::addSubItem(std::string text)
{
    m_subItems.push_back(std::move(text));
    m_owner.contentChanged();
}

void ListItem::setValue(std::unique_ptr<mathmatrix::MatrixObject> value)
{
    // Destroys the value held before, so pointers from value() become invalid. Only the revision
    // tells of the change; no redraw is asked for.
    m_value = std::move(value);
    ++m_owner.m_revision;
}

ListItem& ListView::addItem()
{
    // Items are held by pointer, so the returned reference survives later growth of the vector.
    m_items.push_back(std::make_unique<ListItem>(ListItem::Key{}, *this));
    contentChanged();
    return *m_items.back();
}

ListItem* ListView::item(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return m_items[static_cast<std::size_t>(index)].get();
}

int ListView::indexOf(const ListItem* item) const
{
    // Compares addresses without reading the item, which lets the user handlers turn away a
    // pointer that is not in the list.
    const auto found = std::find_if(m_items.begin(), m_items.end(), [item](const auto& candidate) {
        return candidate.get() == item;
    });
    return found == m_items.end() ? -1 : static_cast<int>(found - m_items.begin());
}

void ListView::deleteItem(int index)
{
    ListItem* const doomed = item(index);
    if (!doomed)
        return;
    // Selection and focus are cleared before the erase destroys the item, so the redraw finds no
    // dangling pointer. onItemChange is not called.
    if (m_selected == doomed)
        m_selected = nullptr;
    if (m_focused == doomed)
        m_focused = nullptr;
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
    if (indexOf(item) < 0)
        return;
    // Must be compared before m_selected is overwritten. A click on the item already selected
    // still moves the focus to it and redraws, but does not reach onItemChange.
    const bool newlySelected = item != m_selected;
    m_selected = item;
    m_focused = item;
    itemChanged();
    if (newlySelected && onItemChange)
        onItemChange(item);
}

void ListView::userFocus(ListItem* item)
{
    // A null item is accepted and clears the focus.
    if (item && indexOf(item) < 0)
        return;
    if (item == m_focused)
        return;
    m_focused = item;
    itemChanged();
}

void ListView::userRename(ListItem* item, std::string caption)
{
    if (!item || indexOf(item) < 0)
        return;
    item->setCaption(caption); // copied: GCC 12 warns falsely about the moved-from string
}

void ListView::itemChanged() const
{
    notify(viewChanged);
}

void ListView::contentChanged()
{
    // Raised before the redraw hook, so a window that compares revisions there sees the change.
    ++m_revision;
    itemChanged();
}

} // namespace workspace
