/*
 * Turns the strings read from a shot file into labels, table rows, display values and questions
 * for the user. Velocities stay in metres per second inside ImportResult and become display units
 * only while a text or a value list is built. The position of a row from StringChoiceRows is the
 * choice ChosenStrings takes, and the narrowed result can then go to the velocity, time and weight
 * functions. DisplayVelocities and ShotDateTimes walk the strings in the same order, so their
 * lists line up shot by shot. Nothing is kept between calls.
 */
#include "files/import_load.h"

#include "core/number_format.h"
#include "core/string_stats.h"
#include "files/import_text.h"
#include "files/text_trim.h"

#include <QHash>
#include <cmath>

namespace {

// Weights that differ by less are the same weight written with another rounding.
constexpr double kSameWeightGrains = 0.05;

QString Velocity(double mps, const UnitState& units) {
    return QString::number(ToDisplayVelocity(mps, units), 'f', 2);
}

QString StatedVelocity(std::optional<double> mps, const UnitState& units) {
    // A missing figure becomes empty text, so that it can't be mistaken for a stated 0.00.
    return mps ? Velocity(*mps, units) : QString();
}

// A number without trailing zeros ("168", "10.886").
QString ShortNumber(double value) {
    QString text = QString::number(value, 'f', 3);
    // The fixed decimals guarantee a point, which stops the loop before the whole digits: 100 goes
    // from "100.000" to "100." and then "100".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

double DisplayWeight(double grains, const UnitState& units) {
    // Grains pass through grams because the display conversion starts there: 168 gr is about
    // 10.886 g.
    return DisplayWeightFromGrams(grains / kGrainsPerGram, units);
}

QString WeightUnit(const UnitState& units) {
    return TrimText(WeightCaption(units));
}

void FillFigures(const ImportedString& string, const UnitState& units, StringChoiceRow& row) {
    QList<double> values;
    // Converting before the statistics puts mean, SD and ES in the display unit together, with no
    // conversion of each figure afterwards.
    for (double mps : string.velocitiesMps)
        values.append(ToDisplayVelocity(mps, units));
    const StringStatistics figures = ComputeStringStatistics(values);
    if (figures.shots > 0) {
        row.mean = QString::number(figures.mean, 'f', 2);
        row.es = QString::number(figures.es, 'f', 2);
    }
    // The sample deviation divides by n - 1, which is zero for a single shot, so one shot gets a
    // mean and a spread but no SD.
    if (figures.shots > 1)
        row.sd = QString::number(figures.sd, 'f', 2);
}

void FillStated(const ImportedString& string, const UnitState& units, StringChoiceRow& row) {
    row.statedMean = StatedVelocity(string.stated.meanMps, units);
    row.statedSd = StatedVelocity(string.stated.sdMps, units);
    row.statedEs = StatedVelocity(StatedSpreadMps(string.stated), units);
    // The population mark is set only beside a stated SD, so an empty SD never carries it.
    row.statedSdPopulation = string.stated.populationSd && string.stated.sdMps.has_value();
    if (string.weightGrains)
        row.weight = ShortNumber(DisplayWeight(*string.weightGrains, units)) + u' ' + WeightUnit(units);
}

// How often each text stands in the list.
QHash<QString, int> Counts(const QStringList& texts) {
    QHash<QString, int> counts;
    for (const QString& text : texts)
        ++counts[text];
    return counts;
}

// The weight every chosen string that states one states; nothing when none does or they differ.
std::optional<double> CommonStatedWeight(const ImportResult& chosen) {
    std::optional<double> common;
    for (const ImportedString& string : chosen.strings) {
        if (!string.weightGrains)
            continue;
        // The comparison is exact, and strings without a weight don't count: 168, none, 168 gives
        // 168, while 168, 175 gives nothing.
        if (common && *common != *string.weightGrains)
            return std::nullopt;
        common = string.weightGrains;
    }
    return common;
}

} // namespace

std::optional<ImportResult> ReadDeviceFile(const QString& path) {
    return DeviceFileResult(LoadShotFile(path));
}

std::optional<ImportResult> DeviceFileResult(const LoadedShotFile& file) {
    // A device reader's result wins, even when it is itself a refusal. Only then does a refusal by
    // the plain text rules count, and an empty return leaves the file to the usual path.
    if (file.device)
        return *file.device;
    if (file.refused)
        return RefusedImport(ImportReaderName(ImportReader::PlainText), file.error);
    return std::nullopt;
}

ShotStringsRead ReadAnyShotStrings(const QString& path, SpeedUnit txtUnit) {
    const LoadedShotFile file = LoadShotFile(path);
    ShotStringsRead read;
    // Copied before the check below, so that a failed load returns with its reason.
    read.error = file.error;
    if (!file.ok)
        return read;
    if (file.device) {
        // There is one label for each string in the same order, so one index serves both lists.
        const QStringList labels = ImportedStringLabels(*file.device);
        for (qsizetype i = 0; i < labels.size(); ++i)
            read.strings.append({labels[i], file.device->strings[i].velocitiesMps});
        read.ok = true;
        return read;
    }
    const QList<double> values = ReadMemoValues(file.velocities.texts);
    if (values.isEmpty()) {
        read.error = NoVelocitiesReason();
        return read;
    }
    // A unit named in the file overrides the caller's. With feet per second the factor is 0.3048,
    // so 2700 becomes 822.96 m/s.
    const double factor = MetresPerSecondPer(file.statedUnit.value_or(txtUnit));
    ShotString string;
    string.metresPerSecond.reserve(values.size());
    for (double v : values)
        string.metresPerSecond.append(v * factor);
    read.ok = true;
    read.strings.append(string);
    return read;
}

QString ImportedStringLabel(const ImportedString& string, qsizetype index) {
    if (!string.name.trimmed().isEmpty())
        return string.name.trimmed();
    if (string.date.isValid())
        return string.date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return QString::number(index + 1);
}

// Works in two passes. Names that occur more than once first get their date, then labels that
// still coincide get their place instead. Three "308 Win" strings, two from 16:40 and one from
// 17:05 on the same day, become "308 Win (#1)", "308 Win (#2)" and "308 Win (2024-09-21 17:05)".
QStringList ImportedStringLabels(const ImportResult& result) {
    QStringList names;
    for (qsizetype i = 0; i < result.strings.size(); ++i)
        names.append(ImportedStringLabel(result.strings[i], i));
    const QHash<QString, int> nameCount = Counts(names);
    QStringList dated = names;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QDateTime& date = result.strings[i].date;
        if (nameCount.value(names[i]) > 1 && date.isValid())
            dated[i] =
                QStringLiteral("%1 (%2)").arg(names[i], date.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    }
    const QHash<QString, int> datedCount = Counts(dated);
    QStringList labels = dated;
    for (qsizetype i = 0; i < dated.size(); ++i) {
        // Built from the plain name, so the place replaces the date that failed to tell the
        // strings apart.
        if (datedCount.value(dated[i]) > 1)
            labels[i] = QStringLiteral("%1 (#%2)").arg(names[i]).arg(i + 1);
    }
    return labels;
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
        FillFigures(string, units, row);
        FillStated(string, units, row);
        rows.append(row);
    }
    return rows;
}

ImportResult ChosenStrings(const ImportResult& result, int choice) {
    if (choice == kAllStrings)
        return result;
    // Copying the whole result and then emptying its list keeps the other fields, such as the
    // reader's name and the truncated mark. A choice outside the list leaves no strings.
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
        // Each shot needs its own time. Otherwise the string adds one invalid entry per velocity,
        // which keeps later strings in step with the velocities.
        if (!string.date.isValid() || string.times.size() != count) {
            times.append(QList<QDateTime>(count));
            continue;
        }
        QDate day = string.date.date();
        // Starting from the first shot's own time keeps that shot on the string's date. The check
        // for an empty list protects first() when a dated string has no shots.
        QTime previous = string.times.isEmpty() ? QTime() : string.times.first();
        for (const QTime& time : string.times) {
            // A clock that runs backwards has passed midnight: 23:59:50 followed by 00:00:10 moves
            // the second shot and those after it to the next day.
            if (time < previous)
                day = day.addDays(1);
            previous = time;
            // The time is read in the date's own time spec before it becomes local, so 22:30 UTC
            // shows as 00:30 on the next day at two hours ahead.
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

QStringList LoadedDisplayTexts(const LoadedShotFile& file, const UnitState& units) {
    const QStringList& texts = file.velocities.texts;
    // Without a conversion the texts go back untouched, which keeps the digits as the file wrote
    // them.
    if (!file.statedUnit || *file.statedUnit == SpeedUnitOf(units))
        return texts;
    const double mpsPerUnit = MetresPerSecondPer(*file.statedUnit);
    QStringList converted;
    converted.reserve(texts.size());
    for (const QString& text : texts) {
        const std::optional<double> v = ReadShotValue(text);
        // A text that can't be read stays in the list as it is, so the number and order of shots
        // don't change. Converted ones go through metres per second: 800 m/s becomes about 2624.67
        // ft/s.
        converted.append(v ? FormatNumberLong(ToDisplayVelocity(*v * mpsPerUnit, units)) : text);
    }
    return converted;
}

std::optional<WeightOffer> StatedWeightOffer(const ImportResult& chosen, const UnitState& units,
                                             double boxGrams, const QString& boxText) {
    const std::optional<double> grains = CommonStatedWeight(chosen);
    // Compared in grains whatever the display unit. For a stated 168 gr, a box of 10.886 g is
    // about 167.997 gr and brings no offer, while 10.9 g is about 168.21 gr and does.
    if (!grains || std::abs(boxGrams * kGrainsPerGram - *grains) <= kSameWeightGrains)
        return std::nullopt;
    WeightOffer offer;
    offer.caption = QStringLiteral("LOAD: projectile weight");
    offer.weightText = FormatNumberLong(DisplayWeight(*grains, units));
    // One arg call fills all the places at once, so a percent sign in the box text can't be taken
    // for another placeholder.
    offer.text = QStringLiteral("The file states a projectile weight of %1 gr; the weight box holds %2 %3.\n"
                                "Take %4 %3 into the weight box? Energies and power factors follow it.")
                     .arg(ShortNumber(*grains), TrimText(boxText), WeightUnit(units), offer.weightText);
    return offer;
}

QString ImportLoadStatusText(const ImportResult& result, bool filtered, qsizetype added) {
    const QString text = ImportStatusText(result, added);
    if (!filtered)
        return text;
    // Drops the first five characters unchecked, so this relies on ImportStatusText beginning with
    // "LOAD:".
    return QStringLiteral("LOAD/FILTER:") + text.mid(QStringLiteral("LOAD:").size());
}
