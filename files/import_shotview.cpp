// Garmin ShotView CSV exports (Android, iOS, newer app; any language) and the string layout they share with
// the workbook exports.
#include "files/import_shotview.h"

#include "files/import_text.h"
#include "files/text_trim.h"

#include <algorithm>

namespace {

const QString kCsvReaderName = ImportReaderName(ImportReader::ShotViewCsv);

constexpr qsizetype kTimeColumn = 5;

// The unit between the brackets of a label; the weight label may lack its closing bracket.
QString BracketUnit(const QString& label) {
    const qsizetype open = label.lastIndexOf(u'(');
    if (open < 0)
        return {};
    const qsizetype close = label.indexOf(u')', open);
    return TrimText(label.mid(open + 1, close < 0 ? -1 : close - open - 1)).toUpper();
}

// The speed column is the first one whose label names a velocity unit ("SPEED (FPS)", "TEMPO (MPS)"); the
// deviation from the average that follows it carries a delta sign. -1 when there is none.
qsizetype SpeedColumn(const QStringList& header) {
    for (qsizetype i = 1; i < header.size(); ++i) {
        if (!header[i].contains(QChar(0x0394)) && MpsPerVelocityUnit(BracketUnit(header[i])))
            return i;
    }
    return -1;
}

bool IsBlankRow(const QStringList& cells) {
    return std::all_of(cells.begin(), cells.end(), [](const QString& cell) { return cell.isEmpty(); });
}

QList<QStringList> WithoutBlankRows(const QList<QStringList>& rows) {
    QList<QStringList> kept;
    for (const QStringList& row : rows)
        if (!IsBlankRow(row))
            kept.append(row);
    return kept;
}

std::optional<double> WeightInGrains(const QString& label, const QString& value, bool commaIsDecimal) {
    static const QStringList gramUnits{"G",      "GRAM",    "GRAMS",  "GRAMM",
                                       "GRAMME", "GRAMMES", "GRAMOS", "GRAMMI"};
    const QString unit = BracketUnit(label);
    const auto number = ParseDeviceNumber(value, commaIsDecimal);
    if (unit.isEmpty() || !number || *number <= 0)
        return std::nullopt;
    if (gramUnits.contains(unit))
        return *number * kGrainsPerGram;
    if (unit.startsWith(QStringLiteral("GR")))
        return *number;
    return std::nullopt;
}

enum class Figure { Mean, Sd, Spread };

// The summary labels of the statistics in the languages seen so far; a label not listed is simply not shown
// as a stated figure.
std::optional<Figure> FigureOf(const QString& label) {
    static const QList<std::pair<QString, Figure>> labels{
        {QStringLiteral("AVERAGE SPEED"), Figure::Mean},
        {QStringLiteral("AVG SPEED"), Figure::Mean},
        {QStringLiteral("DURCHSCHNITTSGESCHWINDIGKEIT"), Figure::Mean},
        {QStringLiteral("STD DEV"), Figure::Sd},
        {QStringLiteral("STANDARD DEVIATION"), Figure::Sd},
        {QStringLiteral("STANDARDABWEICHUNG"), Figure::Sd},
        {QStringLiteral("SPREAD"), Figure::Spread},
        {QStringLiteral("EXTREME SPREAD"), Figure::Spread},
        {QStringLiteral("STREUUNG"), Figure::Spread},
    };
    const QString key = TrimText(label.section(u'(', 0, 0)).toUpper();
    for (const auto& [text, figure] : labels)
        if (key == text)
            return figure;
    return std::nullopt;
}

struct SummaryLine {
    QString label, value;
};

struct Summary {
    double mpsPerUnit = 1;
    bool commaIsDecimal = false;
};

// True when the line states a figure; it is kept in the string.
bool TakeFigure(const SummaryLine& line, const Summary& summary, StatedStatistics& stated) {
    const std::optional<Figure> figure = FigureOf(line.label);
    if (!figure)
        return false;
    const std::optional<double> value = ParseDeviceNumber(line.value, summary.commaIsDecimal);
    if (!value)
        return true;
    const double mps = *value * summary.mpsPerUnit;
    switch (*figure) {
    case Figure::Mean:
        stated.meanMps = mps;
        break;
    case Figure::Sd:
        stated.sdMps = mps;
        break;
    case Figure::Spread:
        stated.esMps = mps;
        break;
    }
    return true;
}

// The labelled lines after the shots: average, deviation, spread, weight, session note, date (translated).
void ReadSummary(const QList<SummaryLine>& lines, const Summary& summary, ImportedString& string) {
    // The app's deviation divides by the count of shots.
    string.stated.populationSd = true;
    qsizetype figureOrWeight = -1; // the last line taken for a figure or the weight
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (TakeFigure(lines[i], summary, string.stated)) {
            figureOrWeight = i;
            continue;
        }
        if (!string.weightGrains) {
            string.weightGrains = WeightInGrains(lines[i].label, lines[i].value, summary.commaIsDecimal);
            if (string.weightGrains) {
                figureOrWeight = i;
                continue;
            }
        }
        const QDateTime date = ParseMonthNameDateTime(lines[i].value);
        if (!date.isValid())
            continue;
        string.date = date;
        // The session note stands right above the date.
        if (i > 0 && i - 1 != figureOrWeight)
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

QStringList SpeedTexts(const QList<QStringList>& rows, qsizetype speedColumn) {
    QStringList texts;
    for (qsizetype i = 1; i < rows.size() && ParseCount(rows[i].value(0)); ++i)
        texts.append(rows[i].value(speedColumn));
    return texts;
}

} // namespace

ShotViewString ReadShotViewRows(const QList<QStringList>& allRows, const QString& title) {
    ShotViewString result;
    const QList<QStringList> rows = WithoutBlankRows(allRows);
    const QStringList header = rows.value(0);
    const qsizetype speedColumn = SpeedColumn(header);
    if (header.value(0) != u"#" || speedColumn < 0) {
        result.error = QStringLiteral("No ShotView header (\"#\" and a speed column in FPS or MPS) under the "
                                      "title line.");
        return result;
    }
    Summary summary;
    summary.mpsPerUnit = *MpsPerVelocityUnit(BracketUnit(header[speedColumn]));
    summary.commaIsDecimal = CommaIsDecimal(SpeedTexts(rows, speedColumn));
    ImportedString& string = result.string;
    string.name = title;
    qsizetype row = 1;
    for (; row < rows.size() && ParseCount(rows[row].value(0)); ++row) {
        const auto speed = ParseDeviceNumber(rows[row].value(speedColumn), summary.commaIsDecimal);
        if (speed)
            AddShot(string, *speed * summary.mpsPerUnit, ParseTimeOfDay(rows[row].value(kTimeColumn)));
        else
            ++string.unreadableRows;
    }
    result.complete = row < rows.size();
    QList<SummaryLine> lines;
    for (; row < rows.size(); ++row) {
        const QString label = rows[row].value(0);
        if (!label.isEmpty() && label != u"-")
            lines.append({label, rows[row].value(1)});
    }
    ReadSummary(lines, summary, string);
    FinishString(string);
    return result;
}

ImportResult ReadShotViewSheets(const QList<WorkbookSheet>& sheets, const QString& readerName) {
    ImportResult result;
    result.readerName = readerName;
    for (const WorkbookSheet& sheet : sheets) {
        const QList<QStringList> rows = WithoutBlankRows(sheet.rows);
        const QString title = rows.value(0).value(0);
        ShotViewString string = ReadShotViewRows(rows.mid(1), title.isEmpty() ? sheet.name : title);
        if (!string.error.isEmpty())
            return RefusedImport(readerName,
                                 QStringLiteral("Sheet \"%1\": %2").arg(sheet.name, string.error));
        result.truncated = result.truncated || !string.complete;
        result.strings.append(string.string);
    }
    if (result.strings.isEmpty())
        return RefusedImport(readerName, QStringLiteral("The workbook holds no sheet."));
    return result;
}

ImportResult ReadShotViewCsv(const QByteArray& bytes, const QString& fileName, const ImportOptions&) {
    if (auto refused = RefuseOversized(bytes, kCsvReaderName))
        return *refused;
    const ImportLines text = SplitImportLines(DecodeImportText(bytes));
    const auto firstLine = std::find_if(text.lines.begin(), text.lines.end(),
                                        [](const QString& line) { return !TrimText(line).isEmpty(); });
    if (firstLine == text.lines.end())
        return RefusedImport(kCsvReaderName,
                             QStringLiteral("A ShotView CSV starts with a title and a header line."));
    const qsizetype titleLine = firstLine - text.lines.begin();
    ImportResult result;
    result.readerName = kCsvReaderName;
    qsizetype headerCells = 0;
    QList<QStringList> rows;
    for (qsizetype i = titleLine + 1; i < text.lines.size(); ++i) {
        const CsvCells cells = SplitCsvLine(text.lines[i], u',');
        if (headerCells == 0 && !IsBlankRow(cells.cells))
            headerCells = cells.cells.size();
        const bool openLine = text.lastLineOpen && i == text.lines.size() - 1;
        if (openLine && (cells.unclosedQuote || cells.cells.size() < headerCells) &&
            ParseCount(cells.cells[0])) {
            result.truncated = true;
            break;
        }
        rows.append(cells.cells);
    }
    const QString title = CsvTitle(text.lines[titleLine]);
    ShotViewString string = ReadShotViewRows(rows, title.isEmpty() ? FileTitle(fileName) : title);
    if (!string.error.isEmpty())
        return RefusedImport(kCsvReaderName, string.error);
    result.truncated = result.truncated || !string.complete;
    result.strings.append(string.string);
    return result;
}
