// The program's command line: "tabulon [FILE]" opens a session at start-up; --help and
// --version answer on the terminal and end the program, as command-line programs do.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace shell {

struct CommandLine
{
    // Set when the program ends at once with this code, after writing output (to the standard
    // output for code 0, to the standard error otherwise).
    std::optional<int> exitCode;
    QString output;
    // The file's name as the system has it (bytes, which need not be UTF-8); "" for none.
    QByteArray sessionFile;
};

// arguments as the program received them (argv), the program's name first.
CommandLine parseCommandLine(const QList<QByteArray>& arguments);

} // namespace shell
