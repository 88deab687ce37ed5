/*
 * Keeps the Steps window's state and carries out its commands. An input is read through readInput,
 * which replaces m_a and m_b; compute then converts them to the present mode, runs the computation
 * as a long job and leaves either m_document or a message. The setters and modeChanged go straight
 * to compute, on the input read last. Changes are reported through changed, and m_selected is -1
 * while there is no document, else an index into its steps.
 */
#include "main/form/steps_panel.h"

#include "main/controls/exact_values.h"
#include "main/controls/values.h"
#include "main/files/file_io.h"
#include "main/form/steps_input.h"
#include "main/steps/formats.h"
#include "main/steps/joined.h"
#include "main/steps/notation.h"

#include <stdexcept>
#include <utility>

namespace workspace::steps {
namespace {

constexpr const char* kStepsFiles = "HTML page (*.html *.htm);;LaTeX document (*.tex)";

// For the progress dialog: "Steps of the inverse of a 3 x 3 matrix".
std::string jobName(Procedure procedure, const mathmatrix::MatrixObject& a)
{
    std::string name = procedureName(procedure);
    name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    return joined("Steps of the ", name, " of a ", shapeText(a), " matrix");
}

} // namespace

StepsPanel::StepsPanel(TFormMain& form, Platform& platform) : m_form(form), m_platform(platform)
{
}

const std::vector<Procedure>& StepsPanel::procedures()
{
    static const std::vector<Procedure> kProcedures = {Procedure::Triangular,
                                                       Procedure::Determinant, Procedure::Inverse,
                                                       Procedure::Solve, Procedure::ReducedEchelon};
    return kProcedures;
}

const std::vector<std::string>& StepsPanel::ruleNames()
{
    static const std::vector<std::string> kNames = {"Diagonal pivot, as the keypad",
                                                    "Partial pivoting"};
    return kNames;
}

void StepsPanel::openFromEditor()
{
    // Set before the reading, so that the window also opens to show a refusal.
    m_visible = true;
    readInput([this] {
        // The widest limit: the procedure's own is tested with its steps.
        m_a = readEditorForSteps(m_form, Procedure::ReducedEchelon, m_platform.decimalSeparator());
    });
}

// The input read by read(), then its steps; a refusal of the input is the message.
void StepsPanel::readInput(const std::function<void()>& read)
{
    // The editor fills only m_a; a B left from the function dialog would otherwise be computed
    // with the new A.
    m_a.reset();
    m_b.reset();
    try {
        read();
    } catch (const std::exception& error) {
        m_a.reset();
        m_b.reset();
        m_document.reset();
        m_selected = -1;
        m_message = error.what();
        ++m_revision;
        changed();
        return;
    }
    compute();
}

bool StepsPanel::functionHasSteps() const
{
    const int index = m_form.FormFunctionCall.entryIndex();
    const std::vector<FunctionEntry>& catalogue = functionCatalogue();
    return index >= 0 && index < static_cast<int>(catalogue.size()) &&
           stepsOfFunction(catalogue[static_cast<std::size_t>(index)].name).has_value();
}

void StepsPanel::openFromFunctionDialog()
{
    if (!functionHasSteps()) {
        return;
    }
    const FunctionSteps steps = *stepsOfFunction(
        functionCatalogue()[static_cast<std::size_t>(m_form.FormFunctionCall.entryIndex())].name);
    // Set directly, as setProcedure and setRule would compute on the old input, and before
    // readInput, whose callback tests the size for this procedure.
    m_request.procedure = steps.procedure;
    m_request.rule = steps.rule;
    m_visible = true;
    // readInput turns a refusal into the message instead of letting the exception out, so the
    // dialog below closes in that case too.
    readInput([this] {
        FunctionInputs inputs =
            readFunctionInputs(m_form, m_request.procedure, m_platform.decimalSeparator());
        m_a = std::move(inputs.a);
        m_b = std::move(inputs.b);
    });
    // The inputs are read: the dialog goes, so that the steps are not behind a modal dialog.
    m_form.FunctionCallCancelClick();
}

void StepsPanel::modeChanged()
{
    if (!m_visible) {
        return;
    }
    // The same steps in the other numbers: the step looked at stays chosen.
    const int selected = m_selected;
    compute();
    // compute has put the selection back to 0. The other mode may give fewer steps; where the old
    // index no longer exists, the first step stays selected.
    if (m_document && selected > 0 && selected < static_cast<int>(m_document->steps.size())) {
        m_selected = selected;
        changed();
    }
}

void StepsPanel::close()
{
    m_visible = false;
    changed();
}

void StepsPanel::setProcedure(Procedure procedure)
{
    // An unchanged choice computes nothing, so a view may write the present value back into the
    // panel while it redraws.
    if (procedure != m_request.procedure) {
        m_request.procedure = procedure;
        compute();
    }
}

void StepsPanel::setRule(PivotRule rule)
{
    if (rule != m_request.rule) {
        m_request.rule = rule;
        compute();
    }
}

void StepsPanel::setControl(bool control)
{
    if (control != m_request.control) {
        m_request.control = control;
        compute();
    }
}

void StepsPanel::compute()
{
    if (!m_a) {
        changed(); // the input's refusal stays the message
        return;
    }
    // The old outcome goes first, so a failed or cancelled computation leaves no document beside
    // its message.
    m_document.reset();
    m_message.clear();
    m_selected = -1;
    ++m_revision;
    const char separator = m_platform.decimalSeparator();
    m_request.decimalSeparator = separator;
    m_request.checkTolerance = checkToleranceOf(m_form, separator);
    try {
        StepsDocument document;
        const std::string job = jobName(m_request.procedure, *m_a);
        // The mode is the check box's, not the input's. The conversions yield new matrices while
        // m_a and m_b stay as read, so switching back starts from the original numbers.
        if (m_form.CBExact.checked()) {
            exact::RationalMatrix a = exactMatrixOf(*m_a);
            exact::RationalMatrix b;
            if (m_b) {
                b = exactMatrixOf(*m_b);
            } else if (m_request.procedure == Procedure::Solve) {
                // Without a B the input is the whole system in one matrix. It is moved aside
                // because splitSystem writes its parts into a and b.
                exact::RationalMatrix whole = std::move(a);
                splitSystem(whole, a, b);
            }
            const bool right = m_b || m_request.procedure == Procedure::Solve;
            // The job writes to locals by reference, so runLong has to be done with it before it
            // returns or throws.
            m_platform.runLong(job, [&](const mathmatrix::Progress& progress) {
                document = exactSteps(m_request, a, right ? &b : nullptr, progress);
            });
        } else {
            std::unique_ptr<mathmatrix::Matrix> a = floatingMatrixOf(*m_a);
            std::unique_ptr<mathmatrix::Matrix> b;
            if (m_b) {
                b = floatingMatrixOf(*m_b);
            } else if (m_request.procedure == Procedure::Solve) {
                const std::unique_ptr<mathmatrix::Matrix> whole = std::move(a);
                splitSystem(*whole, a, b);
            }
            m_platform.runLong(job, [&](const mathmatrix::Progress& progress) {
                document = floatingSteps(m_request, *a, b.get(), progress);
            });
        }
        m_document = std::make_unique<StepsDocument>(std::move(document));
        m_selected = 0;
    } catch (const std::exception& error) {
        m_message = error.what();
    } catch (const mathmatrix::FloatingPointError& error) {
        m_message = error.what();
    } catch (const mathmatrix::Cancelled&) {
        // The input is kept, so a change of procedure, rule or mode computes again without another
        // reading.
        m_message = "Cancelled: no steps are shown.";
    }
    changed();
}

// Gives one caption per step in the document's order, so a caption's position is the index that
// select takes. The number shown is that position too: steps[2] reads "Step 2: ...".
std::vector<std::string> StepsPanel::stepCaptions() const
{
    std::vector<std::string> captions;
    if (!m_document) {
        return captions;
    }
    for (std::size_t k = 0; k < m_document->steps.size(); ++k) {
        const DocumentStep& step = m_document->steps[k];
        captions.push_back(
            step.kind == StepKind::Start
                ? std::string("Start")
                : joined("Step ", std::to_string(k), ": ", operationIn(step, Notation::Plain)));
    }
    return captions;
}

std::string StepsPanel::heading() const
{
    if (!m_document) {
        return {};
    }
    std::string text = m_document->title;
    for (const std::string& note : m_document->notes) {
        text += "\n" + note;
    }
    return text;
}

void StepsPanel::select(int step)
{
    if (m_document && step >= 0 && step < static_cast<int>(m_document->steps.size()) &&
        step != m_selected) {
        m_selected = step;
        changed();
    }
}

void StepsPanel::copy()
{
    if (m_document) {
        m_platform.setClipboardTable(plainText(*m_document), htmlPage(*m_document));
    }
}

void StepsPanel::save()
{
    if (!m_document) {
        return;
    }
    const std::optional<std::string> path =
        m_platform.chooseSaveFile("Save Steps", kStepsFiles, "steps.html");
    if (!path) {
        return;
    }
    const FileFormat format = fileFormatOf(*path);
    if (format == FileFormat::Unknown) {
        m_platform.showError(joined("Steps are saved as an HTML page (.html, .htm) or a LaTeX "
                                    "document (.tex); \"",
                                    fileNameOf(*path), "\" is neither."));
        return;
    }
    try {
        // The text is complete before the writing starts, as the argument is evaluated first.
        // Unknown has returned above, so whatever is not Html is written as LaTeX.
        writeFileAtomically(*path, format == FileFormat::Html ? htmlPage(*m_document)
                                                              : latexDocument(*m_document));
    } catch (const FileError& error) {
        m_platform.showError(error.what());
    }
}

void StepsPanel::putIntoEditor()
{
    if (!m_document || m_selected < 0) {
        return;
    }
    const DocumentStep& step = m_document->steps[static_cast<std::size_t>(m_selected)];
    const std::int32_t rows = m_document->rows;
    const std::int32_t width = m_document->width();
    // The document's own mode decides, not the check box, since it tells which form of the step's
    // numbers to read: the entries of rows or the doubles in values.
    if (m_document->exact) {
        // The fractions as their texts read back.
        exact::RationalMatrix value(rows, width);
        for (std::int32_t i = 0; i < rows; ++i) {
            for (std::int32_t j = 0; j < width; ++j) {
                value.set(i, j, *exact::Rational::parse(step.rows[i][j].plain()));
            }
        }
        m_form.StepsPutIntoEditorClick(ExactMatrix(std::move(value)));
        return;
    }
    mathmatrix::Matrix value(rows, width);
    for (std::int32_t i = 0; i < rows; ++i) {
        for (std::int32_t j = 0; j < width; ++j) {
            // values holds the matrix row after row: with a width of 4, row 2, column 1 is at 2 *
            // 4 + 1 = 9. The factors are widened before they are multiplied.
            value.SetCell(i, j, step.values[std::size_t(i) * std::size_t(width) + std::size_t(j)]);
        }
    }
    m_form.StepsPutIntoEditorClick(value);
}

// Calling an empty std::function would throw, and the panel is usable before a view has set
// viewChanged.
void StepsPanel::changed()
{
    if (viewChanged) {
        viewChanged();
    }
}

} // namespace workspace::steps
