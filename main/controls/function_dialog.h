// The model of the function dialog (TFormFunctionCall): which catalogue entry it shows, its
// caption and description, one row per input, the output grid's rows, and whether it is open.
// TFormMain::BtnCallClick opens it; the dialog's "OK" and "Cancel" run
// TFormMain::FunctionCallOKClick and FunctionCallCancelClick. The window shows this state and
// reports the user's choices into the rows' controls.
#pragma once

#include "main/controls/combo_box.h"
#include "main/controls/controls.h"
#include "main/controls/function_catalogue.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace workspace {

class FunctionDialog
{
public:
    // The first item of a matrix input's choice; the others are the stored list's captions in
    // list order.
    static constexpr const char* kEditorChoice = "Editor";

    struct InputRow
    {
        std::string label; // "A:"
        InputKind kind = InputKind::Matrix;
        ComboBox choice; // matrix inputs
        Edit number;     // number inputs
    };
    // One row of the output grid: a result's name and its value's text, or a note in words,
    // which the view shows across the grid's width.
    struct OutputText
    {
        std::string name;
        std::string value;
        bool note = false;
        bool operator==(const OutputText&) const = default;
    };
    using OutputRows = std::vector<OutputText>;

    bool visible() const { return m_visible; }
    int entryIndex() const { return m_entryIndex; }
    const std::string& caption() const { return m_caption; }
    const std::string& description() const { return m_description; }
    int inputCount() const { return static_cast<int>(m_inputs.size()); }
    InputRow& input(int index) { return *m_inputs.at(static_cast<std::size_t>(index)); }
    const InputRow& input(int index) const { return *m_inputs.at(static_cast<std::size_t>(index)); }
    // Name / value texts; before a run the value texts are empty.
    const OutputRows& outputs() const { return m_outputs; }
    // "OK" until a run has shown its results, then "Close".
    const std::string& okCaption() const { return m_okCaption; }
    bool showsResults() const { return m_showsResults; }
    // How often open() has run: the input rows are new each time, so a view rebuilds what
    // shows them when this changes.
    int openings() const { return m_openings; }

    // Fills the dialog for entry number entryIndex and makes it visible. A matrix input
    // chooses the editor, except that a second one chooses the selected stored item (index
    // `selected` in storedNames, -1 for none), so that "A with a stored B" needs no choosing.
    void open(int entryIndex, const FunctionEntry& entry,
              const std::vector<std::string>& storedNames, int selected);
    void showResults(OutputRows rows);
    void close();

    // Everything may have changed: rebuild the view.
    std::function<void()> viewChanged;

private:
    void changed();

    bool m_visible = false;
    int m_entryIndex = -1;
    std::string m_caption = "Function Name";
    std::string m_description;
    std::vector<std::unique_ptr<InputRow>> m_inputs;
    OutputRows m_outputs;
    std::string m_okCaption = "OK";
    bool m_showsResults = false;
    int m_openings = 0;
};

} // namespace workspace
