// TFormFunctionCall: the function dialog. It shows TFormMain::FormFunctionCall, the dialog's
// model: opened by "Call", it holds the chosen function's description, a row per input in
// SBInput (a drop-down of "Editor" and the stored matrices, or an edit for a number) and the
// results in SGOutput. OK, Enter, Cancel, Esc and the close box go through the dispatcher to
// the workspace, which closes the model and so the dialog. For the functions that have steps,
// "Steps" opens the Steps window on the chosen inputs. It can be resized; its size is kept
// in the user's settings, and it opens centred over the main window.
#pragma once

#include "main/form/main.h"
#include "main/form/steps_panel.h"
#include "shell/dispatch.h"
#include "shell/scaling.h"

#include <QDialog>
#include <QPointer>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QTextEdit;

namespace shell {

class TFormFunctionCall final : public QDialog
{
    Q_OBJECT

public:
    TFormFunctionCall(const Scaling& scaling, workspace::TFormMain& form, Dispatcher& dispatcher,
                      QWidget* parent = nullptr);

    // Sizes at the start, in design pixels, unless the user's last size is saved.
    static constexpr int kDefaultWidth = 600;
    static constexpr int kDefaultHeight = 440;

    // The window the dialog opens centred over.
    void setOwnerWindow(QWidget* owner);

    // Adds the "Steps" button, shown for the functions that have steps: it opens the Steps
    // window on the dialog's inputs (and the dialog closes).
    void attachSteps(workspace::steps::StepsPanel& steps);

public slots:
    // Esc and the close box: the same as Cancel.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showModel();
    void placeOverOwner();
    void buildInputs();
    // Each note's row as tall as its wrapped lines at the grid's present width.
    void fitNotes();

    Scaling m_scaling;
    workspace::TFormMain& m_form;
    Dispatcher& m_dispatcher;
    QTextEdit* m_description = nullptr;
    QScrollArea* m_inputs = nullptr;
    QTableWidget* m_outputs = nullptr;
    QPushButton* m_ok = nullptr;
    QHBoxLayout* m_buttons = nullptr;
    QPushButton* m_steps = nullptr;
    workspace::steps::StepsPanel* m_stepsPanel = nullptr;
    int m_shownOpenings = -1;
    QPointer<QWidget> m_owner;
};

} // namespace shell
