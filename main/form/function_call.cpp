/*
 * Runs a catalogue function through the function dialog. BtnCallClick opens the dialog and notes
 * which stored items it lists; on OK, runFunction resolves the inputs and hands runCommand a set
 * of callbacks. These share runFunction's locals by reference: prepare fills in the editor's
 * matrix, compute leaves its scalar rows there and returns any matrix, and deliver shows both. The
 * callbacks must therefore run in that order and finish before runFunction returns.
 */
#include "main/controls/values.h"
#include "main/form/main.h"
#include "main/text/number_text.h"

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
    // With nothing chosen the index is negative, and the click does nothing.
    if (index < 0 || index >= static_cast<int>(catalogue.size())) {
        return;
    }
    std::vector<std::string> names;
    // Filled in step with names, so that position k in both stands for the same item; storedChoice
    // relies on this.
    m_functionChoiceSerials.clear();
    for (int i = 0; i < LVMatrix.count(); ++i) {
        names.push_back(LVMatrix.item(i)->caption());
        m_functionChoiceSerials.push_back(LVMatrix.item(i)->serial());
    }
    const int selected = SelectedItem ? LVMatrix.indexOf(SelectedItem) : -1;
    FormFunctionCall.open(index, catalogue[static_cast<std::size_t>(index)], names, selected);
}

void TFormMain::FunctionCallCancelClick()
{
    FormFunctionCall.close();
}

void TFormMain::FunctionCallOKClick()
{
    if (!FormFunctionCall.visible()) {
        return;
    }
    if (FormFunctionCall.showsResults()) {
        FormFunctionCall.close();
        return;
    }
    // A cancelled run changes nothing and leaves the dialog open for another try.
    runFunction(functionCatalogue().at(static_cast<std::size_t>(FormFunctionCall.entryIndex())));
}

// Accepts either decimal mark but only whole values within the input's limits: with limits 1 to
// 10, "3" gives 3, while "2.5" and "11" are refused. NaN fails the comparison with its own
// truncation, and an infinity fails a limit.
std::int32_t TFormMain::functionNumber(const FunctionInput& input, const std::string& text) const
{
    const char separator = m_platform.decimalSeparator();
    std::optional<double> value = textToNumber(text, separator);
    if (!value) {
        value = textToNumber(text, separator == ',' ? '.' : ',');
    }
    if (!value || *value != std::trunc(*value) || *value < input.minimum ||
        *value > input.maximum) {
        throw std::invalid_argument(input.name + " must be a whole number from " +
                                    std::to_string(input.minimum) + " to " +
                                    std::to_string(input.maximum) + ", not \"" + text + "\".");
    }
    // The range test has to come before this cast, since converting a double that does not fit the
    // integer type is undefined.
    return static_cast<std::int32_t>(*value);
}

// Returns a reference to the value the list item holds, not a copy, so it is valid only while that
// item keeps its value.
const MatrixObject& TFormMain::storedFunctionInput(const FunctionInput& input,
                                                   const ComboBox& choice) const
{
    const ListItem* item = storedChoice(choice);
    if (!item) {
        throw std::logic_error("The stored matrix \"" + choice.text() + "\" chosen for " +
                               input.name + " is no longer in the list.");
    }
    // The value can be dereferenced here because storedChoice returns null for an item without
    // one.
    if (!hasMatrixShape(*item->value())) {
        throw std::logic_error(input.name + " must be a matrix, and \"" + choice.text() +
                               "\" holds a single number.");
    }
    return *item->value();
}

const ListItem* TFormMain::storedChoice(const ComboBox& choice) const
{
    // Choice 3 is the serial at index 2. Choice 0, which runFunction takes as the editor, gives
    // -1, and no choice gives a lower number still; both end in the null return.
    const int index = choice.itemIndex() - 1;
    if (index < 0 || index >= static_cast<int>(m_functionChoiceSerials.size())) {
        return nullptr;
    }
    const ListItem* item =
        LVMatrix.itemBySerial(m_functionChoiceSerials[static_cast<std::size_t>(index)]);
    return item && item->value() ? item : nullptr;
}

namespace {

// The input's own refusal, before any work, naming the input: the library would say only
// "This matrix isn't square.", and a dialog of two matrices leaves the user guessing which.
void requireShape(const FunctionInput& input, const MatrixObject& matrix)
{
    if (input.square && rowsOf(matrix) != colsOf(matrix)) {
        throw std::logic_error(input.name + ": This matrix isn't square.");
    }
}

} // namespace

void TFormMain::runFunction(const FunctionEntry& entry)
{
    // First the inputs that need no reading of the editor, so that a refusal leaves even the
    // editor's cell texts as they were.
    // The matrix inputs of either kind; the mode's library gets them converted where needed.
    std::vector<const MatrixObject*> matrices;
    std::vector<std::int32_t> numbers;
    // The editor's inputs: their slot in matrices and their entry in entry.inputs.
    std::vector<std::pair<std::size_t, std::size_t>> fromEditor;
    // A refusal in this block has already been shown by runGuarded, so the function just returns
    // and the dialog stays open.
    const bool chosen = runGuarded([&] {
        for (int i = 0; i < FormFunctionCall.inputCount(); ++i) {
            const FunctionInput& input = entry.inputs.at(static_cast<std::size_t>(i));
            const FunctionDialog::InputRow& row = FormFunctionCall.input(i);
            if (input.kind == InputKind::Number) {
                numbers.push_back(functionNumber(input, row.number.text()));
            } else if (row.choice.itemIndex() <= 0) {
                // Numbers take no slot in matrices, so the two indices can differ: for a stored
                // matrix, a number and then the editor, the pair is (1, 2), slot 1 of matrices and
                // entry 2 of the inputs. The null pushed next holds the slot until prepare fills
                // it.
                fromEditor.emplace_back(matrices.size(), static_cast<std::size_t>(i));
                matrices.push_back(nullptr);
            } else {
                matrices.push_back(&storedFunctionInput(input, row.choice));
                requireShape(input, *matrices.back());
            }
        }
    });
    if (!chosen) {
        return;
    }

    CommandPolicy policy = policy::kFunction;
    // A matrix result overwrites the editor, so the old value is read for Undo even when no input
    // uses it.
    const bool readsEditor = !fromEditor.empty() || entry.matrixResult;
    policy.read = readsEditor ? CommandPolicy::Read::InGuard : CommandPolicy::Read::Nothing;
    // Only a matrix result changes the editor, so only it is recorded and cleaned up.
    if (!entry.matrixResult) {
        policy.undo = CommandPolicy::Undo::Never;
    }
    policy.cleanUp = entry.matrixResult;
    std::vector<OutputRow> rows;
    Command command;
    // The first matrix is dereferenced here and is null for an editor input until prepare has run,
    // so a description may be asked for only after that.
    command.describe = [&](const MatrixObject*) {
        return matrices.empty() ? entry.name : jobText(entry.name, *matrices.front());
    };
    command.prepare = [&](MatrixObject* editor) {
        // editor is dereferenced only when some input comes from it, and in that case the policy
        // above has it read. Several inputs may share the one editor value.
        for (const auto& [slot, input] : fromEditor) {
            if (!hasMatrixShape(*editor)) {
                throw std::logic_error(entry.inputs[input].name +
                                       " must be a matrix, and the editor holds a single number.");
            }
            matrices[slot] = editor;
            requireShape(entry.inputs[input], *editor);
        }
    };
    // The mode is fixed before the command starts, so compute works from this copy and not from
    // the check box.
    const bool exactMode = CBExact.checked();
    command.compute = [&](MatrixObject*, const Progress& progress) -> Command::Value {
        if (exactMode) {
            std::vector<ExactOperand> operands;
            // arguments keeps addresses obtained from the elements of operands, so the vector must
            // not reallocate while it is being filled.
            operands.reserve(matrices.size());
            ExactFunctionArguments arguments{{}, numbers};
            for (const MatrixObject* matrix : matrices) {
                arguments.matrices.push_back(&operands.emplace_back(*matrix).matrix());
            }
            const ExactFunctionRun* run = exactFunctionRun(entry.name);
            if (!run) {
                throw std::logic_error(entry.name + " has no exact form.");
            }
            ExactFunctionResult result = (*run)(arguments, progress);
            rows = std::move(result.rows);
            // A null result means the function yields no matrix; deliver then leaves the editor
            // alone.
            if (!result.matrix) {
                return nullptr;
            }
            return std::make_unique<ExactMatrix>(std::move(*result.matrix));
        }
        // An exact stored matrix enters the floating mode as doubles.
        std::vector<std::unique_ptr<Matrix>> converted;
        FunctionArguments arguments{{}, numbers};
        for (const MatrixObject* matrix : matrices) {
            if (isMatrix(*matrix)) {
                arguments.matrices.push_back(&asMatrix(*matrix));
            } else {
                // Growing converted moves the owning pointers but not the matrices, so addresses
                // already taken stay good, and converted keeps them alive until the run is over.
                arguments.matrices.push_back(
                    converted.emplace_back(floatingMatrixOf(*matrix)).get());
            }
        }
        FunctionResult result = entry.run(arguments, progress);
        rows = std::move(result.rows);
        return std::move(result.matrix);
    };
    command.deliver = [&](Command::Value matrix) {
        if (matrix) {
            ShowValue(matrix.get());
        }
        FunctionDialog::OutputRows texts;
        const char separator = m_platform.decimalSeparator();
        for (const OutputRow& row : rows) {
            // A note wins over a text, and a text over the number: a row with neither and the
            // value 2.5 shows that number with the platform's decimal separator. The last field
            // tells the dialog that the value is a note.
            std::string value = row.note;
            if (value.empty()) {
                value = row.text.empty() ? numberToText(row.value, separator) : row.text;
            }
            texts.push_back({row.name, std::move(value), !row.note.empty()});
        }
        // Without scalar rows there is nothing to read in the dialog, so it closes; otherwise it
        // stays open with the results, and the next OK closes it.
        if (texts.empty()) {
            FormFunctionCall.close();
        } else {
            FormFunctionCall.showResults(std::move(texts));
        }
    };
    runCommand(policy, command);
}

} // namespace workspace
