// The status bar StatusBar1: a few text parts that say what the calculator holds and did. The
// workspace writes the pending operation and the notes of its commands; the window writes the
// current cell, which only it knows.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace workspace {

class StatusBar
{
public:
    enum class Part
    {
        Pending, // the operation waiting for "=", with its first operand: "3 x 3 matrix +"
        Cell,    // the current cell: "Row 3, column 2: 0,333333333333333"
        Note     // where the last command put a result that the editor does not show
    };
    static constexpr std::size_t kPartCount = 3;

    const std::string& text(Part part) const { return m_texts[static_cast<std::size_t>(part)]; }
    void setText(Part part, std::string text); // an equal text reports nothing
    void clear(Part part) { setText(part, {}); }

    std::function<void()> viewChanged;

private:
    std::array<std::string, kPartCount> m_texts;
};

// The cell part for the cell at (col, row), counted from 0 and shown from 1, with its whole
// text: "Row 3, column 2: 0,333333333333333"; an empty cell shows "Row 1, column 1".
std::string cellStatusText(int col, int row, std::string_view text);

} // namespace workspace
