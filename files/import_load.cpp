#include "files/import_load.h"

#include "core/number_format.h"

#include <QFile>
#include <QFileInfo>
#include <numeric>

namespace {

// The reader detection picks for a readable regular file of at most kMaxImportBytes; nothing otherwise.
std::optional<ImportReader> DetectFileReader(const QString& path, QByteArray& bytes) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxImportBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bytes = file.read(kMaxImportBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxImportBytes)
        return std::nullopt;
    return DetectImportReader(bytes, info.fileName());
}

} // namespace

std::optional<ImportResult> ReadDeviceFile(const QString& path) {
    QByteArray bytes;
    const std::optional<ImportReader> detected = DetectFileReader(path, bytes);
    if (!detected)
        return std::nullopt;
    const ImportReader reader = *detected;
    // Data no reader claims keeps LOAD's own rules too: they drop stray control bytes from text and name the
    // fault of anything that is no UTF-8.
    if (reader == ImportReader::VeloraFile || reader == ImportReader::PlainText ||
        reader == ImportReader::Unknown)
        return std::nullopt;
    return ReadWithReader(reader, bytes, QFileInfo(path).fileName());
}

QString ImportedStringLabel(const ImportedString& string, qsizetype index) {
    if (!string.name.trimmed().isEmpty())
        return string.name.trimmed();
    if (string.date.isValid())
        return string.date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return QString::number(index + 1);
}

QList<StringChoiceRow> StringChoiceRows(const ImportResult& result, const UnitState& units) {
    QList<StringChoiceRow> rows;
    for (qsizetype i = 0; i < result.strings.size(); ++i) {
        const ImportedString& string = result.strings[i];
        StringChoiceRow row;
        row.name = ImportedStringLabel(string, i);
        if (string.date.isValid())
            row.date = string.date.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        row.count = string.velocitiesMps.size();
        if (row.count > 0) {
            const double sum = std::accumulate(string.velocitiesMps.begin(), string.velocitiesMps.end(), 0.0);
            row.mean = QString::number(ToDisplayVelocity(sum / double(row.count), units), 'f', 2);
        }
        rows.append(row);
    }
    return rows;
}

ImportResult ChosenStrings(const ImportResult& result, int choice) {
    if (choice == kAllStrings)
        return result;
    ImportResult chosen = result;
    chosen.strings.clear();
    if (choice >= 0 && choice < result.strings.size())
        chosen.strings.append(result.strings[choice]);
    return chosen;
}

QList<double> DisplayVelocities(const ImportResult& result, const UnitState& units) {
    QList<double> values;
    for (const ImportedString& string : result.strings)
        for (double mps : string.velocitiesMps)
            values.append(ToDisplayVelocity(mps, units));
    return values;
}

QList<QDateTime> ShotDateTimes(const ImportResult& result) {
    QList<QDateTime> times;
    for (const ImportedString& string : result.strings) {
        const qsizetype count = string.velocitiesMps.size();
        if (!string.date.isValid() || string.times.size() != count) {
            times.append(QList<QDateTime>(count));
            continue;
        }
        QDate day = string.date.date();
        QTime previous = string.times.isEmpty() ? QTime() : string.times.first();
        for (const QTime& time : string.times) {
            if (time < previous)
                day = day.addDays(1);
            previous = time;
            times.append(QDateTime(day, time, string.date.timeSpec()).toLocalTime());
        }
    }
    return times;
}

QStringList DisplayVelocityTexts(const ImportResult& result, const UnitState& units) {
    QStringList texts;
    for (double v : DisplayVelocities(result, units))
        texts.append(FormatNumberLong(v));
    return texts;
}

QString ImportLoadStatusText(const ImportResult& result, bool filtered, qsizetype added) {
    const QString text = ImportStatusText(result, added);
    if (!filtered)
        return text;
    return QStringLiteral("LOAD/FILTER:") + text.mid(QStringLiteral("LOAD:").size());
}

namespace {

// A text that no reader claims counts as shots only under a shot file's name (".txt" or ".csv"), so that a
// note or a README beside the shot files is not reported as a string of numbers.
ShotStringsRead ReadTextShotStrings(const QString& path, SpeedUnit txtUnit) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    QByteArray bytes;
    if (suffix == QLatin1String("txt") || suffix == QLatin1String("csv") ||
        DetectFileReader(path, bytes) != ImportReader::PlainText)
        return ReadVeloraShotStrings(path, txtUnit);
    ShotStringsRead read;
    read.error = QStringLiteral("not a shot file: no reader knows this text");
    return read;
}

} // namespace

ShotStringsRead ReadAnyShotStrings(const QString& path, SpeedUnit txtUnit) {
    const std::optional<ImportResult> device = ReadDeviceFile(path);
    if (!device)
        return ReadTextShotStrings(path, txtUnit);
    ShotStringsRead read;
    read.ok = device->ok();
    read.error = device->error;
    for (qsizetype i = 0; i < device->strings.size(); ++i)
        read.strings.append({ImportedStringLabel(device->strings[i], i), device->strings[i].velocitiesMps});
    return read;
}
