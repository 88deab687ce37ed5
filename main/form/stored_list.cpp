#include "main/controls/values.h"
#include "main/form/main.h"
#include "main/text/negative_zeros.h"

namespace workspace {
namespace {

// The "Width" and "Height" texts of an item: the value's column and row counts; "-" for a
// single number, which has no size (a 1 x 1 matrix reads "1", "1").
std::vector<std::string> sizeTexts(const mathmatrix::MatrixObject& value)
{
    if (!hasMatrixShape(value)) {
        return {"-", "-"};
    }
    return {std::to_string(colsOf(value)), std::to_string(rowsOf(value))};
}

} // namespace

void TFormMain::BtnAddClick()
{
    if (EditName.text().empty()) {
        EditName.setText(CBSingle.checked() ? "Single" : "Matrix");
    }
    const std::string name = EditName.text();
    std::unique_ptr<mathmatrix::MatrixObject> value = ReadEditor();
    keepNegativeZeros(SGMatrix, *value, m_platform.decimalSeparator(), CommaDecimal);
    AddToList(std::move(value), name);
}

void TFormMain::AddToList(std::unique_ptr<mathmatrix::MatrixObject> value, const std::string& name)
{
    addListItem(std::move(value), MakeUniqueName(name));
}

void TFormMain::addListItem(std::unique_ptr<mathmatrix::MatrixObject> value, std::string caption)
{
    ListItem& item = LVMatrix.addItem();
    item.setCaption(std::move(caption));
    item.setSubItems(sizeTexts(*value));
    item.setValue(std::move(value));
}

std::string TFormMain::MakeUniqueName(const std::string& name) const
{
    std::string candidate = name;
    for (int n = 1; FindItemByName(candidate); ++n) {
        candidate = name + std::to_string(n);
    }
    return candidate;
}

ListItem* TFormMain::FindItemByName(const std::string& text) const
{
    for (int i = 0; i < LVMatrix.count(); ++i) {
        if (LVMatrix.item(i)->caption() == text) {
            return LVMatrix.item(i);
        }
    }
    return nullptr;
}

void TFormMain::LVMatrixChange(ListItem* item)
{
    if (!item || !item->value()) {
        return;
    }
    ShowValue(item->value());
    EditName.setText(item->caption());
    SelectedItem = item;
}

void TFormMain::ButtonSaveChangesClick()
{
    if (!SelectedItem) {
        BtnAddClick();
        return;
    }
    // Read first: a reading that runs out of memory must not cost the item its value.
    std::unique_ptr<mathmatrix::MatrixObject> value = ReadEditor();
    keepNegativeZeros(SGMatrix, *value, m_platform.decimalSeparator(), CommaDecimal);
    SelectedItem->setSubItems(sizeTexts(*value));
    SelectedItem->setValue(std::move(value));
    // As typed, also a name another item has: a session keeps repeated names as they are.
    SelectedItem->setCaption(EditName.text());
}

void TFormMain::BtnRemoveClick()
{
    ListItem* const item = LVMatrix.focused();
    if (!item) {
        return;
    }
    item->setValue(nullptr);
    if (SelectedItem == item) {
        SelectedItem = nullptr;
    }
    LVMatrix.deleteItem(LVMatrix.indexOf(item));
}

void TFormMain::Timer1Timer()
{
    if (SelectedItem) {
        ButtonSaveChanges.setCaption("Save " + SelectedItem->caption());
    } else if (!EditName.text().empty()) {
        ButtonSaveChanges.setCaption("Save " + EditName.text());
    } else {
        ButtonSaveChanges.setCaption("Save");
    }
}

} // namespace workspace
