#include "shell/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace shell {

CommandLine parseCommandLine(const QList<QByteArray>& arguments)
{
    QStringList decoded;
    for (const QByteArray& argument : arguments)
        decoded << QString::fromLocal8Bit(argument);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Tabulon, a matrix calculator: type matrices, store them under names and "
                       "compute with them as on a pocket calculator."));
    const QCommandLineOption help = parser.addHelpOption();
    // Not addVersionOption: it would print the task bar title, not the program's name.
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays version information."));
    parser.addOption(version);
    // Qt's own options, which QApplication takes out later: accepted here and not listed.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const char* name :
         {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
          "qwindowicon", "qwindowtitle", "display", "geometry", "style", "stylesheet", "session"}) {
        QCommandLineOption qtOption(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qtOption);
    }
    for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption qtOption(QString::fromLatin1(name));
        qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qtOption);
    }
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("A Tabulon session (.tabulon) to open."),
                                 QStringLiteral("[file]"));

    CommandLine line;
    if (!parser.parse(decoded)) {
        line.exitCode = 1;
        line.output = parser.errorText() + QStringLiteral("\n") + parser.helpText();
        return line;
    }
    if (parser.isSet(help)) {
        line.exitCode = 0;
        line.output = parser.helpText();
        return line;
    }
    if (parser.isSet(version)) {
        line.exitCode = 0;
        line.output = QStringLiteral("Tabulon %1\n").arg(QCoreApplication::applicationVersion());
        return line;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        line.exitCode = 1;
        line.output =
            QStringLiteral("Only one session can be opened at a time.\n") + parser.helpText();
        return line;
    }
    // The file's own bytes: decoding turned those that are not UTF-8 into U+FFFD. The file
    // is the argument that decodes to it, the last one where options' values decode the same.
    if (!files.isEmpty()) {
        for (qsizetype i = decoded.size() - 1; i > 0; --i) {
            if (decoded[i] == files.constFirst()) {
                line.sessionFile = arguments[i];
                break;
            }
        }
    }
    return line;
}

} // namespace shell
