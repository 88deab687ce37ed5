#include "shell/program.h"

#include "main/form/escaped_error.h"
#include "shell/command_line.h"
#include "shell/view_menu.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QIcon>
#include <QTimer>

#include <cstdio>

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
    QApplication::setApplicationVersion(QString::fromLatin1(kFileVersion));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tabulon.Tabulon"));
    QApplication::setWindowIcon(programIcon());
    app.setQuitOnLastWindowClosed(true);
}

Program::Program()
    : m_scaling(Scaling::forScreen(nullptr)), m_platform(m_errorBox, m_longJob, m_dialogs),
      m_dispatcher(m_errorBox), m_form(std::make_unique<workspace::TFormMain>(m_platform)),
      m_stepsPanel(std::make_unique<workspace::steps::StepsPanel>(*m_form, m_platform)),
      m_mainWindow(std::make_unique<MainWindow>(*m_form, m_dispatcher, m_scaling)),
      m_functionCall(std::make_unique<TFormFunctionCall>(m_scaling, *m_form, m_dispatcher)),
      m_aboutBox(std::make_unique<TAboutBox>(m_scaling)),
      m_stepsWindow(std::make_unique<StepsWindow>(*m_stepsPanel, m_dispatcher, m_scaling))
{
    addStepsCommand(m_mainWindow.get(), [this] {
        // Ctrl+T leaves a cell's edit open: the steps start from what the window shows.
        m_mainWindow->commitPendingInput();
        m_dispatcher.run([this] { m_stepsPanel->openFromEditor(); }, Dispatcher::Cursor::Busy);
    });
    m_functionCall->attachSteps(*m_stepsPanel);
    // The Steps window follows the Exact box: its click (bound first) has switched the mode.
    if (auto* exactBox = m_mainWindow->findChild<QCheckBox*>(QStringLiteral("CBExact")))
        QObject::connect(exactBox, &QCheckBox::clicked, m_stepsWindow.get(), [this] {
            m_dispatcher.run([this] { m_stepsPanel->modeChanged(); }, Dispatcher::Cursor::Busy);
        });
    m_errorBox.setParentWidget(m_mainWindow.get());
    m_longJob.setParentWidget(m_mainWindow.get());
    m_dialogs.setParentWidget(m_mainWindow.get());
    m_functionCall->setOwnerWindow(m_mainWindow.get());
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

int runProgram(QApplication& app, const QByteArray& sessionFile)
{
    ErrorBox startUpErrors;
    return runGuarded(startUpErrors, [&app, &sessionFile] {
        setUpApplication(app);
        Program program;
        program.mainWindow().show();
        // Opened from the running loop, so that a refusal's error box stands over the window.
        if (!sessionFile.isEmpty())
            QTimer::singleShot(0, &program.mainWindow(), [&program, &sessionFile] {
                program.mainWindow().openSessionFile(sessionFile.toStdString());
            });
        return QApplication::exec();
    });
}

int runCommandLine(int argc, char* argv[], const std::function<int(const QByteArray&)>& run)
{
    CommandLine line;
    {
        // --help and --version answer without a display: only a core application is made.
        QCoreApplication probe(argc, argv);
        QCoreApplication::setApplicationVersion(QString::fromLatin1(kFileVersion));
        QList<QByteArray> arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QByteArray(argv[i]);
        line = parseCommandLine(arguments);
    }
    if (line.exitCode) {
        std::fputs(line.output.toLocal8Bit().constData(), *line.exitCode == 0 ? stdout : stderr);
        return *line.exitCode;
    }
    return run(line.sessionFile);
}

} // namespace shell
