// Drives TFormMain through its handlers and control models as the window does, on the
// in-memory platform.
#pragma once

#include "memory_platform.h"
#include "throws.h"

#include "main/form/main.h"
#include "main/text/number_text.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace workspace {

using Rows = std::vector<std::vector<double>>;
using Texts = std::vector<std::vector<std::string>>;

inline std::unique_ptr<mathmatrix::Matrix> makeMatrix(const Rows& rows)
{
    const auto cols = rows.empty() ? 0 : static_cast<std::int32_t>(rows[0].size());
    auto matrix =
        std::make_unique<mathmatrix::Matrix>(static_cast<std::int32_t>(rows.size()), cols);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            matrix->SetCell(static_cast<int>(r), static_cast<int>(c), rows[r][c]);
    return matrix;
}

// The entries of a Matrix; a MatrixSingle gives no rows (check Kind first).
inline Rows entriesOf(const mathmatrix::MatrixObject* value)
{
    Rows rows;
    if (!value || value->Kind != mathmatrix::kKindMatrix)
        return rows;
    const auto& matrix = static_cast<const mathmatrix::Matrix&>(*value);
    for (int r = 0; r < matrix.Rows; ++r) {
        rows.emplace_back();
        for (int c = 0; c < matrix.Cols; ++c)
            rows.back().push_back(matrix.GetCell(r, c));
    }
    return rows;
}

inline bool isSingleValue(const mathmatrix::MatrixObject* value, double expected)
{
    return value && value->Kind == mathmatrix::kKindSingle &&
           static_cast<const mathmatrix::MatrixSingle&>(*value).Value == expected;
}

using tabulon::testing::throwsExactly;

// Counts what a grid reports: single cells, and blocks by their extent.
struct GridReports : StringGrid::Observer
{
    void cellChanged(int, int) override { ++cells; }
    void blockChanged(int c, int r) override { blocks.emplace_back(c, r); }
    void sizeChanged(int, int) override {}
    int cells = 0;
    std::vector<std::pair<int, int>> blocks;
};

class WorkspaceTest : public ::testing::Test
{
protected:
    explicit WorkspaceTest(char separator = '.')
        : platform(separator), form(std::make_unique<TFormMain>(platform))
    {
    }

    // The user sets the size with the spinners and types the texts into the cells.
    void type(const Texts& texts)
    {
        form->CSpinEditMatrixRows.setValue(static_cast<int>(texts.size()));
        form->CSpinEditMatrixCols.setValue(static_cast<int>(texts[0].size()));
        for (std::size_t r = 0; r < texts.size(); ++r)
            for (std::size_t c = 0; c < texts[r].size(); ++c)
                form->SGMatrix.setCell(static_cast<int>(c), static_cast<int>(r), texts[r][c]);
    }

    // Types the numbers in the locale's format.
    void type(const Rows& rows)
    {
        Texts texts;
        for (const auto& row : rows) {
            texts.emplace_back();
            for (double x : row)
                texts.back().push_back(text(x));
        }
        type(texts);
    }

    // Single mode with one number typed into the 1 x 1 editor.
    void typeSingle(double x)
    {
        type(Rows{{x}});
        form->CBSingle.setChecked(true);
    }

    std::string text(double x) const { return numberToText(x, platform.decimalSeparator()); }

    // The texts within the editor's present size.
    Texts shown() const
    {
        Texts texts;
        for (int r = 0; r < form->CSpinEditMatrixRows.value(); ++r) {
            texts.emplace_back();
            for (int c = 0; c < form->CSpinEditMatrixCols.value(); ++c)
                texts.back().emplace_back(form->SGMatrix.cell(c, r));
        }
        return texts;
    }

    // What a reading of the editor gives now, taken through the "+" key and a copy of the
    // resulting first operand (the form's own reading).
    Rows readMatrix()
    {
        form->BtnPlusClick();
        return entriesOf(form->firstOperand());
    }

    // Shows a value in the editor the way the window does: through a stored item being
    // selected. Returns the item.
    ListItem& showThroughList(std::unique_ptr<mathmatrix::MatrixObject> value,
                              const std::string& caption = "shown")
    {
        ListItem& item = form->LVMatrix.addItem();
        item.setCaption(caption);
        item.setValue(std::move(value));
        form->LVMatrix.userSelect(&item);
        return item;
    }

    // The list's captions in order.
    std::vector<std::string> captions() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < form->LVMatrix.count(); ++i)
            names.push_back(form->LVMatrix.item(i)->caption());
        return names;
    }

    MemoryPlatform platform;
    std::unique_ptr<TFormMain> form;
};

// The same fixture once under a point and once under a comma locale.
class LocaleTest : public WorkspaceTest, public ::testing::WithParamInterface<char>
{
protected:
    LocaleTest() : WorkspaceTest(GetParam()) {}
    bool comma() const { return GetParam() == ','; }
};

inline std::string localeName(const ::testing::TestParamInfo<char>& info)
{
    return info.param == ',' ? "Comma" : "Point";
}

} // namespace workspace
