// Shot files in LOAD, CMP and the statistics report: the strings offered for a choice, the chosen strings'
// velocities in the display unit, the weight the file states, and the status line.
#pragma once

#include "core/units.h"
#include "files/import.h"
#include "files/shot_load.h"
#include "files/stats_report.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A device file's strings after the reader, a refusal when the file is read but holds no shots (its reader's
// reason, or VELORA's rules' for a text that is not a shot file), or nothing when VELORA's own rules read the
// file or it cannot be read at all (the usual LOAD path names that fault).
std::optional<ImportResult> ReadDeviceFile(const QString& path);
// The same for a file LoadShotFile has read.
std::optional<ImportResult> DeviceFileResult(const LoadedShotFile& file);

// `velora --stats`: every string of a shot file of any kind under its label (a refused file fails with the
// reason LOAD shows), velocities in m/s; a VELORA file is one unnamed string in its own unit, else `txtUnit`.
ShotStringsRead ReadAnyShotStrings(const QString& path, SpeedUnit txtUnit);

// How the string is called in the file: its name, else its date, else its place in the file (from 1).
QString ImportedStringLabel(const ImportedString& string, qsizetype index);
// The labels of all strings, in order; strings that share a name are told apart by their date and time, or
// else by their place ("308 Win (2024-09-21 16:40)").
QStringList ImportedStringLabels(const ImportResult& result);

// One line of the "which string" question: VELORA's figures in the display unit, and beside them what the
// file states about the string (empty where it states nothing).
struct StringChoiceRow {
    QString name;
    QString date; // "yyyy-MM-dd HH:mm", empty when the file gives none
    qsizetype count = 0;
    QString mean; // two decimals, empty for a string without shots
    QString sd;   // the sample deviation, empty below two shots
    QString es;   // empty for a string without shots
    QString statedMean;
    QString statedSd;
    QString statedEs;
    bool statedSdPopulation = false; // the file's SD divides by n
    QString weight;                  // the projectile weight the file states, in the display weight unit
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
// A VELORA file's velocity texts in the display unit: as written, unless a CSV names another unit, whose
// numbers are then converted.
QStringList LoadedDisplayTexts(const LoadedShotFile& file, const UnitState& units);
// The local wall-clock time of every velocity, in the same order: the string's date with each shot's time of
// day (a time earlier than the one before it is on the next day); invalid for the shots of a string that
// lacks its date or its times.
QList<QDateTime> ShotDateTimes(const ImportResult& result);

// The question whether to take the projectile weight the file states into the weight box.
struct WeightOffer {
    QString caption;    // "LOAD: projectile weight"
    QString text;       // what the file states, what the box holds
    QString weightText; // the stated weight in the display weight unit, as the weight box would hold it
};
// The offer when every chosen string that states a weight states the same one and it differs from the
// weight box (`boxGrams`, shown as `boxText`) by more than a twentieth of a grain; else nothing.
std::optional<WeightOffer> StatedWeightOffer(const ImportResult& chosen, const UnitState& units,
                                             double boxGrams, const QString& boxText);

// ImportStatusText, "LOAD/FILTER: ..." when LOAD's shot filter chose among the shots.
QString ImportLoadStatusText(const ImportResult& result, bool filtered, qsizetype added);

// What LOAD or CMP takes from a file after the reader and the question.
struct DeviceStrings {
    bool deviceFile = false; // false: VELORA's own rules read the file
    std::optional<ImportResult>
        chosen; // empty when the reader refused the file or the question was cancelled
};
