// The Steps window's model, beside TFormMain, whose editor, dialog and handlers it uses: the
// procedure chosen, the pivot rule, "with control column", the steps computed for the input
// (the editor's matrix, or the function dialog's inputs), the step selected, and what the
// window's buttons do. The window (shell/steps_window.*) shows this state and reports the
// user's choices into it; every behaviour runs without a window.
#pragma once

#include "main/form/main.h"
#include "main/form/platform.h"
#include "main/steps/compute.h"
#include "main/steps/document.h"
#include "mathmatrix/mathmatrix.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace workspace::steps {

class StepsPanel
{
public:
    StepsPanel(TFormMain& form, Platform& platform);

    // The procedures in the chooser's order, and their names there.
    static const std::vector<Procedure>& procedures();
    // The pivot rules' names in the rule chooser's order (Diagonal, Partial).
    static const std::vector<std::string>& ruleNames();

    bool visible() const { return m_visible; }
    // View > Steps... and the window's "Read editor": the editor's matrix becomes the input
    // (read again each time), the window opens (or stays open) and shows its steps for the
    // chosen procedure.
    void openFromEditor();
    // The function dialog's "Steps": its inputs and its function's procedure and rule; the
    // dialog closes. Nothing happens for a function without steps (functionHasSteps).
    void openFromFunctionDialog();
    // Whether the function the dialog shows has steps.
    bool functionHasSteps() const;
    void close();

    Procedure procedure() const { return m_request.procedure; }
    void setProcedure(Procedure procedure);
    PivotRule rule() const { return m_request.rule; }
    void setRule(PivotRule rule);
    // The pivot rule is a choice of the floating mode; exact steps pivot as a hand computation.
    bool ruleChoosable() const { return !m_form.CBExact.checked(); }
    // After the user switched CBExact: the steps of the same input, in the new mode (the input
    // converted as the keys convert an operand), the selected step kept.
    void modeChanged();
    bool control() const { return m_request.control; }
    void setControl(bool control);

    // The steps, or null where there are none: then message() says why.
    const StepsDocument* document() const { return m_document.get(); }
    const std::string& message() const { return m_message; }
    // "Start", "Step 1: R2 ← R2 − 0.5·R1", ...
    std::vector<std::string> stepCaptions() const;
    // The title and the notes, one per line.
    std::string heading() const;
    int selected() const { return m_selected; }
    // Counts the computations (and refusals): a view redraws its list of steps when it changes.
    std::uint64_t revision() const { return m_revision; }
    void select(int step);

    // "Copy": the steps as plain text with the HTML page as its HTML flavour.
    void copy();
    // "Save...": asks for a file; an .html or .htm name gets the HTML page, a .tex name the
    // LaTeX document, a name without an extension ".html"; any other name is refused.
    // Written atomically: a failure leaves the old file as it was.
    void save();
    // "Put into editor": the selected step's matrix replaces the editor's value (Undo takes
    // it back), exact in exact mode.
    void putIntoEditor();

    // Everything may have changed: the window redraws.
    std::function<void()> viewChanged;

private:
    void readInput(const std::function<void()>& read);
    // The steps of the present procedure on the input read last.
    void compute();
    void changed();

    TFormMain& m_form;
    Platform& m_platform;
    bool m_visible = false;
    StepsRequest m_request;
    // The input as it was read: a floating or an exact matrix, converted to the mode at each
    // computation.
    std::unique_ptr<mathmatrix::MatrixObject> m_a;
    std::unique_ptr<mathmatrix::MatrixObject> m_b;
    std::unique_ptr<StepsDocument> m_document;
    std::string m_message;
    int m_selected = -1;
    std::uint64_t m_revision = 0;
};

} // namespace workspace::steps
