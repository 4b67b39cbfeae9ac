// MagnetoSpeed V3 LOG.CSV (many series, a unit on every row) and the XFR app's export.
#include "files/import.h"
#include "files/import_text.h"

namespace {

const QString kReaderName = ImportReaderName(ImportReader::MagnetoSpeed);

// "Series, 7, Shots:,3" (V3) or "Series,<date>,Shots:,3" (XFR).
ImportedString StartString(const QStringList& cells) {
    ImportedString string;
    const QString series = cells.value(1);
    // A plain count is the V3 form. Otherwise the cell is tried as a date, and its raw text still
    // names the string if it doesn't parse.
    if (const auto number = ParseCount(series)) {
        string.name = QStringLiteral("Series %1").arg(*number);
        return string;
    }
    string.date = ParseNumericDateTime(series);
    string.name = QStringLiteral("Series %1").arg(series);
    return string;
}

// "7, 1, 2721, ft/s" or "1, 2721, ft/s": the speed stands before the unit; false for any other line.
bool TakeRow(QStringList cells, ImportedString& string) {
    // The cells are counted from the end, so trailing empty ones would hide the unit. Counting
    // that way also lets rows with and without a leading series number share this code.
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    if (cells.size() < 3)
        return false;
    const auto mpsPerUnit = MpsPerVelocityUnit(cells.last());
    const auto speed = ParsePointNumber(cells.value(cells.size() - 2));
    if (!mpsPerUnit || !speed || !ParseCount(cells.value(cells.size() - 3)))
        return false;
    AddShot(string, *speed * *mpsPerUnit);
    return true;
}

// Collects one string at a time: line() takes the lines in file order, and finish() comes once
// after the last.
class LogReader {
public:
    void line(const QString& text) {
        const QStringList cells = CsvCellsOf(text, u',');
        const QString key = cells.value(0).toLower();
        // A "Series, Shot" row names columns and must not start a string.
        if (key == u"series" && cells.value(1).toLower() != u"shot") {
            close();
            string = StartString(cells);
            open = true;
        } else if (key == u"notes" && open && !TextAfterFirstCell(text, u',').isEmpty()) {
            string.name = TextAfterFirstCell(text, u',');
        } else if (key.startsWith(QStringLiteral("----"))) {
            close();
        } else {
            // Shots with no series line before them, or after a dashed line, still get a string.
            if (!open)
                string = NamedString(QStringLiteral("Series"));
            // TakeRow must stand first: with open on the left, the short circuit would skip every
            // shot of an open string. A line that isn't a shot leaves an open string open.
            open = TakeRow(cells, string) || open;
        }
    }

    ImportResult finish() {
        // Read before close() clears the flag. A string still open at the end of the file lacks
        // its dashed line, so the result counts as cut off.
        result.truncated = result.truncated || open;
        close();
        result.readerName = kReaderName;
        return result;
    }

private:
    void close() {
        if (!open)
            return;
        FinishString(string);
        result.strings.append(string);
        open = false;
    }

    ImportResult result;
    ImportedString string;
    bool open = false;
};

} // namespace

ImportResult ReadMagnetoSpeed(const QByteArray& bytes, const QString&, const ImportOptions&) {
    if (auto refused = RefuseOversized(bytes, kReaderName))
        return *refused;
    const ImportLines text = SplitImportLines(DecodeImportText(bytes));
    LogReader reader;
    for (const QString& line : text.lines)
        reader.line(line);
    ImportResult result = reader.finish();
    if (result.strings.isEmpty())
        return RefusedImport(kReaderName,
                             QStringLiteral("No MagnetoSpeed series (a line starting \"Series,\")."));
    return result;
}
