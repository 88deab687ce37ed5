// The main window TFormMain: builds its widgets, lays them out as designed (scaled to the
// screen) and binds each one to its control model in the workspace. The window holds no logic
// of its own: every event goes through the dispatcher into the workspace's handlers.
#pragma once

#include "main/main.h"
#include "shell/dispatch.h"
#include "shell/scaling.h"

#include <QMainWindow>

class QCloseEvent;
class QGroupBox;
class QTimer;

namespace shell {

class HelpWindow;

class MainWindow final : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow(workspace::TFormMain& form, Dispatcher& dispatcher, const Scaling& scaling,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // Help, About: a fresh About box, modal, deleted when it closes.
    void showAboutBox();
    // Help, Contents and F1: the help window, made at the first call and raised after that.
    void showHelp();

protected:
    // The close box and Exit both end here; the workspace then releases what it holds.
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildMatrixList(QWidget* parent);
    QWidget* buildEditor(QWidget* parent);
    QWidget* buildEditorTop(QWidget* parent);
    QWidget* buildEditorBottom(QWidget* parent);
    QWidget* buildOperations(QWidget* parent);
    void placeOnScreen();

    workspace::TFormMain& m_form;
    Dispatcher& m_dispatcher;
    Scaling m_scaling;
    QTimer* m_timer = nullptr;
    HelpWindow* m_help = nullptr;
    bool m_formDestroyed = false;
};

} // namespace shell
