/*
 * Turns the state of a form into a verdict: an empty string, or a sentence about the first rule
 * found broken. findViolation runs the editor, list and ownership checks in that order and stops
 * at the first text that comes back. The form is taken by const reference and only read.
 * findNonFinite stands apart from these checks and looks at the numbers inside one value.
 */
#include "invariants.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace reliability {
namespace {

using mathmatrix::Matrix;
using mathmatrix::MatrixObject;
using mathmatrix::MatrixSingle;
using workspace::kMaxGridSize;
using workspace::ListItem;
using workspace::ListView;

// A null item means "none" and passes; a negative index is read as absent.
bool inList(const ListView& list, const ListItem* item)
{
    return item == nullptr || list.indexOf(item) >= 0;
}

std::string checkEditor(const workspace::TFormMain& form)
{
    const int rows = form.CSpinEditMatrixRows.value();
    const int cols = form.CSpinEditMatrixCols.value();
    // The message spells the limits out, so it has to follow kMaxGridSize when that changes.
    if (rows < 1 || rows > kMaxGridSize || cols < 1 || cols > kMaxGridSize)
        return "a spinner left 1..10000: " + std::to_string(rows) + " x " + std::to_string(cols);
    if (form.SGMatrix.rowCount() != rows || form.SGMatrix.colCount() != cols)
        return "the grid is " + std::to_string(form.SGMatrix.rowCount()) + " x " +
               std::to_string(form.SGMatrix.colCount()) + " but the spinners say " +
               std::to_string(rows) + " x " + std::to_string(cols);
    const bool oneByOne = rows == 1 && cols == 1;
    if (form.CBSingle.checked() && !oneByOne)
        return "Single is checked on a " + std::to_string(rows) + " x " + std::to_string(cols) +
               " editor";
    // Checked in both directions. The message names the state found, not the one expected: a 2 x 3
    // editor with the box enabled gives "Single is enabled on a 2 x 3 editor".
    if (form.CBSingle.enabled() != oneByOne)
        return std::string("Single is ") + (oneByOne ? "disabled" : "enabled") + " on a " +
               std::to_string(rows) + " x " + std::to_string(cols) + " editor";
    return {};
}

std::string checkList(const workspace::TFormMain& form)
{
    const ListView& list = form.LVMatrix;
    for (int i = 0; i < list.count(); ++i) {
        const MatrixObject* value = list.item(i)->value();
        // Must come before Kind is read through the pointer.
        if (!value)
            return "list item " + std::to_string(i) + " (\"" + list.item(i)->caption() +
                   "\") holds no value";
        if (value->Kind != mathmatrix::kKindMatrix && value->Kind != mathmatrix::kKindSingle)
            return "list item " + std::to_string(i) + " holds a value of kind " +
                   std::to_string(value->Kind);
    }
    if (!inList(list, form.selectedItem()))
        return "SelectedItem refers to an item that is not in the list";
    if (!inList(list, list.selected()))
        return "the list's selected item is not in the list";
    if (!inList(list, list.focused()))
        return "the list's focused item is not in the list";
    return {};
}

std::string checkOwnership(const workspace::TFormMain& form)
{
    std::vector<const MatrixObject*> held = {form.firstOperand(), form.secondOperand(),
                                             form.undoValue(), form.redoValue()};
    for (int i = 0; i < form.LVMatrix.count(); ++i)
        held.push_back(form.LVMatrix.item(i)->value());
    // Empty members are dropped first, or two of them would count as one value held twice. Sorting
    // then brings equal pointers together: A, null, B, null, A becomes A, A, B, and adjacent_find
    // reports the pair.
    std::erase(held, nullptr);
    std::sort(held.begin(), held.end());
    if (std::adjacent_find(held.begin(), held.end()) != held.end())
        return "a value is held twice";
    return {};
}

} // namespace

std::string findViolation(const workspace::TFormMain& form)
{
    for (auto check : {checkEditor, checkList, checkOwnership})
        if (std::string problem = check(form); !problem.empty())
            return problem;
    return {};
}

// Every kind other than Single is cast to Matrix unchecked, so the caller must pass one of the two
// known kinds. A matrix without rows or columns has no entries to fail and gives "".
std::string findNonFinite(const MatrixObject& value)
{
    if (value.Kind == mathmatrix::kKindSingle) {
        const double number = static_cast<const MatrixSingle&>(value).Value;
        return std::isfinite(number) ? std::string() : "a single number is not finite";
    }
    const auto& matrix = static_cast<const Matrix&>(value);
    for (int r = 0; r < matrix.Rows; ++r)
        for (int c = 0; c < matrix.Cols; ++c)
            if (!std::isfinite(matrix.Entries[r][c]))
                return "entry (" + std::to_string(r) + ", " + std::to_string(c) + ") of a " +
                       std::to_string(matrix.Rows) + " x " + std::to_string(matrix.Cols) +
                       " matrix is not finite";
    return {};
}

} // namespace reliability
