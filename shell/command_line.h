// The program's command line: "tabulon [FILE]" opens a session at start-up; --help and
// --version answer on the terminal and end the program, as command-line programs do.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace shell {

struct CommandLine
{
    // Set when the program ends at once with this code, after writing output (to the standard
    // output for code 0, to the standard error otherwise).
    std::optional<int> exitCode;
    QString output;
    QString sessionFile; // "" for none
};

// arguments as QCoreApplication::arguments() gives them, the program's name first.
CommandLine parseCommandLine(const QStringList& arguments);

} // namespace shell
