#include "files/shot_load.h"

#include "core/number_format.h"
#include "files/shot_time.h"
#include "files/text_trim.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <optional>

namespace {

constexpr qsizetype kCsvFirstDataLine = 3; // 0-based: the header and two empty lines come first

// TAB, else ";", else ","; -1 when the text has none of them.
qsizetype ColumnSeparator(const QString& text) {
    for (QChar separator : {QChar(u'\t'), QChar(u';'), QChar(u',')}) {
        const qsizetype at = text.indexOf(separator);
        if (at >= 0)
            return at;
    }
    return -1;
}

// The second column of a trimmed CSV line, or nothing when the line has no separator.
std::optional<QString> SecondColumn(const QString& line) {
    const qsizetype first = ColumnSeparator(line);
    if (first < 0)
        return std::nullopt;
    const QString rest = line.mid(first + 1);
    const qsizetype next = ColumnSeparator(rest);
    return TrimText(next < 0 ? rest : rest.left(next));
}

bool HoldsNumber(const QString& text) {
    double v = 0;
    return !text.isEmpty() && ParseNumberLenient(text, v);
}

QStringList CsvVelocityTexts(const QStringList& lines) {
    QStringList texts;
    for (qsizetype i = kCsvFirstDataLine; i < lines.size(); ++i) {
        const QString line = TrimText(lines[i]);
        if (line.isEmpty())
            continue;
        const auto column = SecondColumn(line);
        if (column && HoldsNumber(*column))
            texts.append(*column);
    }
    return texts;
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

QStringList ExtractVelocityTexts(const QStringList& lines, bool csvRules) {
    return csvRules ? CsvVelocityTexts(lines) : NumericTexts(lines);
}

QList<std::optional<QDateTime>> CsvShotTimes(const QStringList& lines) {
    const qsizetype column = lines.isEmpty() ? -1 : CsvTimeColumn(lines.first());
    QList<std::optional<QDateTime>> times;
    // The same lines as CsvVelocityTexts takes, so that the two lists pair up.
    for (qsizetype i = kCsvFirstDataLine; i < lines.size(); ++i) {
        const QString line = TrimText(lines[i]);
        const auto velocity = line.isEmpty() ? std::nullopt : SecondColumn(line);
        if (velocity && HoldsNumber(*velocity))
            times.append(CsvRowTime(line, column));
    }
    return times;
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
    QStringList texts;
    for (const QString& line : lines) {
        const QString text = TrimText(line);
        if (HoldsNumber(text))
            texts.append(text);
    }
    return texts;
}

QList<double> ReadMemoValues(const QStringList& memoLines) {
    QList<double> values;
    for (const QString& text : NumericTexts(memoLines)) {
        double v = 0;
        ParseNumberLenient(text, v);
        values.append(v);
    }
    return values;
}

QList<double> SeriesValuesFromTexts(const QStringList& texts) {
    QList<double> values;
    for (const QString& text : texts) {
        const auto number = ExtractLastNumber(StripControlChars(text));
        double v = 0;
        if (number && ParseNumberLenient(*number, v))
            values.append(v);
    }
    if (values.size() > kMaxSeriesValues)
        values.remove(0, values.size() - kMaxSeriesValues);
    return values;
}

QString LoadStatusText(bool filtered, qsizetype added, qsizetype total) {
    return (filtered ? QStringLiteral("LOAD/FILTER: ") : QStringLiteral("LOAD: ")) + QString::number(added) +
           QStringLiteral(" added, total ") + QString::number(total) + QStringLiteral(" points");
}

QString LoadProposedFileName(bool txtMode) {
    return txtMode ? QStringLiteral("Velora.txt") : QStringLiteral("Velora.csv");
}
