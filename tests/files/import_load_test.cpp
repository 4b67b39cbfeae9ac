// Device files for LOAD, CMP and the report: which files the readers take, the string question's lines, the
// chosen strings in the display unit and the status line.
#include "files/import_load.h"

#include "files/shot_file.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr double kFps = 0.3048;

QString SamplePath(const QString& name) {
    return QStringLiteral(VELORA_IMPORT_SAMPLES "/") + name;
}

#define REQUIRE_SAMPLES()                                                                                    \
    if (!QDir(QStringLiteral(VELORA_IMPORT_SAMPLES)).exists())                                               \
    GTEST_SKIP() << "sample folder " VELORA_IMPORT_SAMPLES " is missing"

UnitState Metric() {
    return {};
}

UnitState Imperial() {
    UnitState units;
    units.metric = false;
    return units;
}

ImportedString StringOf(const QString& name, QList<double> mps) {
    ImportedString string;
    string.name = name;
    string.velocitiesMps = std::move(mps);
    return string;
}

ImportResult TwoStrings() {
    ImportResult result;
    result.readerName = QStringLiteral("MagnetoSpeed log");
    result.strings = {StringOf("Series 7", {2721 * kFps, 2770 * kFps}), StringOf("Series 8", {830, 835})};
    result.strings[0].missedSkipped = 1;
    result.strings[1].sightersSkipped = 2;
    return result;
}

} // namespace

TEST(ImportLoad, EverySampleIsReadByItsDeviceReader) {
    REQUIRE_SAMPLES();
    const QStringList samples =
        QDir(QStringLiteral(VELORA_IMPORT_SAMPLES)).entryList({"*.csv", "*.fit", "*.xlsx"});
    ASSERT_EQ(samples.size(), 9);
    for (const QString& name : samples) {
        SCOPED_TRACE(name.toStdString());
        const std::optional<ImportResult> read = ReadDeviceFile(SamplePath(name));
        ASSERT_TRUE(read.has_value());
        const QString expectedName =
            ImportReaderName(DetectImportReader(ReadFileBytes(SamplePath(name)), name));
        EXPECT_EQ(read->readerName, expectedName);
        // The radar's per-shot track is no string of shots: refused with a reason, everything else read.
        EXPECT_EQ(read->ok(), !name.contains("Track")) << read->error.toStdString();
    }
}

TEST(ImportLoad, TheReportReadsEveryStringOfADeviceFileAndRefusesATrackFile) {
    REQUIRE_SAMPLES();
    const ShotStringsRead prochrono =
        ReadAnyShotStrings(SamplePath("prochrono_digital_link_rows.csv"), SpeedUnit::MetresPerSecond);
    ASSERT_TRUE(prochrono.ok) << prochrono.error.toStdString();
    const std::optional<ImportResult> device = ReadDeviceFile(SamplePath("prochrono_digital_link_rows.csv"));
    ASSERT_TRUE(device.has_value());
    ASSERT_EQ(prochrono.strings.size(), device->strings.size());
    for (qsizetype i = 0; i < prochrono.strings.size(); ++i) {
        EXPECT_EQ(prochrono.strings[i].name, ImportedStringLabel(device->strings[i], i));
        EXPECT_EQ(prochrono.strings[i].metresPerSecond, device->strings[i].velocitiesMps);
    }
    const ShotStringsRead readme = ReadAnyShotStrings(SamplePath("README.md"), SpeedUnit::MetresPerSecond);
    EXPECT_FALSE(readme.ok);
    EXPECT_EQ(readme.error, "not a shot file: no reader knows this text");
    const ShotStringsRead track =
        ReadAnyShotStrings(SamplePath("labradar_SR0004_TRK_Shot0001_Track.csv"), SpeedUnit::MetresPerSecond);
    EXPECT_FALSE(track.ok);
    EXPECT_FALSE(track.error.isEmpty());
}

TEST(ImportLoad, VeloraFilesPlainTextAndUnreadablePathsKeepTheirOwnRules) {
    QTemporaryDir dir;
    const auto write = [&dir](const QString& name, const QByteArray& bytes) {
        WriteFileBytes(dir.filePath(name), bytes);
        return dir.filePath(name);
    };
    ShotFileView view;
    const QByteArray ownCsv =
        ShotFileBytes(SaveCsvLines({{"1", 812.5, -1}, {"2", 799.1, -1}}, {view, {}, {}, 0}));
    const struct {
        QString path;
        const char* why;
    } cases[] = {
        {write("own.csv", ownCsv), "VELORA CSV"},
        {write("own.txt", "812.5\r\n799.1\r\n"), "VELORA TXT"},
        {write("notes.txt", "velocity 812 m/s\nsecond 799\n"), "plain text"},
        {write("empty.csv", ""), "empty file"},
        {write("nul.txt", QByteArray("310\r\n3\0"
                                     "20\r\n",
                                     11)),
         "text with a NUL byte"},
        {write("photo.csv", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)), "binary data"},
        {dir.filePath("missing.csv"), "missing file"},
        {dir.path(), "folder"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ReadDeviceFile(c.path).has_value()) << c.why;
}

TEST(ImportLoad, AFileNamedLikeADeviceFileIsRefusedWithTheReadersReason) {
    QTemporaryDir dir;
    WriteFileBytes(dir.filePath("notes.fit"), "812\r\n799\r\nno FIT header here\r\n");
    const std::optional<ImportResult> read = ReadDeviceFile(dir.filePath("notes.fit"));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->readerName, ImportReaderName(ImportReader::GarminFit));
    EXPECT_FALSE(read->ok());
    EXPECT_TRUE(read->strings.isEmpty());
}

TEST(ImportLoad, ChoiceRowsNameDateCountAndMeanInTheDisplayUnit) {
    ImportResult result = TwoStrings();
    result.strings[1].date = QDateTime(QDate(2024, 6, 18), QTime(13, 48, 1));
    result.strings.append(StringOf("", {}));

    const QList<StringChoiceRow> metric = StringChoiceRows(result, Metric());
    ASSERT_EQ(metric.size(), 3);
    EXPECT_EQ(metric[0].name, "Series 7");
    EXPECT_EQ(metric[0].date, "");
    EXPECT_EQ(metric[0].count, 2);
    EXPECT_EQ(metric[0].mean, "836.83"); // 2745.5 ft/s
    EXPECT_EQ(metric[1].date, "2024-06-18 13:48");
    EXPECT_EQ(metric[1].mean, "832.50");
    EXPECT_EQ(metric[2].name, "3"); // neither name nor date: its place in the file
    EXPECT_EQ(metric[2].count, 0);
    EXPECT_EQ(metric[2].mean, "");

    EXPECT_EQ(StringChoiceRows(result, Imperial())[0].mean, "2745.50");
}

TEST(ImportLoad, StringLabelIsTheNameElseTheDateElseThePlace) {
    ImportedString string;
    EXPECT_EQ(ImportedStringLabel(string, 4), "5");
    string.date = QDateTime(QDate(2021, 5, 2), QTime(10, 30, 12));
    EXPECT_EQ(ImportedStringLabel(string, 4), "2021-05-02 10:30:12");
    string.name = QStringLiteral(" Load A ");
    EXPECT_EQ(ImportedStringLabel(string, 4), "Load A");
}

TEST(ImportLoad, ChosenStringsKeepOneOrAllInFileOrder) {
    const ImportResult result = TwoStrings();
    const struct {
        int choice;
        QStringList names;
    } cases[] = {
        {0, {"Series 7"}}, {1, {"Series 8"}}, {kAllStrings, {"Series 7", "Series 8"}}, {2, {}}, {-7, {}},
    };
    for (const auto& c : cases) {
        const ImportResult chosen = ChosenStrings(result, c.choice);
        QStringList names;
        for (const ImportedString& string : chosen.strings)
            names.append(string.name);
        EXPECT_EQ(names, c.names) << c.choice;
        EXPECT_EQ(chosen.readerName, result.readerName);
    }
}

TEST(ImportLoad, VelocitiesBecomeDisplayUnitTextsInOrder) {
    const ImportResult all = ChosenStrings(TwoStrings(), kAllStrings);
    EXPECT_EQ(DisplayVelocityTexts(all, Imperial()).mid(0, 2), QStringList({"2721", "2770"}));
    EXPECT_EQ(DisplayVelocityTexts(all, Metric()), QStringList({"829.3608", "844.296", "830", "835"}));
    UnitState kmh;
    kmh.useKmh = 1;
    EXPECT_DOUBLE_EQ(DisplayVelocities(all, kmh).last(), 835 * 3.6);
}

TEST(ImportLoad, ShotTimesAreTheStringsDateWithEachTimeOfDay) {
    ImportResult result;
    ImportedString local;
    local.date = QDateTime(QDate(2026, 3, 1), QTime(23, 58, 0));
    local.velocitiesMps = {800, 801, 802};
    local.times = {QTime(23, 58, 10), QTime(23, 59, 40), QTime(0, 1, 5)}; // past midnight: the next day
    ImportedString undated;
    undated.velocitiesMps = {803};
    undated.times = {QTime(9, 0, 0)};
    ImportedString utc; // a FIT file keeps UTC
    utc.date = QDateTime(QDate(2026, 3, 2), QTime(8, 0, 0), Qt::UTC);
    utc.velocitiesMps = {804};
    utc.times = {QTime(8, 0, 30)};
    result.strings = {local, undated, utc};

    const QList<QDateTime> times = ShotDateTimes(result);
    ASSERT_EQ(times.size(), 5);
    EXPECT_EQ(times[0], QDateTime(QDate(2026, 3, 1), QTime(23, 58, 10)));
    EXPECT_EQ(times[2], QDateTime(QDate(2026, 3, 2), QTime(0, 1, 5)));
    EXPECT_FALSE(times[3].isValid());
    EXPECT_EQ(times[4], QDateTime(QDate(2026, 3, 2), QTime(8, 0, 30), Qt::UTC));
    EXPECT_EQ(times[4].timeSpec(), Qt::LocalTime);
}

TEST(ImportLoad, StatusNamesTheReaderTheSkippedShotsAndTheFilter) {
    const ImportResult result = TwoStrings();
    EXPECT_EQ(ImportLoadStatusText(ChosenStrings(result, 0), false, 2),
              "LOAD: MagnetoSpeed log, 2 added, 1 missed skipped");
    EXPECT_EQ(ImportLoadStatusText(result, true, 3),
              "LOAD/FILTER: MagnetoSpeed log, 3 added, 1 missed skipped, 2 sighters left out");
}

// Every sample shows under the dialog's first entry, whatever case its extension has.
TEST(ImportLoad, OpenFilterShowsEveryKnownKindFirst) {
    for (const bool txt : {true, false}) {
        const QStringList parts = ShotFileOpenFilter(txt).split(QLatin1Char('|'));
        ASSERT_EQ(parts.size(), 6);
        EXPECT_TRUE(parts[0].startsWith("Shot files (all known kinds) ("));
        EXPECT_EQ(parts.mid(2).join('|'), ShotFileDialogFilter(txt));
        const auto shows = [&parts](const QString& name) {
            for (const QString& pattern : parts[1].split(' '))
                if (QRegularExpression::fromWildcard(pattern, Qt::CaseSensitive).match(name).hasMatch())
                    return true;
            return false;
        };
        for (const char* name : {"Velora.csv", "Velora.txt", "SR0004 Report.csv", "LOG.CSV", "a.fit",
                                 "06-18-2024.FIT", "sessions.xlsx", "sessions.xls"})
            EXPECT_TRUE(shows(name)) << name;
        EXPECT_FALSE(shows("photo.png"));
    }
}
