// Device files in LOAD, CMP and the statistics report: reading one from disk, the strings offered for a
// choice, the chosen strings' velocities in the display unit and the status line.
#pragma once

#include "core/units.h"
#include "files/import.h"
#include "files/stats_report.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A device file's strings after the reader (an error when the reader refuses it), or nothing when VELORA's
// own rules read the file: its own TXT/CSV, any other data no reader claims, and a path that is not a
// readable regular file of at most kMaxImportBytes (the usual LOAD path names that fault).
std::optional<ImportResult> ReadDeviceFile(const QString& path);

// `velora --stats`: a device file's strings under their names (a refused file fails with the reader's
// reason), or a VELORA file read as ReadVeloraShotStrings reads it.
ShotStringsRead ReadAnyShotStrings(const QString& path, SpeedUnit txtUnit);

// How the string is called in the file: its name, else its date, else its place in the file (from 1).
QString ImportedStringLabel(const ImportedString& string, qsizetype index);

// One line of the "which string" question; the mean is in the display unit.
struct StringChoiceRow {
    QString name;
    QString date; // "yyyy-MM-dd HH:mm", empty when the file gives none
    qsizetype count = 0;
    QString mean; // two decimals, empty for a string without shots
};
QList<StringChoiceRow> StringChoiceRows(const ImportResult& result, const UnitState& units);

// The answer that takes every string, in file order.
constexpr int kAllStrings = -1;
// The result with only the chosen string (an index into result.strings) or all of them.
ImportResult ChosenStrings(const ImportResult& result, int choice);

// Every velocity of the strings, in order, in the display unit.
QList<double> DisplayVelocities(const ImportResult& result, const UnitState& units);
// The same as shot texts for the series rebuild (full precision, "." separator).
QStringList DisplayVelocityTexts(const ImportResult& result, const UnitState& units);
// The local wall-clock time of every velocity, in the same order: the string's date with each shot's time of
// day (a time earlier than the one before it is on the next day); invalid for the shots of a string that
// lacks its date or its times.
QList<QDateTime> ShotDateTimes(const ImportResult& result);

// ImportStatusText, "LOAD/FILTER: ..." when LOAD's shot filter chose among the shots.
QString ImportLoadStatusText(const ImportResult& result, bool filtered, qsizetype added);

// What LOAD or CMP takes from a file after the reader and the question.
struct DeviceStrings {
    bool deviceFile = false; // false: VELORA's own rules read the file
    std::optional<ImportResult>
        chosen; // empty when the reader refused the file or the question was cancelled
};
