// Reading shot files and shot lists: decoding, line splitting, the velocity column and the values.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// UTF-8 with or without a byte order mark; false (text untouched) when the bytes are not valid UTF-8.
bool DecodeShotFileText(const QByteArray& bytes, QString& text);
// Lines split at CR LF, lone CR and lone LF; a line end at the very end adds no empty line.
QStringList SplitShotFileLines(const QString& text);

struct ShotFileLines {
    bool ok = false;
    QStringList lines;
    QString error; // names the file and the reason when not ok
};
// Reads and decodes a whole shot file.
ShotFileLines ReadShotFileLines(const QString& path);

// The velocity texts of a file's lines. TXT rules: every trimmed line that holds a number. CSV rules: from
// line 4 on, the trimmed second column, columns cut at TAB, else ";", else ",".
QStringList ExtractVelocityTexts(const QStringList& lines, bool csvRules);

// The shot times of a CSV file, one per text of ExtractVelocityTexts(lines, true), from the "Time" column the
// header names; nothing for a shot without a valid time, all nothing for a file without the column.
QList<std::optional<QDateTime>> CsvShotTimes(const QStringList& lines);

// The velocity texts of a file for the CMP tool: CSV rules unless the extension is ".txt" (any case); empty
// when the path is empty, the file is missing or cannot be read.
QStringList ReadShotFileValues(const QString& path);

// The trimmed lines that hold a number, in order.
QStringList NumericTexts(const QStringList& lines);
// The numbers of the lines that hold one, in order (the SYM tool's input).
QList<double> ReadMemoValues(const QStringList& memoLines);

// The most values a series is rebuilt from; the newest are kept.
constexpr qsizetype kMaxSeriesValues = 10000;
// The values a series is rebuilt from: control characters removed, the last number (in front of "nr") of each
// text; texts without one are skipped; only the last 10000 values are kept.
QList<double> SeriesValuesFromTexts(const QStringList& texts);

// "LOAD: n added, total m points", or "LOAD/FILTER: ..." when the filter was applied.
QString LoadStatusText(bool filtered, qsizetype added, qsizetype total);
// The name the LOAD dialog proposes: "Velora.txt" or "Velora.csv".
QString LoadProposedFileName(bool txtMode);
