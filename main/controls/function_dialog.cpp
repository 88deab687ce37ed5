/*
 * Holds the state of the function dialog and calls viewChanged after the fields of a change are
 * all set. Opening rebuilds the inputs and outputs from a catalogue entry, and showing results
 * replaces the outputs with the finished rows. Closing only hides the dialog, so its inputs can
 * still be read afterwards.
 */
#include "main/controls/function_dialog.h"

namespace workspace {

void FunctionDialog::open(int entryIndex, const FunctionEntry& entry,
                          const std::vector<std::string>& storedNames, int selected)
{
    m_entryIndex = entryIndex;
    m_caption = entry.name;
    m_description = entry.description;
    m_inputs.clear();
    bool firstMatrix = true;
    for (const FunctionInput& input : entry.inputs) {
        auto row = std::make_unique<InputRow>();
        row->label = input.name + ":";
        row->kind = input.kind;
        if (input.kind == InputKind::Matrix) {
            std::vector<std::string> choices{kEditorChoice};
            choices.insert(choices.end(), storedNames.begin(), storedNames.end());
            row->choice.setItems(std::move(choices));
            if (!firstMatrix && selected >= 0) {
                // Item 0 is the editor, so stored index 2 is item 3. The first matrix input never
                // takes the selection.
                row->choice.setItemIndex(selected + 1);
            }
            firstMatrix = false;
        } else {
            row->number.setText(input.initialText);
        }
        m_inputs.push_back(std::move(row));
    }
    m_outputs.clear();
    for (const std::string& name : entry.outputs) {
        m_outputs.push_back({name, {}});
    }
    m_okCaption = "OK";
    m_showsResults = false;
    m_visible = true;
    // Counted before changed(), so that a view called back from there already sees the new number
    // with the new rows.
    ++m_openings;
    changed();
}

void FunctionDialog::showResults(OutputRows rows)
{
    m_outputs = std::move(rows);
    m_okCaption = "Close";
    m_showsResults = true;
    changed();
}

void FunctionDialog::close()
{
    if (!m_visible) {
        return;
    }
    m_visible = false;
    changed();
}

void FunctionDialog::changed()
{
    if (viewChanged) {
        viewChanged();
    }
}

} // namespace workspace
