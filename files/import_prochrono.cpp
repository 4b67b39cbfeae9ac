// Competition Electronics ProChrono exports: the rows layout ("Shot List") and the columns layout ("Shot
// 1,...").
#include "files/import.h"
#include "files/import_text.h"

namespace {

const QString kReaderName = ImportReaderName(ImportReader::ProChrono);

constexpr qsizetype kRowCells = 9; // name, index, velocity, ..., date-time

QStringList TrailingEmptiesRemoved(QStringList cells) {
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    return cells;
}

ImportResult ReadRowsLayout(const ImportLines& text, qsizetype firstRow) {
    ImportResult result;
    result.readerName = kReaderName;
    std::optional<int> previousIndex;
    for (qsizetype i = firstRow; i < text.lines.size(); ++i) {
        const QStringList cells = CsvCellsOf(text.lines[i], u',');
        const auto index = ParseCount(cells.value(1));
        const auto fps = ParsePointNumber(cells.value(2));
        // Rows without an index and a velocity are passed over and don't end the current string.
        if (!index || !fps)
            continue;
        // A last line with no line end and fewer than nine cells was cut while being written, so
        // its shot is dropped and the result marked.
        if (text.lastLineOpen && i == text.lines.size() - 1 && cells.size() < kRowCells) {
            result.truncated = true;
            break;
        }
        const QString name = cells.value(0);
        // A new name starts a string, and so does an index that doesn't rise: 1, 2, 3, 1 under one
        // name gives two strings.
        if (result.strings.isEmpty() || result.strings.last().name != name ||
            *index <= previousIndex.value_or(0))
            result.strings.append(NamedString(name));
        previousIndex = index;
        ImportedString& string = result.strings.last();
        const QDateTime when = ParseNumericDateTime(cells.value(kRowCells - 1));
        // The first readable date becomes the string's date. Later rows supply only their own
        // shot's time.
        if (!string.date.isValid())
            string.date = when;
        AddShot(string, *fps * kMetresPerFoot, when.time());
    }
    return result;
}

// A line of velocities; nothing when any of its cells is not a number.
std::optional<QList<double>> VelocityRow(const QStringList& cells) {
    QList<double> fps;
    for (const QString& cell : cells) {
        const auto value = ParsePointNumber(cell);
        // One cell that isn't a number rejects the whole line, so labelled lines don't add stray
        // shots.
        if (!value)
            return std::nullopt;
        fps.append(*value);
    }
    return fps;
}

ImportResult ReadColumnsLayout(const ImportLines& text, qsizetype firstRow) {
    ImportResult result;
    result.readerName = kReaderName;
    // Set once a line of velocities is stored and cleared by the date line that follows it. While
    // it is set there is a last string for the date to go to.
    bool awaitingDate = false;
    for (qsizetype i = firstRow; i < text.lines.size(); ++i) {
        QStringList cells = TrailingEmptiesRemoved(CsvCellsOf(text.lines[i], u','));
        if (cells.isEmpty())
            continue;
        // Only a line with a single cell can be a date. If it doesn't parse as one, it is tried as
        // a string of one shot.
        const QDateTime when = cells.size() == 1 ? ParseNumericDateTime(cells[0]) : QDateTime();
        if (when.isValid() && awaitingDate) {
            result.strings.last().date = when;
            awaitingDate = false;
            continue;
        }
        // A date has already been taken above, so this touches only a possible velocity line:
        // "2710,2705,27" without a line end keeps 2710 and 2705.
        if (text.lastLineOpen && i == text.lines.size() - 1) {
            cells.removeLast(); // the last velocity may have been cut
            result.truncated = true;
        }
        const auto row = VelocityRow(cells);
        if (!row || row->isEmpty())
            continue;
        ImportedString string = NamedString(QStringLiteral("String %1").arg(result.strings.size() + 1));
        for (double fps : *row)
            AddShot(string, fps * kMetresPerFoot);
        result.strings.append(string);
        awaitingDate = true;
    }
    // Velocities still waiting for their date at the end mean the file stopped early.
    result.truncated = result.truncated || awaitingDate;
    return result;
}

} // namespace

ImportResult ReadProChrono(const QByteArray& bytes, const QString&, const ImportOptions&) {
    if (auto refused = RefuseOversized(bytes, kReaderName))
        return *refused;
    const ImportLines text = SplitImportLines(DecodeImportText(bytes));
    qsizetype header = 0;
    // Blank lines before the header are skipped. If nothing else follows, value() below yields an
    // empty text and the file is refused.
    while (header < text.lines.size() && text.lines[header].trimmed().isEmpty())
        ++header;
    const QString first = CsvCellsOf(text.lines.value(header), u',').value(0);
    ImportResult result;
    if (first.compare(QStringLiteral("Shot List"), Qt::CaseInsensitive) == 0)
        result = ReadRowsLayout(text, header + 1);
    else if (first.compare(QStringLiteral("Shot 1"), Qt::CaseInsensitive) == 0)
        result = ReadColumnsLayout(text, header + 1);
    else
        return RefusedImport(kReaderName,
                             QStringLiteral("No ProChrono header (\"Shot List\" or \"Shot 1,...\")."));
    // Both layouts only gather shots, so each string is finished here once, after its last shot is
    // in.
    for (ImportedString& string : result.strings)
        FinishString(string);
    return result;
}
