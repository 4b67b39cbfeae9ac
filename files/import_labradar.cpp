// LabRadar SD-card reports, the phone app's export of them and the LX app's exports (";" and ",").
#include "files/import.h"
#include "files/import_text.h"
#include "files/text_trim.h"

#include <QRegularExpression>

namespace {

const QString kReaderName = ImportReaderName(ImportReader::LabRadar);

struct Header {
    QChar separator = u';';
    QString series;
    std::optional<int> declaredShots;
    QString velocityUnit;
    QString weightUnit;
    std::optional<double> weightValue;
    QString weightValueUnit;
    bool trackFile = false;
};

struct Table {
    qsizetype headerLine = -1;
    qsizetype firstRow = -1;
    qsizetype columns = 0;
    qsizetype v0 = -1, date = -1, time = -1, weight = -1;
    QString v0Unit; // from the LX units row
};

QChar SeparatorOf(const QStringList& lines, qsizetype& firstLine) {
    firstLine = 0;
    if (!lines.isEmpty() && lines[0].startsWith(QStringLiteral("sep="), Qt::CaseInsensitive) &&
        lines[0].size() >= 5) {
        firstLine = 1;
        return lines[0].at(4);
    }
    for (const QString& line : lines) {
        const qsizetype semicolon = line.indexOf(u';');
        const qsizetype comma = line.indexOf(u',');
        if (semicolon >= 0 || comma >= 0)
            return (comma < 0 || (semicolon >= 0 && semicolon < comma)) ? u';' : u',';
    }
    return u';';
}

void TakeHeaderLine(const QString& line, const QStringList& cells, Header& header) {
    const QString key = cells.value(0).toLower();
    const QString value = cells.value(1);
    if (key == u"series no" || key == u"series number")
        header.series = TextAfterFirstCell(line, header.separator);
    else if (key == u"total number of shots" || key == u"shot count")
        header.declaredShots = ParseCount(value);
    else if (key == u"units velocity")
        header.velocityUnit = value;
    else if (key == u"units weight")
        header.weightUnit = value;
    else if (key == u"projectile weight") {
        header.weightValue = ParsePointNumber(value);
        header.weightValueUnit = cells.value(2);
    } else if (key == u"shot no")
        header.trackFile = true;
}

bool IsTableHeader(const QStringList& cells) {
    const QString first = cells.value(0).toLower();
    return first == u"shot id" || first == u"shot number";
}

bool IsMuzzleColumn(const QString& label) {
    static const QRegularExpression pattern(QStringLiteral(R"(^v0(\.0+)?\s*(m|yd|ft)?$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(label).hasMatch();
}

Table FindColumns(const QStringList& cells) {
    Table table;
    table.columns = cells.size();
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const QString label = cells[i].toLower();
        if (table.v0 < 0 && IsMuzzleColumn(label))
            table.v0 = i;
        else if (label == u"date")
            table.date = i;
        else if (label == u"time")
            table.time = i;
        else if (label == u"proj. weight" || label == u"projectile weight")
            table.weight = i;
    }
    return table;
}

std::optional<double> GrainsOf(std::optional<double> value, const QString& unit) {
    if (!value || *value <= 0)
        return std::nullopt;
    const QString u = TrimText(unit).toLower();
    if (u == u"g" || u.startsWith(QStringLiteral("gram")))
        return *value * kGrainsPerGram;
    if (u.isEmpty() || u.startsWith(QStringLiteral("gr")))
        return *value;
    return std::nullopt;
}

// "0004" and "#014" are the device's series numbers and name the string as its folder does ("SR0004").
QString SeriesName(const QString& series) {
    QString digits = series;
    if (digits.startsWith(u'#'))
        digits.remove(0, 1);
    if (const auto number = ParseCount(digits))
        return QStringLiteral("SR%1").arg(*number, 4, 10, QChar(u'0'));
    return series.isEmpty() ? QStringLiteral("LabRadar series") : series;
}

ImportResult ReadRows(const ImportLines& text, const Header& header, const Table& table, double mpsPerUnit) {
    ImportResult result;
    result.readerName = kReaderName;
    ImportedString string;
    string.name = SeriesName(header.series);
    string.weightGrains = GrainsOf(header.weightValue, header.weightValueUnit);
    int rows = 0;
    for (qsizetype i = table.firstRow; i < text.lines.size(); ++i) {
        const QStringList cells = CsvCellsOf(text.lines[i], header.separator);
        if (!ParseCount(cells.value(0)))
            continue;
        const bool openLine = text.lastLineOpen && i == text.lines.size() - 1;
        if (openLine && cells.size() < table.columns) {
            result.truncated = true; // the velocity or what follows it may have been cut
            break;
        }
        const auto velocity = ParsePointNumber(cells.value(table.v0));
        if (!velocity)
            continue;
        ++rows;
        const QTime time = ParseTimeOfDay(cells.value(table.time));
        AddShot(string, *velocity * mpsPerUnit, time);
        if (!string.date.isValid() && table.date >= 0)
            string.date = ParseNumericDateTime(cells.value(table.date) + u' ' + cells.value(table.time));
        if (!string.weightGrains && table.weight >= 0)
            string.weightGrains = GrainsOf(ParsePointNumber(cells.value(table.weight)), header.weightUnit);
    }
    if (rows > 0 && header.declaredShots && rows < *header.declaredShots)
        result.truncated = true;
    FinishString(string);
    result.strings.append(string);
    return result;
}

} // namespace

ImportResult ReadLabRadar(const QByteArray& bytes, const QString&, const ImportOptions&) {
    if (auto refused = RefuseOversized(bytes, kReaderName))
        return *refused;
    const ImportLines text = SplitImportLines(DecodeImportText(bytes));
    Header header;
    qsizetype line = 0;
    header.separator = SeparatorOf(text.lines, line);
    Table table;
    for (; line < text.lines.size(); ++line) {
        const QStringList cells = CsvCellsOf(text.lines[line], header.separator);
        if (IsTableHeader(cells)) {
            table = FindColumns(cells);
            table.headerLine = line;
            break;
        }
        if (cells.value(0).startsWith(QStringLiteral("Time (s)"), Qt::CaseInsensitive))
            header.trackFile = true;
        TakeHeaderLine(text.lines[line], cells, header);
    }
    if (header.trackFile)
        return RefusedImport(kReaderName,
                             QStringLiteral("This is a LabRadar track file (the radar track of one "
                                            "shot), not a shot string; load the series report."));
    if (table.headerLine < 0)
        return RefusedImport(kReaderName,
                             QStringLiteral("No LabRadar shot table (a line starting \"Shot ID\")."));
    if (table.v0 < 0)
        return RefusedImport(kReaderName, QStringLiteral("The LabRadar shot table has no V0 column."));
    table.firstRow = table.headerLine + 1;
    const QStringList unitsRow = CsvCellsOf(text.lines.value(table.firstRow), header.separator);
    if (table.firstRow < text.lines.size() && unitsRow.value(0).isEmpty() &&
        !unitsRow.value(table.v0).isEmpty()) {
        table.v0Unit = unitsRow.value(table.v0);
        ++table.firstRow;
    }
    const auto mpsPerUnit = MpsPerVelocityUnit(table.v0Unit.isEmpty() ? header.velocityUnit : table.v0Unit);
    if (!mpsPerUnit)
        return RefusedImport(kReaderName,
                             QStringLiteral("The LabRadar report names no velocity unit VELORA knows "
                                            "(fps or m/s)."));
    return ReadRows(text, header, table, *mpsPerUnit);
}
