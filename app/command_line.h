// The program's command line: the window with shot files, another settings file, or a report without a
// display.
#pragma once

#include "files/stats_report.h"

#include <QString>
#include <QStringList>
#include <optional>

class QTextStream;

enum class CommandAction { Window, Help, Version, Stats, Error };

struct CommandLine {
    CommandAction action = CommandAction::Window;
    QStringList files;    // shot files to load into the window, or to report on
    QString settingsPath; // --settings; empty: the usual place
    SpeedUnit unit = SpeedUnit::MetresPerSecond;
    SpeedUnit inputUnit = SpeedUnit::MetresPerSecond;
    bool intervals = false; // --ci: the report adds the confidence intervals
    QString helpText;
    QString error; // for Error: what is wrong, one line
};

// "velora <version>" on the first line, then the licence and the warranty, as GNU programs say them.
QString VersionText();

// Parses the arguments (the program's name first). Qt's own window options (-platform, -style, ...) are left
// for the window and do not count as errors. Needs a QCoreApplication for the help text.
CommandLine ParseCommandLine(const QStringList& arguments);

// Runs help, version, the statistics report or the error message; the process's exit status.
int RunWithoutWindow(const CommandLine& command, QTextStream& out, QTextStream& err);

// The file format that a shot file named on the command line asks for: TXT for ".txt", CSV for ".csv" (any
// case); nothing for other names.
std::optional<bool> TxtModeForFile(const QString& path);
