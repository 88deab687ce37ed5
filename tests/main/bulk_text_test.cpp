// Reading and showing editors large enough to be spread over several workers: every worker
// count gives the values, texts, counts and block report that reading one cell at a time gives.
#include "workspace_fixture.h"

#include "mathmatrix/mathmatrix.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace workspace {
namespace {

constexpr std::int32_t kThreadCounts[] = {1, 2, 3, 8};

// Large enough for eight workers; neither side a multiple of a tile's 8 cells.
constexpr int kCols = 403;
constexpr int kRows = 299;
// Only cells inside kChangedCols x kChangedRows get a text that reading or showing changes,
// so that the block report is smaller than the table.
constexpr int kChangedCols = 251;
constexpr int kChangedRows = 187;

class ThreadCountOverride
{
public:
    explicit ThreadCountOverride(std::int32_t count) { mathmatrix::SetThreadCount(count); }
    ~ThreadCountOverride() { mathmatrix::SetThreadCount(0); }
    ThreadCountOverride(const ThreadCountOverride&) = delete;
    ThreadCountOverride& operator=(const ThreadCountOverride&) = delete;
};

unsigned mix(int col, int row)
{
    unsigned h = static_cast<unsigned>(col) * 73856093u ^ static_cast<unsigned>(row) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

bool inChangedPart(int col, int row)
{
    return col < kChangedCols && row < kChangedRows;
}

// Texts that reading leaves as they are under either separator, and texts it may rewrite
// (the wrong separator, garbage, empty, out-of-range, long texts beyond the inline 22).
const char* const kKeptTexts[] = {"17", "-0", " 3 ", "1e5", "-123456789012345678901234567"};
const char* const kAnyTexts[] = {"2.5",      "-0,0",
                                 "abc",      "",
                                 "1.2.3",    "0,000001234567890123456789",
                                 " 1.5 ",    "-0.0",
                                 "1e999",    "1.79769313486232E308",
                                 "4,9E-324", "7",
                                 "1,000",    "-12.5e-3"};

// The texts of the cells 0..kModelCols-1 x 0..kModelRows-1, beyond the table on both sides.
constexpr int kModelCols = kCols + 20;
constexpr int kModelRows = kRows + 20;
class Model
{
public:
    std::string& at(int col, int row)
    {
        return m_texts[static_cast<std::size_t>(row * kModelCols + col)];
    }
    const std::string& at(int col, int row) const
    {
        return m_texts[static_cast<std::size_t>(row * kModelCols + col)];
    }
    std::size_t filled() const
    {
        return m_texts.size() -
               static_cast<std::size_t>(std::count(m_texts.begin(), m_texts.end(), ""));
    }

private:
    std::vector<std::string> m_texts = std::vector<std::string>(kModelCols * kModelRows);
};

Model typedEditor()
{
    Model model;
    for (int row = 0; row < kRows + 5; ++row)
        for (int col = 0; col < kCols + 9; ++col) {
            const unsigned h = mix(col, row);
            model.at(col, row) = inChangedPart(col, row) ? kAnyTexts[h % std::size(kAnyTexts)]
                                                         : kKeptTexts[h % std::size(kKeptTexts)];
        }
    // The changed part's far edges, fixed: each is rewritten under either separator.
    // Built, not assigned from a literal: GCC 12 warns falsely about the copy.
    model.at(kChangedCols - 1, 0) = std::string(1, 'x');
    model.at(0, kChangedRows - 1) = "";
    return model;
}

// Writes the model's texts, row by row.
void typeModel(StringGrid& grid, const Model& model)
{
    for (int row = 0; row < kModelRows; ++row)
        for (int col = 0; col < kModelCols; ++col)
            if (!model.at(col, row).empty())
                grid.setCell(col, row, model.at(col, row));
}

// The number of the model's cells whose text in grid differs.
int textDifferences(const StringGrid& grid, const Model& model)
{
    int differences = 0;
    for (int row = 0; row < kModelRows; ++row)
        for (int col = 0; col < kModelCols; ++col)
            differences += grid.cell(col, row) != model.at(col, row);
    return differences;
}

class BulkTextTest : public LocaleTest
{
protected:
    void typeEditor(TFormMain& target, const Model& model)
    {
        target.CSpinEditMatrixRows.setValue(kRows);
        target.CSpinEditMatrixCols.setValue(kCols);
        typeModel(target.SGMatrix, model);
    }

    // What reading one cell gives: a 1 x 1 editor in single mode, read cell by cell.
    std::pair<double, std::string> readAlone(const std::string& text)
    {
        const auto known = m_alone.find(text);
        if (known != m_alone.end())
            return known->second;
        TFormMain single(platform);
        single.SGMatrix.setCell(0, 0, text);
        single.CBSingle.setChecked(true);
        single.BtnPlusClick();
        const auto& value = static_cast<const mathmatrix::MatrixSingle&>(*single.firstOperand());
        return m_alone[text] = {value.Value, std::string(single.SGMatrix.cell(0, 0))};
    }

private:
    std::map<std::string, std::pair<double, std::string>> m_alone;
};

TEST_P(BulkTextTest, ReadingALargeEditorMatchesReadingCellByCell)
{
    const Model typed = typedEditor();
    Model expected = typed;
    std::vector<std::uint64_t> expectedBits;
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col) {
            const auto [value, text] = readAlone(typed.at(col, row));
            expected.at(col, row) = text;
            // Written as SetCell writes over a new matrix's +0.0: -0 stores nothing.
            expectedBits.push_back(std::bit_cast<std::uint64_t>(value == 0.0 ? 0.0 : value));
        }

    for (const std::int32_t threads : kThreadCounts) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        const ThreadCountOverride override(threads);
        TFormMain target(platform);
        typeEditor(target, typed);
        GridReports reports;
        target.SGMatrix.setObserver(&reports);
        target.BtnPlusClick();
        target.SGMatrix.setObserver(nullptr);

        const auto& read = static_cast<const mathmatrix::Matrix&>(*target.firstOperand());
        ASSERT_EQ(read.Rows, kRows);
        ASSERT_EQ(read.Cols, kCols);
        int valueDifferences = 0;
        for (int row = 0; row < kRows; ++row)
            for (int col = 0; col < kCols; ++col)
                valueDifferences += std::bit_cast<std::uint64_t>(read.Entries[row][col]) !=
                                    expectedBits[static_cast<std::size_t>(row * kCols + col)];
        EXPECT_EQ(valueDifferences, 0);
        EXPECT_EQ(read.DeterminantStale, 1);
        EXPECT_EQ(textDifferences(target.SGMatrix, expected), 0);
        EXPECT_EQ(target.SGMatrix.filledCells(), expected.filled());
        EXPECT_EQ(reports.cells, 0);
        EXPECT_EQ(reports.blocks, (std::vector<std::pair<int, int>>{{kChangedCols, kChangedRows}}));
    }
}

TEST_P(BulkTextTest, ReadingOnlyZerosLeavesTheDeterminantCurrent)
{
    for (const std::int32_t threads : kThreadCounts) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        const ThreadCountOverride override(threads);
        TFormMain target(platform);
        target.CSpinEditMatrixRows.setValue(kRows);
        target.CSpinEditMatrixCols.setValue(kCols);
        for (int row = 0; row < kRows; row += 2)
            for (int col = 0; col < kCols; col += 3)
                target.SGMatrix.setCell(col, row, (row + col) % 2 ? "-0" : "junk");
        target.BtnPlusClick();
        const auto& read = static_cast<const mathmatrix::Matrix&>(*target.firstOperand());
        EXPECT_EQ(read.DeterminantStale, 0);
        // One non-zero in the last row, which the last worker reads.
        target.SGMatrix.setCell(kCols - 1, kRows - 1, "5");
        target.BtnPlusClick();
        EXPECT_EQ(static_cast<const mathmatrix::Matrix&>(*target.firstOperand()).DeterminantStale,
                  1);
    }
}

TEST_P(BulkTextTest, ShowingALargeValueMatchesWritingCellByCell)
{
    // A block smaller than the table, so that texts beyond it (long ones too) must stay.
    constexpr int kShownCols = kCols - 10;
    constexpr int kShownRows = kRows - 7;
    const double values[] = {
        1.0 / 3.0, -1.5e-7, -0.0, 0.0, DBL_MAX, -4.9e-324, -1.23456789012345e-308,
        1e15,      2.0,     -7.25};
    auto value = std::make_unique<mathmatrix::Matrix>(kShownRows, kShownCols);
    // Outside the changed part the editor holds the texts already; inside, something else:
    // read-back texts of other numbers, long texts, blanks, or nothing.
    Model typed = typedEditor();
    Model expected = typed;
    for (int row = 0; row < kShownRows; ++row)
        for (int col = 0; col < kShownCols; ++col) {
            const double x = values[mix(row, col) % std::size(values)] * (1 + (row + col) % 3);
            value->Entries[row][col] = x;
            expected.at(col, row) = text(x);
            if (!inChangedPart(col, row))
                typed.at(col, row) = expected.at(col, row);
        }
    typed.at(kChangedCols - 1, 0) = text(1.25);
    ASSERT_NE(typed.at(kChangedCols - 1, 0), expected.at(kChangedCols - 1, 0));
    // The shown value is the whole editor: every text beyond it is gone.
    for (int row = 0; row < kModelRows; ++row)
        for (int col = 0; col < kModelCols; ++col)
            if (row >= kShownRows || col >= kShownCols)
                expected.at(col, row).clear();

    // The store as one write per cell leaves it, for its byte count.
    StringGrid reference;
    typeModel(reference, typed);
    reference.clearOutside(kShownCols, kShownRows);
    for (int row = 0; row < kShownRows; ++row)
        for (int col = 0; col < kShownCols; ++col)
            reference.setCell(col, row, expected.at(col, row));

    for (const std::int32_t threads : kThreadCounts) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        const ThreadCountOverride override(threads);
        TFormMain target(platform);
        typeEditor(target, typed);
        ListItem& item = target.LVMatrix.addItem();
        item.setValue(std::make_unique<mathmatrix::Matrix>(*value));
        GridReports reports;
        target.SGMatrix.setObserver(&reports);
        target.LVMatrixChange(&item);
        target.SGMatrix.setObserver(nullptr);

        EXPECT_EQ(target.SGMatrix.rowCount(), kShownRows);
        EXPECT_EQ(target.SGMatrix.colCount(), kShownCols);
        EXPECT_EQ(textDifferences(target.SGMatrix, expected), 0);
        EXPECT_EQ(target.SGMatrix.filledCells(), expected.filled());
        EXPECT_EQ(target.SGMatrix.storeBytes(), reference.storeBytes());
        EXPECT_EQ(reports.cells, 0);
        EXPECT_EQ(reports.blocks, (std::vector<std::pair<int, int>>{{kChangedCols, kChangedRows}}));
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, BulkTextTest, ::testing::Values('.', ','), localeName);

} // namespace
} // namespace workspace
