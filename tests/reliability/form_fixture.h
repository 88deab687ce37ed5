// A TFormMain on the in-memory platform, driven as the window drives it, for the reliability
// tests.
#pragma once

#include "memory_platform.h"

#include "main/form/escaped_error.h"
#include "main/form/main.h"

#include <cstdint>
#include <string>
#include <vector>

namespace reliability {

// Runs a handler as the window's dispatch does; returns the description of what escaped it
// ("" when nothing did, "Cancelled" for a cancel). A type the window does not know passes.
template <typename Handler> std::string pressAsWindow(Handler&& handler)
{
    try {
        handler();
    } catch (...) {
        const workspace::EscapedError escaped = workspace::describeEscapedError();
        if (escaped.kind == workspace::EscapedError::Kind::Unknown) {
            throw;
        }
        return escaped.message;
    }
    return {};
}

// Sets the editor's size and types the texts into its cells.
inline void typeMatrix(workspace::TFormMain& form,
                       const std::vector<std::vector<std::string>>& rows)
{
    form.CSpinEditMatrixRows.setValue(static_cast<int>(rows.size()));
    form.CSpinEditMatrixCols.setValue(static_cast<int>(rows.front().size()));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            form.SGMatrix.setCell(static_cast<int>(c), static_cast<int>(r), rows[r][c]);
}

// A digest of every cell text within the editor's size, to tell whether millions of cells
// changed without keeping a copy of them.
inline std::uint64_t editorDigest(const workspace::TFormMain& form)
{
    std::uint64_t digest = 14695981039346656037ull;
    const auto mix = [&digest](unsigned char byte) { digest = (digest ^ byte) * 1099511628211ull; };
    for (int r = 0; r < form.CSpinEditMatrixRows.value(); ++r)
        for (int c = 0; c < form.CSpinEditMatrixCols.value(); ++c) {
            for (const char ch : form.SGMatrix.cell(c, r))
                mix(static_cast<unsigned char>(ch));
            mix(0);
        }
    return digest;
}

struct FormFixture
{
    explicit FormFixture(char separator = '.') : platform(separator), form(platform) {}

    void resize(int rows, int cols)
    {
        form.CSpinEditMatrixRows.setValue(rows);
        form.CSpinEditMatrixCols.setValue(cols);
    }

    void paste(const std::string& text)
    {
        platform.setClipboardText(text);
        form.File1Click();
        if (form.Paste1.enabled())
            form.Paste1Click();
    }

    std::string copy()
    {
        form.File1Click();
        form.Copy1Click();
        return platform.clipboardText();
    }

    workspace::MemoryPlatform platform;
    workspace::TFormMain form;
};

} // namespace reliability
