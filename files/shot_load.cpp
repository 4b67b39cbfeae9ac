#include "files/shot_load.h"

#include "core/number_format.h"
#include "files/text_trim.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <optional>

namespace {

constexpr qsizetype kCsvFirstDataLine = 3; // 0-based: the header and two empty lines come first
constexpr QChar kQuote = u'"';

// The first c of the text that lies outside a quoted field; -1 when there is none.
qsizetype FirstUnquoted(QStringView text, QChar c) {
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == kQuote)
            quoted = !quoted;
        else if (text[i] == c && !quoted)
            return i;
    }
    return -1;
}

qsizetype CountUnquoted(QStringView text, QChar c) {
    qsizetype count = 0;
    for (qsizetype at = FirstUnquoted(text, c); at >= 0; at = FirstUnquoted(text, c)) {
        ++count;
        text = text.mid(at + 1);
    }
    return count;
}

// TAB, else ";", else ","; -1 when the text has none of them outside quotes.
qsizetype ColumnSeparator(QStringView text) {
    for (QChar separator : {QChar(u'\t'), QChar(u';'), QChar(u',')}) {
        const qsizetype at = FirstUnquoted(text, separator);
        if (at >= 0)
            return at;
    }
    return -1;
}

// A column with its quotes removed ("" inside stands for one quote); nothing when a quote is left open.
std::optional<QString> Unquoted(const QString& column) {
    if (!column.startsWith(kQuote))
        return column;
    if (column.size() < 2 || !column.endsWith(kQuote))
        return std::nullopt;
    QString inner = column.mid(1, column.size() - 2);
    inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return TrimText(inner);
}

// The second column of a trimmed CSV line, or nothing when the line has no separator.
std::optional<QString> SecondColumn(const QString& line) {
    const qsizetype first = ColumnSeparator(line);
    if (first < 0)
        return std::nullopt;
    const QStringView rest = QStringView(line).mid(first + 1);
    const qsizetype next = ColumnSeparator(rest);
    return Unquoted(TrimText((next < 0 ? rest : rest.left(next)).toString()));
}

bool HoldsNumber(const QString& text) {
    return !text.isEmpty() && ReadShotValue(text).has_value();
}

bool AllDigits(QStringView text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A comma-separated row with more columns than its header, whose velocity is a whole number followed by a
// column of digits, had a decimal comma cut its velocity in two ("7,812,5,40" under "Nr,V,E").
bool DecimalCommaSplit(const QString& line, qsizetype headerCommas) {
    if (headerCommas == 0 || line.at(ColumnSeparator(line)) != u',' ||
        CountUnquoted(line, u',') <= headerCommas)
        return false;
    const QStringList columns = line.split(u',');
    return columns.size() > 2 && AllDigits(TrimText(columns[1])) && AllDigits(TrimText(columns[2]));
}

// Commas in the header when the header is comma-separated, else 0 (no check).
qsizetype HeaderCommas(const QStringList& lines) {
    if (lines.isEmpty())
        return 0;
    const QString header = TrimText(lines.front());
    const qsizetype at = ColumnSeparator(header);
    return at >= 0 && header.at(at) == u',' ? CountUnquoted(header, u',') : 0;
}

VelocityTexts CsvVelocityTexts(const QStringList& lines) {
    VelocityTexts result;
    const qsizetype headerCommas = HeaderCommas(lines);
    for (qsizetype i = kCsvFirstDataLine; i < lines.size(); ++i) {
        const QString line = TrimText(lines[i]);
        if (line.isEmpty())
            continue;
        const auto column = SecondColumn(line);
        if (column && HoldsNumber(*column) && !DecimalCommaSplit(line, headerCommas))
            result.texts.append(*column);
        else
            ++result.skipped;
    }
    return result;
}

VelocityTexts TxtVelocityTexts(const QStringList& lines) {
    VelocityTexts result;
    for (const QString& line : lines) {
        const QString text = TrimText(line);
        if (HoldsNumber(text))
            result.texts.append(text);
        else if (!text.isEmpty())
            ++result.skipped;
    }
    return result;
}

} // namespace

bool DecodeShotFileText(const QByteArray& bytes, QString& text) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return false;
    text = decoded;
    return true;
}

QStringList SplitShotFileLines(const QString& text) {
    if (text.isEmpty())
        return {};
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(u'\r', u'\n');
    if (normalized.endsWith(u'\n'))
        normalized.chop(1);
    return normalized.split(u'\n');
}

ShotFileLines ReadShotFileLines(const QString& path) {
    ShotFileLines result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("Cannot read the file \"%1\": %2").arg(path, file.errorString());
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = QStringLiteral("Cannot read the file \"%1\": %2").arg(path, file.errorString());
        return result;
    }
    QString text;
    if (!DecodeShotFileText(bytes, text)) {
        result.error = QStringLiteral("The file \"%1\" is not UTF-8 text; nothing was loaded.").arg(path);
        return result;
    }
    result.ok = true;
    result.lines = SplitShotFileLines(text);
    return result;
}

VelocityTexts ExtractVelocityColumn(const QStringList& lines, bool csvRules) {
    return csvRules ? CsvVelocityTexts(lines) : TxtVelocityTexts(lines);
}

QStringList ExtractVelocityTexts(const QStringList& lines, bool csvRules) {
    return ExtractVelocityColumn(lines, csvRules).texts;
}

QStringList ReadShotFileValues(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    const ShotFileLines file = ReadShotFileLines(path);
    if (!file.ok)
        return {};
    const bool txt = QFileInfo(path).suffix().compare(QStringLiteral("txt"), Qt::CaseInsensitive) == 0;
    return ExtractVelocityTexts(file.lines, !txt);
}

QStringList NumericTexts(const QStringList& lines) {
    return TxtVelocityTexts(lines).texts;
}

QList<double> ReadMemoValues(const QStringList& memoLines) {
    QList<double> values;
    for (const QString& line : memoLines) {
        if (const auto v = ReadShotValue(TrimText(line)))
            values.append(*v);
    }
    return values;
}

QList<double> SeriesValuesFromTexts(const QStringList& texts) {
    QList<double> values;
    for (const QString& text : texts) {
        if (const auto v = ReadShotValue(text))
            values.append(*v);
    }
    if (values.size() > kMaxSeriesValues)
        values.remove(0, values.size() - kMaxSeriesValues);
    return values;
}

QString LoadStatusText(bool filtered, qsizetype added, qsizetype total, qsizetype skipped) {
    QString text = (filtered ? QStringLiteral("LOAD/FILTER: ") : QStringLiteral("LOAD: ")) +
                   QString::number(added) + QStringLiteral(" added, total ") + QString::number(total) +
                   QStringLiteral(" points");
    if (skipped > 0)
        text += QStringLiteral(", ") + QString::number(skipped) +
                (skipped == 1 ? QStringLiteral(" row skipped") : QStringLiteral(" rows skipped"));
    return text;
}

QString LoadProposedFileName(bool txtMode) {
    return txtMode ? QStringLiteral("Velora.txt") : QStringLiteral("Velora.csv");
}
