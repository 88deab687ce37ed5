// shell/: the Qt 6 Widgets window, the one folder that includes Qt: the main window, its
// dialogs and the bindings of their widgets to the workspace's control models, the dispatch
// that runs every handler inside a catch-all, and the Qt implementation of the Platform.
//
// What start-up creates and the message loop runs: the workspace with its machine services,
// the main window bound to it, and the two dialogs made hidden at start-up (the function
// dialog, then the About box), and the Steps window with its model. Members are destroyed in
// reverse: the widgets go first, while the workspace they show is still there.
#pragma once

#include "main/form/main.h"
#include "main/form/steps_panel.h"
#include "shell/about_box.h"
#include "shell/desktop_dialogs.h"
#include "shell/dispatch.h"
#include "shell/error_box.h"
#include "shell/function_call.h"
#include "shell/long_job.h"
#include "shell/main_window.h"
#include "shell/qt_platform.h"
#include "shell/scaling.h"
#include "shell/steps_window.h"

#include <QApplication>

#include <functional>
#include <memory>

namespace shell {

inline constexpr const char* kFileVersion = "1.4.0.14";

// The program's own name and the process-wide settings, set once after QApplication exists.
void setUpApplication(QApplication& app);

class Program
{
public:
    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    workspace::TFormMain& form() { return *m_form; }
    MainWindow& mainWindow() { return *m_mainWindow; }
    TFormFunctionCall& functionCall() { return *m_functionCall; }
    TAboutBox& aboutBox() { return *m_aboutBox; }
    workspace::steps::StepsPanel& stepsPanel() { return *m_stepsPanel; }
    StepsWindow& stepsWindow() { return *m_stepsWindow; }
    ErrorBox& errorBox() { return m_errorBox; }
    DesktopDialogs& desktopDialogs() { return m_dialogs; }
    Dispatcher& dispatcher() { return m_dispatcher; }

private:
    Scaling m_scaling;
    ErrorBox m_errorBox;
    LongJob m_longJob;
    DesktopDialogs m_dialogs;
    QtPlatform m_platform;
    Dispatcher m_dispatcher;
    std::unique_ptr<workspace::TFormMain> m_form;
    std::unique_ptr<workspace::steps::StepsPanel> m_stepsPanel;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<TFormFunctionCall> m_functionCall;
    std::unique_ptr<TAboutBox> m_aboutBox;
    std::unique_ptr<StepsWindow> m_stepsWindow;
};

// Runs body and returns its result; whatever escapes it is shown in errorBox under the
// application's name and gives the exit code 1, so a failed start is not reported as success.
int runGuarded(ErrorBox& errorBox, const std::function<int()>& body);

// The whole program after QApplication: set-up, the forms, the session file opened (unless
// ""), the message loop.
int runProgram(QApplication& app, const QByteArray& sessionFile);

// Reads the command line (shell/command_line.h) before any window exists: answers --help and
// --version or refuses a wrong command line itself, else returns run(session file or "").
int runCommandLine(int argc, char* argv[], const std::function<int(const QByteArray&)>& run);

} // namespace shell
