// ShotMarker CSV shot logs: per string a header row, a column row and the shots; sighters kept apart.
#include "files/import.h"
#include "files/import_text.h"

namespace {

const QString kReaderName = ImportReaderName(ImportReader::ShotMarker);

constexpr qsizetype kStringHeaderCells = 5; // date, name, frame, target and distance, score

struct Columns {
    qsizetype count = 0;
    qsizetype time = -1, tags = -1, velocity = -1;
    double mpsPerUnit = 0;
    bool valid() const { return velocity >= 0; }
};

// The column row: a leading empty cell, "time", "tags", ..., "v fps" (or "v m/s").
std::optional<Columns> ColumnRow(const QStringList& cells) {
    Columns columns;
    columns.count = cells.size();
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const QString label = cells[i].toLower();
        if (label == u"time")
            columns.time = i;
        else if (label == u"tags")
            columns.tags = i;
        else if (label.startsWith(QStringLiteral("v ")) && MpsPerVelocityUnit(label.mid(2))) {
            columns.velocity = i;
            columns.mpsPerUnit = *MpsPerVelocityUnit(label.mid(2));
        }
    }
    if (columns.time < 0)
        return std::nullopt;
    return columns;
}

bool IsSighter(const QString& tags) {
    return tags.split(u'/').contains(QStringLiteral("sighter"), Qt::CaseInsensitive);
}

class LogReader {
public:
    explicit LogReader(const ImportOptions& options) : options(options) {}

    // False when the line was cut inside a shot row: nothing after it can follow.
    bool line(const QString& text, bool openLast) {
        const CsvCells row = SplitCsvLine(text, u',');
        const QStringList& cells = row.cells;
        if (!cells[0].isEmpty()) {
            stringHeader(cells);
            return true;
        }
        if (auto found = ColumnRow(cells)) {
            columns = *found;
            return true;
        }
        if (result.strings.isEmpty() || !columns.valid() || cells.size() < 2)
            return true;
        if (openLast && (row.unclosedQuote || cells.size() < columns.count)) {
            result.truncated = true;
            return false;
        }
        shot(cells);
        return true;
    }

    ImportResult finish() {
        for (ImportedString& string : result.strings)
            FinishString(string);
        SortOldestFirst(result.strings);
        result.readerName = kReaderName;
        return result;
    }

private:
    void stringHeader(const QStringList& cells) {
        const QDateTime date = ParseMonthNameDateTime(cells[0]);
        if (cells.size() < kStringHeaderCells || !date.isValid())
            return;
        ImportedString string = NamedString(cells[1]);
        string.date = date;
        string.notes = cells[4];
        result.strings.append(string);
        columns = Columns{};
    }

    void shot(const QStringList& cells) {
        ImportedString& string = result.strings.last();
        if (IsSighter(cells.value(columns.tags)) && !options.includeSighters) {
            ++string.sightersSkipped;
            return;
        }
        const QTime time = ParseTimeOfDay(cells.value(columns.time));
        if (string.velocitiesMps.isEmpty() && string.missedSkipped == 0 && time.isValid())
            string.date.setTime(time);
        // A shot the chronograph did not time has no velocity: it counts as missed.
        const double fps = ParsePointNumber(cells.value(columns.velocity)).value_or(0);
        AddShot(string, fps * columns.mpsPerUnit, time);
    }

    const ImportOptions& options;
    ImportResult result;
    Columns columns;
};

} // namespace

ImportResult ReadShotMarker(const QByteArray& bytes, const QString&, const ImportOptions& options) {
    if (auto refused = RefuseOversized(bytes, kReaderName))
        return *refused;
    const ImportLines text = SplitImportLines(DecodeImportText(bytes));
    LogReader reader(options);
    for (qsizetype i = 0; i < text.lines.size(); ++i)
        if (!reader.line(text.lines[i], text.lastLineOpen && i == text.lines.size() - 1))
            break;
    ImportResult result = reader.finish();
    if (result.strings.isEmpty())
        return RefusedImport(kReaderName,
                             QStringLiteral("No ShotMarker string (a date, name, ... header row)."));
    return result;
}
