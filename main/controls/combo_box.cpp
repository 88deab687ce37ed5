/*
 * Keeps the chosen index at -1 or at a valid position, so text() can read the item without a
 * bounds check; viewChanged runs once the new state is stored.
 */
#include "main/controls/combo_box.h"

namespace workspace {

void ComboBox::setItems(std::vector<std::string> items)
{
    m_items = std::move(items);
    m_index = m_items.empty() ? -1 : 0;
    // Runs for an equal list too, unlike setItemIndex.
    if (viewChanged) {
        viewChanged();
    }
}

void ComboBox::setItemIndex(int index)
{
    const int chosen = index >= 0 && index < static_cast<int>(m_items.size()) ? index : -1;
    if (chosen == m_index) {
        return;
    }
    m_index = chosen;
    if (viewChanged) {
        viewChanged();
    }
}

std::string ComboBox::text() const
{
    return m_index < 0 ? std::string() : m_items[static_cast<std::size_t>(m_index)];
}

} // namespace workspace
