/*
 * Creates the QApplication only inside the callback, so runCommandLine starts without one.
 */
#include "shell/program.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    return shell::runCommandLine(argc, argv, [&argc, argv](const QByteArray& sessionFile) {
        QApplication app(argc, argv);
        return shell::runProgram(app, sessionFile);
    });
}
