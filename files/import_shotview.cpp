// Garmin ShotView CSV exports (Android, iOS, newer app; any language) and the string layout they share with
// XLSX.
#include "files/import_shotview.h"

#include "files/import_text.h"
#include "files/text_trim.h"

#include <QRegularExpression>

namespace {

const QString kCsvReaderName = ImportReaderName(ImportReader::ShotViewCsv);

constexpr qsizetype kSpeedColumn = 1;
constexpr qsizetype kTimeColumn = 5;

// The unit between the brackets of a label; the weight label may lack its closing bracket.
QString BracketUnit(const QString& label) {
    const qsizetype open = label.lastIndexOf(u'(');
    if (open < 0)
        return {};
    const qsizetype close = label.indexOf(u')', open);
    return TrimText(label.mid(open + 1, close < 0 ? -1 : close - open - 1)).toUpper();
}

// A velocity written "1,069" is a thousands group; one written "488,3" has a decimal comma. A point anywhere
// settles it for the whole file.
bool CommaIsDecimal(const QList<QStringList>& rows, qsizetype firstShotRow) {
    bool decimalComma = false;
    for (qsizetype i = firstShotRow; i < rows.size() && ParseCount(rows[i].value(0)); ++i) {
        const QString speed = rows[i].value(kSpeedColumn);
        if (speed.contains(u'.'))
            return false;
        const qsizetype comma = speed.lastIndexOf(u',');
        if (comma >= 0 && speed.size() - comma - 1 != 3)
            decimalComma = true;
    }
    return decimalComma;
}

std::optional<double> WeightInGrains(const QString& label, const QString& value, bool commaIsDecimal) {
    static const QStringList gramUnits{"G",      "GRAM",    "GRAMS",  "GRAMM",
                                       "GRAMME", "GRAMMES", "GRAMOS", "GRAMMI"};
    const QString unit = BracketUnit(label);
    const auto number = ParseShotViewNumber(value, commaIsDecimal);
    if (unit.isEmpty() || !number || *number <= 0)
        return std::nullopt;
    if (gramUnits.contains(unit))
        return *number * kGrainsPerGram;
    if (unit.startsWith(QStringLiteral("GR")))
        return *number;
    return std::nullopt;
}

struct SummaryLine {
    QString label, value;
};

// The labelled lines after the shots: average, deviation, spread, weight, session note, date (translated).
void ReadSummary(const QList<SummaryLine>& lines, bool commaIsDecimal, ImportedString& string) {
    qsizetype weightLine = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (weightLine < 0) {
            string.weightGrains = WeightInGrains(lines[i].label, lines[i].value, commaIsDecimal);
            if (string.weightGrains)
                weightLine = i;
        }
        const QDateTime date = ParseMonthNameDateTime(lines[i].value);
        if (!date.isValid())
            continue;
        string.date = date;
        // The session note stands right above the date.
        if (i > 0 && i - 1 != weightLine)
            string.notes = lines[i - 1].value;
        return;
    }
}

QString CsvTitle(const QString& line) {
    const QString trimmed = TrimText(line);
    if (trimmed.startsWith(u'"'))
        return SplitCsvLine(trimmed, u',').cells.value(0);
    QString title = trimmed;
    while (title.endsWith(u',') || (!title.isEmpty() && title.back().unicode() <= 0x20))
        title.chop(1);
    return title;
}

} // namespace

std::optional<double> ParseShotViewNumber(const QString& text, bool commaIsDecimal) {
    QString number = TrimText(text);
    const qsizetype comma = number.lastIndexOf(u',');
    const qsizetype point = number.lastIndexOf(u'.');
    if (comma >= 0 && point >= 0) {
        const QChar group = comma < point ? u',' : u'.';
        number.remove(group);
        number.replace(u',', u'.');
    } else if (comma >= 0) {
        if (commaIsDecimal && number.count(u',') == 1)
            number.replace(u',', u'.');
        else
            number.remove(u',');
    }
    return ParsePointNumber(number);
}

ShotViewString ReadShotViewRows(const QList<QStringList>& rows, const QString& title) {
    ShotViewString result;
    const QStringList header = rows.value(0);
    const auto mpsPerUnit = MpsPerVelocityUnit(BracketUnit(header.value(kSpeedColumn)));
    if (header.value(0) != u"#" || !mpsPerUnit) {
        result.error = QStringLiteral("No ShotView header (\"#\" and a speed column in FPS or MPS) under the "
                                      "title line.");
        return result;
    }
    ImportedString& string = result.string;
    string.name = title;
    const bool commaIsDecimal = CommaIsDecimal(rows, 1);
    qsizetype row = 1;
    for (; row < rows.size() && ParseCount(rows[row].value(0)); ++row) {
        if (const auto speed = ParseShotViewNumber(rows[row].value(kSpeedColumn), commaIsDecimal))
            AddShot(string, *speed * *mpsPerUnit, ParseTimeOfDay(rows[row].value(kTimeColumn)));
    }
    result.complete = row < rows.size();
    QList<SummaryLine> summary;
    for (; row < rows.size(); ++row) {
        const QString label = rows[row].value(0);
        if (!label.isEmpty() && label != u"-")
            summary.append({label, rows[row].value(1)});
    }
    ReadSummary(summary, commaIsDecimal, string);
    FinishString(string);
    return result;
}

ImportResult ReadShotViewCsv(const QByteArray& bytes, const QString& fileName, const ImportOptions&) {
    if (auto refused = RefuseOversized(bytes, kCsvReaderName))
        return *refused;
    const ImportLines text = SplitImportLines(DecodeImportText(bytes));
    if (text.lines.size() < 2)
        return RefusedImport(kCsvReaderName,
                             QStringLiteral("A ShotView CSV starts with a title and a header line."));
    ImportResult result;
    result.readerName = kCsvReaderName;
    const qsizetype headerCells = CsvCellsOf(text.lines[1], u',').size();
    QList<QStringList> rows;
    for (qsizetype i = 1; i < text.lines.size(); ++i) {
        const CsvCells cells = SplitCsvLine(text.lines[i], u',');
        const bool openLine = text.lastLineOpen && i == text.lines.size() - 1;
        if (openLine && (cells.unclosedQuote || cells.cells.size() < headerCells) &&
            ParseCount(cells.cells[0])) {
            result.truncated = true;
            break;
        }
        rows.append(cells.cells);
    }
    const QString title = CsvTitle(text.lines[0]);
    ShotViewString string = ReadShotViewRows(rows, title.isEmpty() ? FileTitle(fileName) : title);
    if (!string.error.isEmpty())
        return RefusedImport(kCsvReaderName, string.error);
    result.truncated = result.truncated || !string.complete;
    result.strings.append(string.string);
    return result;
}
