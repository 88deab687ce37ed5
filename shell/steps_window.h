// The Steps window: shows the steps model (main/form/steps_panel.h) and reports the user's
// choices into it through the dispatcher. A window of its own beside the main window, not
// modal: the procedure and pivot choosers, "with control column", the list of steps, the
// matrix of the selected step (changed rows shaded and marked, a bar before the augmented
// part, the control column with its checks), and Copy, Save..., Put into editor and Close.
// Esc and the close box close it. It opens again where and as large as the user left it, also
// at the next start (shell/window_settings.h).
#pragma once

#include "main/form/steps_panel.h"
#include "shell/dispatch.h"
#include "shell/scaling.h"

#include <QByteArray>
#include <QDialog>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace shell {

class StepsWindow final : public QDialog
{
    Q_OBJECT

public:
    StepsWindow(workspace::steps::StepsPanel& panel, Dispatcher& dispatcher, const Scaling& scaling,
                QWidget* parent = nullptr);
    ~StepsWindow() override;
    StepsWindow(const StepsWindow&) = delete;
    StepsWindow& operator=(const StepsWindow&) = delete;

public slots:
    // Esc and the close box: the model closes, and so the window.
    void reject() override;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void showModel();
    void showSteps();
    void showMatrix();
    void takeBackActivation();

    workspace::steps::StepsPanel& m_panel;
    Dispatcher& m_dispatcher;
    Scaling m_scaling;
    QComboBox* m_procedure = nullptr;
    QComboBox* m_rule = nullptr;
    QCheckBox* m_control = nullptr;
    QLabel* m_heading = nullptr;
    QStackedWidget* m_pages = nullptr;
    QLabel* m_message = nullptr;
    QListWidget* m_steps = nullptr;
    QTableWidget* m_matrix = nullptr;
    QLabel* m_result = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_put = nullptr;
    // The computation whose steps the list shows: a redraw of the same steps keeps the list.
    std::uint64_t m_shownRevision = ~std::uint64_t{0};
    // Where and how large the window was when it last closed (saveGeometry), so that opening
    // it again puts it there: a dialog shown without a place of its own is centred anew.
    QByteArray m_place;
};

} // namespace shell
