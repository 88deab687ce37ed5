/*
 * Lets the user run a catalogue function through a dialog. The call button opens the dialog with
 * the chosen entry and the names in the list; OK then gathers the inputs, runs the function as a
 * long job and puts a resulting matrix into the editor and resulting rows into the dialog. Inputs
 * are passed as pointers into the list or into a copy read from the editor, so both must stay
 * alive until the job has ended.
 */
#include "main/main.h"
#include "main/number_text.h"
#include "main/values.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace workspace {

using mathmatrix::Matrix;
using mathmatrix::MatrixObject;
using mathmatrix::Progress;

void TFormMain::BtnCallClick()
{
    const int index = ComBOperation.itemIndex();
    const std::vector<FunctionEntry>& catalogue = functionCatalogue();
    // A negative index, as when nothing is chosen, must be stopped before the cast to an unsigned
    // type turns it into a huge one.
    if (index < 0 || index >= static_cast<int>(catalogue.size()))
        return;
    std::vector<std::string> names;
    for (int i = 0; i < LVMatrix.count(); ++i)
        names.push_back(LVMatrix.item(i)->caption());
    const int selected = SelectedItem ? LVMatrix.indexOf(SelectedItem) : -1;
    FormFunctionCall.open(index, catalogue[static_cast<std::size_t>(index)], names, selected);
}

void TFormMain::FunctionCallCancelClick()
{
    FormFunctionCall.close();
}

// OK has two meanings: while results are showing it closes the dialog, otherwise it runs the
// function.
void TFormMain::FunctionCallOKClick()
{
    if (!FormFunctionCall.visible())
        return;
    if (FormFunctionCall.showsResults()) {
        FormFunctionCall.close();
        return;
    }
    const FunctionEntry& entry =
        functionCatalogue().at(static_cast<std::size_t>(FormFunctionCall.entryIndex()));
    try {
        runGuarded([&] { runFunction(entry); });
    } catch (const mathmatrix::Cancelled&) {
        // Nothing has changed yet; the dialog stays open for another try.
    }
}

std::int32_t TFormMain::functionNumber(const FunctionInput& input, const std::string& text) const
{
    const char separator = m_platform.decimalSeparator();
    std::optional<double> value = textToNumber(text, separator);
    // A second try with the other separator lets "2.0" pass as 2 where the locale uses a comma.
    if (!value)
        value = textToNumber(text, separator == ',' ? '.' : ',');
    // "1e3" passes as 1000 and "2.5" is refused. The range is checked before the cast below, which
    // is defined only for values that fit 32 bits.
    if (!value || *value != std::trunc(*value) || *value < input.minimum ||
        *value > input.maximum) {
        throw std::invalid_argument(input.name + " must be a whole number from " +
                                    std::to_string(input.minimum) + " to " +
                                    std::to_string(input.maximum) + ", not \"" + text + "\".");
    }
    return static_cast<std::int32_t>(*value);
}

// Returns a reference to the value held by the list item, without a copy, so the item must stay in
// place while the function runs.
const Matrix& TFormMain::storedFunctionInput(const FunctionInput& input,
                                             const ComboBox& choice) const
{
    // Choice i > 0 is the list's item i - 1, as the dialog listed them when it opened.
    const ListItem* item = LVMatrix.item(choice.itemIndex() - 1);
    // The position alone is not enough, since the list may have changed while the dialog was open;
    // the caption must still match too.
    if (!item || item->caption() != choice.text() || !item->value())
        throw std::logic_error("The stored matrix \"" + choice.text() + "\" chosen for " +
                               input.name + " is no longer in the list.");
    if (!isMatrix(*item->value()))
        throw std::logic_error(input.name + " must be a matrix, and \"" + choice.text() +
                               "\" holds a single number.");
    return asMatrix(*item->value());
}

void TFormMain::runFunction(const FunctionEntry& entry)
{
    // First the inputs that need no reading of the editor, so that a refusal leaves even the
    // editor's cell texts as they were.
    FunctionArguments arguments;
    std::vector<int> fromEditor;
    for (int i = 0; i < FormFunctionCall.inputCount(); ++i) {
        const FunctionInput& input = entry.inputs.at(static_cast<std::size_t>(i));
        const FunctionDialog::InputRow& row = FormFunctionCall.input(i);
        if (input.kind == InputKind::Number) {
            arguments.numbers.push_back(functionNumber(input, row.number.text()));
        } else if (row.choice.itemIndex() <= 0) {
            fromEditor.push_back(static_cast<int>(arguments.matrices.size()));
            // The empty slot keeps the matrices in input order until the editor is read. For
            // inputs editor, number, stored matrix, the matrices are {null, stored} and fromEditor
            // is {0}.
            arguments.matrices.push_back(nullptr);
        } else {
            arguments.matrices.push_back(&storedFunctionInput(input, row.choice));
        }
    }
    std::unique_ptr<MatrixObject> editor;
    // Read at most once, and also when no input uses it but a matrix result will replace it,
    // because undo needs the old content.
    if (!fromEditor.empty() || entry.matrixResult)
        editor = ReadEditor();
    for (const int slot : fromEditor) {
        if (!isMatrix(*editor))
            throw std::logic_error(entry.inputs[static_cast<std::size_t>(slot)].name +
                                   " must be a matrix, and the editor holds a single number.");
        arguments.matrices[static_cast<std::size_t>(slot)] = &asMatrix(*editor);
    }

    // The front pointer can be followed here because the loop above has filled the slots left
    // empty.
    const std::string what =
        arguments.matrices.empty() ? entry.name : jobText(entry.name, *arguments.matrices.front());
    FunctionResult result;
    // runLong returns only when the job has finished, so capturing locals by reference works. An
    // exception from the job leaves here, before the editor is overwritten or the dialog changes
    // page.
    m_platform.runLong(what,
                       [&](const Progress& progress) { result = entry.run(arguments, progress); });

    FunctionDialog::OutputRows rows;
    const char separator = m_platform.decimalSeparator();
    // A row with a note shows the note in place of its number.
    for (const OutputRow& row : result.rows)
        rows.emplace_back(row.name,
                          row.note.empty() ? numberToText(row.value, separator) : row.note);
    if (result.matrix) {
        // The editor's content before the result, as every keypad command records it.
        UndoValue = std::move(editor);
        ShowValue(result.matrix.get());
    }
    // Without rows there is nothing to read, so the dialog closes at once; otherwise it stays open
    // until the next OK.
    if (rows.empty())
        FormFunctionCall.close();
    else
        FormFunctionCall.showResults(std::move(rows));
    if (result.matrix)
        autoCleanUp();
}

} // namespace workspace
