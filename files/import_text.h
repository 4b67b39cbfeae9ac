// Building blocks the device file readers share: decoding, lines and cells, numbers, units, dates and shots.
#pragma once

#include "core/units.h"
#include "files/import.h"

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

// The signature of an OLE compound file, the container of Excel 97-2003 workbooks.
bool IsOleCompoundFile(const QByteArray& bytes);

// UTF-8 when the bytes are valid UTF-8, else Latin-1; NULs and every U+FEFF removed wherever they stand.
QString DecodeImportText(const QByteArray& bytes);

struct ImportLines {
    QStringList lines;
    bool lastLineOpen = false; // the text does not end with a line end: its last line may have been cut
};
// Lines at CR LF, CR and LF.
ImportLines SplitImportLines(const QString& text);

struct CsvCells {
    QStringList cells; // blanks around each cell removed, quotes resolved
    bool unclosedQuote = false;
};
// One CSV line at `separator`; quoted cells may hold the separator and doubled quotes.
CsvCells SplitCsvLine(const QString& line, QChar separator);
// The cells only, for lines whose quoting does not matter.
QStringList CsvCellsOf(const QString& line, QChar separator);

// The free text after a line's first cell ("Notes,Federal 55gr, cold" -> "Federal 55gr, cold"): a name may
// hold the separator itself; trailing separators and blanks go, a single quoted cell is unquoted.
QString TextAfterFirstCell(const QString& line, QChar separator);

// A number with a decimal point only ("2631", "-1.5", "761.86"); no thousands groups, nothing around it.
std::optional<double> ParsePointNumber(const QString& text);
// A number as device apps localise it: decimal commas ("488,3"), thousands groups ("1,069.8", "1.069,8") and
// plain points, `commaIsDecimal` deciding a lone comma ("1,070").
std::optional<double> ParseDeviceNumber(const QString& text, bool commaIsDecimal);
// Whether the lone commas of a file's velocities are decimal commas: a point anywhere says no; a comma with
// other than three digits after it says yes ("488,3"); three digits alone are a thousands group ("1,070").
bool CommaIsDecimal(const QStringList& velocityTexts);
// A whole non-negative number ("0004", "12").
std::optional<int> ParseCount(const QString& text);

// m/s per unit of a velocity unit text ("fps", "ft/s", "FPS", "m/s", "MPS"); nothing for other units.
std::optional<double> MpsPerVelocityUnit(const QString& unit);

// "10:29:32", "10:29", "18.19.39", "1:57:11 PM", "10:29.32 am" (any blank before the AM/PM marker, U+202F
// included).
QTime ParseTimeOfDay(const QString& text);
// Dates with a month name in one of several languages: "Sep 12 2026", "April 6, 2024 at 1:36 PM",
// "JULI 02, 2024 17:08", "8. Februar 2025 um 10:08"; the time of day when the text has one.
QDateTime ParseMonthNameDateTime(const QString& text);

// Numeric dates with an optional time: "5/2/2021 10:41:03" (M/D/Y), "05-14-2023" (M-D-Y), "2023-11-19 18:07"
// (Y-M-D), "02.07.2024 17:08" (D.M.Y), "5/2/2021 1:05 PM".
QDateTime ParseNumericDateTime(const QString& text);

// An empty string with its name.
ImportedString NamedString(const QString& name);

// Adds one measured velocity: 0 counts as a missed shot, values that no projectile reaches are left out.
void AddShot(ImportedString& string, double mps, const QTime& time = {});
// Times are kept only when every kept shot has one.
void FinishString(ImportedString& string);

// A result that refuses the bytes: the reader's name and the reason.
ImportResult RefusedImport(const QString& readerName, const QString& reason);
// The refusal for files above kMaxImportBytes, or nothing.
std::optional<ImportResult> RefuseOversized(const QByteArray& bytes, const QString& readerName);
// "Shot list", the file name without folder and extension, for strings the file does not name.
QString FileTitle(const QString& fileName);
