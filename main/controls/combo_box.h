// The model of a drop-down list: its items and the chosen one. The window shows it and reports
// the user's choice into it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace workspace {

class ComboBox
{
public:
    const std::vector<std::string>& items() const { return m_items; }
    // Replaces the items; the first one becomes chosen (none for an empty list).
    void setItems(std::vector<std::string> items);
    // -1 when nothing is chosen.
    int itemIndex() const { return m_index; }
    // An index outside the items chooses nothing.
    void setItemIndex(int index);
    // The chosen item's text, "" when nothing is chosen.
    std::string text() const;

    std::function<void()> viewChanged;

private:
    std::vector<std::string> m_items;
    int m_index = -1;
};

} // namespace workspace
