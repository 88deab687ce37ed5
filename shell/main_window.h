// The main window TFormMain: builds its widgets, lays them out as designed (scaled to the
// screen) and binds each one to its control model in the workspace. The window holds no logic
// of its own: every event goes through the dispatcher into the workspace's handlers.
#pragma once

#include "main/form/main.h"
#include "shell/dispatch.h"
#include "shell/scaling.h"

#include <QMainWindow>

class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QGroupBox;
class QMimeData;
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

    // Opens a session file as a dropped one is opened: after the unsaved-changes question.
    void openSession(const QString& path);
    // The same for a path as the system names it (bytes, relative to the working folder).
    void openSessionFile(const std::string& path);

    // "Tabulon 1.4" while no session file is open, else "NAME - Tabulon 1.4" with Qt's
    // modified marker while there are unsaved changes. The timer keeps it up to date.
    void updateCaption();

    // Takes what the user is typing where a menu or a shortcut leaves it open, so that the
    // command reads what the window shows: the text of a cell or of a stored name being
    // edited, and a size spinner's typed number.
    void commitPendingInput();

    // The path of the one session file that data carries, or "" when it carries anything else.
    static QString droppedSession(const QMimeData* data);

protected:
    // The close box and Exit both end here: after the unsaved-changes question, which may keep
    // the window open, the workspace releases what it holds.
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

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
    // The session path last put into the recent sessions.
    std::string m_recentRecorded;
};

} // namespace shell
