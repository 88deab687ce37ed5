#include "shell/program.h"

#include "main/escaped_error.h"

#include <QIcon>

namespace shell {
namespace {

QIcon programIcon()
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/tabulon/tabulon-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

void setUpApplication(QApplication& app)
{
    // The name the desktop shows for the program. Only the name is set, not a display name:
    // Qt would append a display name to every window caption.
    QApplication::setApplicationName(QStringLiteral("Tabulon 1.2"));
    QApplication::setApplicationVersion(QStringLiteral("1.4.0.14"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tabulon"));
    QApplication::setWindowIcon(programIcon());
    app.setQuitOnLastWindowClosed(true);
}

Program::Program()
    : m_scaling(Scaling::forScreen(nullptr)), m_platform(m_errorBox, m_longJob, m_dialogs),
      m_dispatcher(m_errorBox), m_form(std::make_unique<workspace::TFormMain>(m_platform)),
      m_mainWindow(std::make_unique<MainWindow>(*m_form, m_dispatcher, m_scaling)),
      m_functionCall(std::make_unique<TFormFunctionCall>(m_scaling, *m_form, m_dispatcher)),
      m_aboutBox(std::make_unique<TAboutBox>(m_scaling))
{
    m_errorBox.setParentWidget(m_mainWindow.get());
    m_longJob.setParentWidget(m_mainWindow.get());
    m_dialogs.setParentWidget(m_mainWindow.get());
}

Program::~Program()
{
    m_dispatcher.shutDown();
}

int runGuarded(ErrorBox& errorBox, const std::function<int()>& body)
{
    try {
        return body();
    } catch (...) {
        errorBox.show(QGuiApplication::applicationDisplayName(),
                      QString::fromUtf8(workspace::describeEscapedError().message));
        return 1;
    }
}

int runProgram(QApplication& app)
{
    ErrorBox startUpErrors;
    return runGuarded(startUpErrors, [&app] {
        setUpApplication(app);
        Program program;
        program.mainWindow().show();
        return QApplication::exec();
    });
}

} // namespace shell
