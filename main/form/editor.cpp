/*
 * Moves values between the editor's controls and the value objects that commands compute with.
 * ReadEditor builds a new object from the grid, spinners and check boxes, and ShowValue writes one
 * back; both branch on exact mode before they tell a single number from a matrix. Setting a
 * spinner runs its change handler synchronously, which resizes the grid, updates the Single box
 * and may drop SecondOperand, so the order in which ShowValue sets the controls matters.
 */
#include "main/controls/values.h"
#include "main/form/main.h"
#include "main/text/bulk_text.h"
#include "main/text/cell_reader.h"
#include "main/text/number_text.h"

#include <cstring>

namespace workspace {

using mathmatrix::Matrix;
using mathmatrix::MatrixObject;
using mathmatrix::MatrixSingle;

std::unique_ptr<MatrixObject> TFormMain::ReadEditor()
{
    const char separator = m_platform.decimalSeparator();
    CommaDecimal = false;
    // The decimal mark is found by trial: where "0.1" does not convert under the platform's
    // separator, the comma is taken as right and the point as wrong.
    if (!textToNumber("0.1", separator)) {
        CommaDecimal = true;
    }
    const char wrong = CommaDecimal ? '.' : ',';
    const char right = CommaDecimal ? ',' : '.';
    if (CBExact.checked()) {
        // Exact reading rewrites no cell text, so it leaves before the bulk update is opened.
        return readExactEditor();
    }

    const StringGrid::BulkUpdate bulk(SGMatrix);
    if (CBSingle.checked()) {
        auto single = std::make_unique<MatrixSingle>();
        single->Value = readCell(0, 0, separator, wrong, right);
        return single;
    }
    const int rows = CSpinEditMatrixRows.value();
    const int cols = CSpinEditMatrixCols.value();
    auto matrix = std::make_unique<Matrix>(rows, cols);
    // The grid side takes columns before rows, while Matrix is built with rows first; swapping
    // them would go unnoticed on square matrices only.
    const BlockReading reading =
        readTextBlock(SGMatrix, cols, rows, matrix->Entries, separator, wrong, right,
                      textWorkers(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols)));
    // As SetCell marks it: some entry changed.
    if (reading.entriesChanged) {
        matrix->DeterminantStale = 1;
    }
    reading.writeBack(SGMatrix);
    return matrix;
}

double TFormMain::readCell(int col, int row, char separator, char wrong, char right)
{
    std::string scratch;
    const CellReading reading =
        readCellText(SGMatrix.cell(col, row), separator, wrong, right, scratch);
    // Without a rewrite the cell keeps its text; a text that does not convert is replaced by "0".
    if (reading.rewrite) {
        SGMatrix.setCell(col, row, *reading.rewrite);
    }
    return reading.value;
}

void TFormMain::ShowValue(const MatrixObject* value)
{
    if (!value) {
        return;
    }
    // Each mode shows its own numbers: fractions in exact mode, doubles otherwise.
    if (CBExact.checked()) {
        if (isExact(*value)) {
            showExactValue(*value);
        } else if (isMatrix(*value) || isSingle(*value)) {
            // The converted value is a temporary that dies when this statement ends, so
            // showExactValue must not keep a reference to it.
            showExactValue(*exactValueOf(*value));
        }
        return;
    }
    if (isExact(*value)) {
        // Recurses once: the converted value is a floating one and takes the branches below.
        ShowValue(floatingValueOf(*value).get());
        return;
    }
    const char separator = m_platform.decimalSeparator();
    char text[kNumberTextCapacity];
    if (isMatrix(*value)) {
        const Matrix& matrix = asMatrix(*value);
        CBSingle.setChecked(false);
        // The spinner handlers may reset SecondOperand while matrix is still in use, so the value
        // shown must not be owned by SecondOperand.
        CSpinEditMatrixRows.setValue(matrix.Rows);
        CSpinEditMatrixCols.setValue(matrix.Cols);
        // The value is the whole editor: growing it later shows empty cells, not old texts.
        SGMatrix.clearOutside(matrix.Cols, matrix.Rows);
        // Every number's text fits a cell inline (22 characters at most), so a large block is
        // formatted by bands of tiles on all workers, each band on tiles of its own.
        static_assert(kNumberTextCapacity <= CellStore::kShortTextRoom);
        const std::size_t cells =
            static_cast<std::size_t>(matrix.Rows) * static_cast<std::size_t>(matrix.Cols);
        SGMatrix.setShortTexts(
            matrix.Cols, matrix.Rows,
            [&matrix, separator](int col, int row, char* out) {
                // Entries is indexed row first and the grid column first: cell (2, 0) shows
                // Entries[0][2].
                return writeNumberText(out, matrix.Entries[row][col], separator);
            },
            bandRunner(textWorkers(cells)));
    } else if (isSingle(*value)) {
        CSpinEditMatrixRows.setValue(1);
        CSpinEditMatrixCols.setValue(1);
        SGMatrix.clearOutside(1, 1);
        SGMatrix.setCell(0, 0, {text, writeNumberText(text, asSingle(*value).Value, separator)});
        // Checked last, because the spinner handlers can undo it: coming from 3 x 3, setting the
        // rows to 1 still finds 3 columns and unchecks the box, and only setting the columns to 1
        // enables it again.
        CBSingle.setChecked(true);
    }
}

void TFormMain::UpdateSingleCheck()
{
    if (CSpinEditMatrixRows.value() > 1 || CSpinEditMatrixCols.value() > 1) {
        CBSingle.setChecked(false);
        CBSingle.setEnabled(false);
    } else {
        // A 1 x 1 editor may be a single number or a matrix, so the box is enabled but its state
        // is left alone.
        CBSingle.setEnabled(true);
    }
}

std::string TFormMain::NormalizeNumberText(std::string text, std::string_view wrong,
                                           std::string_view right)
{
    // An empty pattern is found at every position, so the loop below would never end.
    if (wrong.empty()) {
        return text;
    }
    // Searching on after the replacement keeps the loop finite even if right held wrong.
    for (std::size_t at = text.find(wrong); at != std::string::npos;
         at = text.find(wrong, at + right.size())) {
        text.replace(at, wrong.size(), right);
    }
    return text;
}

// Compares addresses, not contents: an equal matrix held elsewhere does not count as stored. The
// null test comes first because an item may itself hold null, which would otherwise match.
bool TFormMain::IsStored(const MatrixObject* value) const
{
    if (!value) {
        return false;
    }
    for (int i = 0; i < LVMatrix.count(); ++i) {
        if (LVMatrix.item(i)->value() == value) {
            return true;
        }
    }
    return false;
}

void TFormMain::CSpinEditMatrixRowsChange()
{
    UpdateSingleCheck();
    SGMatrix.setRowCount(CSpinEditMatrixRows.value());
    // A change of size, by the user or by ShowValue, drops a second operand that no list item
    // holds.
    if (SecondOperand && !IsStored(SecondOperand.get())) {
        SecondOperand.reset();
    }
}

void TFormMain::CSpinEditMatrixColsChange()
{
    UpdateSingleCheck();
    SGMatrix.setColCount(CSpinEditMatrixCols.value());
    if (SecondOperand && !IsStored(SecondOperand.get())) {
        SecondOperand.reset();
    }
}

} // namespace workspace
