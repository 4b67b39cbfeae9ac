// Every other chronograph's sample file read to its values, cut in the middle, and detected; VELORA's own
// files.
#include "files/import.h"

#include "files/shot_file.h"
#include "support/file_bytes.h"

#include <QDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr double kFps = 0.3048;

QString SamplePath(const QString& name) {
    return QStringLiteral(VELORA_IMPORT_SAMPLES "/") + name;
}

// The samples live outside the repository; without them these tests have nothing to read.
bool SamplesPresent() {
    return QDir(QStringLiteral(VELORA_IMPORT_SAMPLES)).exists();
}

#define REQUIRE_SAMPLES()                                                                                    \
    if (!SamplesPresent())                                                                                   \
    GTEST_SKIP() << "sample folder " VELORA_IMPORT_SAMPLES " is missing"

qsizetype ShotCount(const ImportResult& result) {
    qsizetype count = 0;
    for (const ImportedString& string : result.strings)
        count += string.velocitiesMps.size();
    return count;
}

struct SampleCase {
    const char* file;
    ImportReader reader;
    qsizetype strings;
    qsizetype shots;
    double firstMps;  // first shot of the first (oldest) string
    double lastMps;   // last shot of the last string
    const char* name; // the first string's name
};

const SampleCase kSamples[] = {
    {"garmin_shotview_android_de.csv", ImportReader::ShotViewCsv, 1, 3, 488.3, 479.8,
     "Marlin,.357, 15,3grs W296, 158,0 gr"},
    {"garmin_shotview_sessions.xlsx", ImportReader::ShotViewXlsx, 2, 6, 2946.3 * kFps, 2768.2 * kFps,
     "Rifle Cartridge, 130.0 gr"},
    {"garmin_xero_06-18-2024_13-48-01.fit", ImportReader::GarminFit, 1, 3, 265.391, 262.184,
     "garmin_xero_06-18-2024_13-48-01"},
    {"labradar_SR0004_Report.csv", ImportReader::LabRadar, 1, 3, 2631 * kFps, 2636 * kFps, "SR0004"},
    {"labradar_lx_series13_semicolon.csv", ImportReader::LabRadar, 1, 3, 761.86, 760.22,
     "013 G11 7,5x55 168gr N150"},
    {"magnetospeed_v3_LOG.csv", ImportReader::MagnetoSpeed, 2, 5, 2721 * kFps, 835, "Series 7"},
    {"prochrono_digital_link_rows.csv", ImportReader::ProChrono, 2, 4, 1120 * kFps, 1163 * kFps, "Load A"},
    {"shotmarker_shotslog.csv", ImportReader::ShotMarker, 1, 3, 1884 * kFps, 1901 * kFps, "M2 R2 TT11"},
};

TEST(ImportSamples, EachSampleReadsToItsValues) {
    REQUIRE_SAMPLES();
    for (const SampleCase& sample : kSamples) {
        SCOPED_TRACE(sample.file);
        const QByteArray bytes = ReadFileBytes(SamplePath(sample.file));
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_EQ(DetectImportReader(bytes, sample.file), sample.reader);
        const ImportResult result = ReadShotStrings(bytes, sample.file);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(result.readerName, ImportReaderName(sample.reader));
        EXPECT_FALSE(result.truncated);
        ASSERT_EQ(result.strings.size(), sample.strings);
        EXPECT_EQ(ShotCount(result), sample.shots);
        EXPECT_NEAR(result.strings.first().velocitiesMps.first(), sample.firstMps, 1e-9);
        EXPECT_NEAR(result.strings.last().velocitiesMps.last(), sample.lastMps, 1e-9);
        EXPECT_EQ(result.strings.first().name, QString::fromUtf8(sample.name));
        for (const ImportedString& string : result.strings)
            EXPECT_TRUE(string.times.isEmpty() || string.times.size() == string.velocitiesMps.size());
    }
}

TEST(ImportSamples, DetailsBesideTheVelocities) {
    REQUIRE_SAMPLES();
    const ImportResult shotView =
        ReadShotStrings(ReadFileBytes(SamplePath("garmin_shotview_android_de.csv")), {});
    ASSERT_EQ(shotView.strings.size(), 1);
    EXPECT_EQ(shotView.strings[0].weightGrains, 158.0);
    EXPECT_EQ(shotView.strings[0].date, QDateTime(QDate(2024, 7, 2), QTime(17, 8)));
    EXPECT_EQ(shotView.strings[0].times,
              (QList<QTime>{QTime(17, 9, 22), QTime(17, 9, 30), QTime(17, 9, 34)}));

    const ImportResult xlsx = ReadShotStrings(ReadFileBytes(SamplePath("garmin_shotview_sessions.xlsx")), {});
    ASSERT_EQ(xlsx.strings.size(), 2);
    EXPECT_EQ(xlsx.strings[0].weightGrains, 130.0);
    EXPECT_EQ(xlsx.strings[0].date, QDateTime(QDate(2024, 4, 6), QTime(10, 37)));
    EXPECT_EQ(xlsx.strings[1].name, "108 eldm");
    EXPECT_EQ(xlsx.strings[1].times.value(0), QTime(13, 57, 11));

    const ImportResult fit = ReadShotStrings(ReadFileBytes(SamplePath("garmin_xero_06-18-2024_13-48-01.fit")),
                                             "garmin_xero_06-18-2024_13-48-01.fit");
    ASSERT_EQ(fit.strings.size(), 1);
    EXPECT_EQ(fit.strings[0].weightGrains, 180.0);
    EXPECT_EQ(fit.strings[0].date, QDateTime(QDate(2024, 6, 18), QTime(13, 48, 51), Qt::UTC));
    EXPECT_EQ(fit.strings[0].velocitiesMps, (QList<double>{265.391, 254.826, 262.184}));

    const ImportResult lx =
        ReadShotStrings(ReadFileBytes(SamplePath("labradar_lx_series13_semicolon.csv")), {});
    ASSERT_EQ(lx.strings.size(), 1);
    EXPECT_EQ(lx.strings[0].weightGrains, 168.0);
    EXPECT_EQ(lx.strings[0].times.value(2), QTime(18, 11));

    const ImportResult report = ReadShotStrings(ReadFileBytes(SamplePath("labradar_SR0004_Report.csv")), {});
    ASSERT_EQ(report.strings.size(), 1);
    EXPECT_EQ(report.strings[0].date, QDateTime(QDate(2023, 5, 14), QTime(9, 14, 5)));
    EXPECT_EQ(report.strings[0].weightGrains, 142.0);

    const ImportResult marker = ReadShotStrings(ReadFileBytes(SamplePath("shotmarker_shotslog.csv")), {});
    ASSERT_EQ(marker.strings.size(), 1);
    EXPECT_EQ(marker.strings[0].sightersSkipped, 1);
    EXPECT_EQ(marker.strings[0].times.value(0), QTime(10, 30, 24));
    ImportOptions withSighters;
    withSighters.includeSighters = true;
    const ImportResult all =
        ReadShotStrings(ReadFileBytes(SamplePath("shotmarker_shotslog.csv")), {}, withSighters);
    ASSERT_EQ(all.strings.size(), 1);
    EXPECT_EQ(all.strings[0].velocitiesMps.value(0), 1877 * kFps);
    EXPECT_EQ(all.strings[0].sightersSkipped, 0);
}

TEST(ImportSamples, LabRadarTrackFileIsRefusedByName) {
    REQUIRE_SAMPLES();
    const QByteArray bytes = ReadFileBytes(SamplePath("labradar_SR0004_TRK_Shot0001_Track.csv"));
    EXPECT_EQ(DetectImportReader(bytes, "Shot0001 Track.csv"), ImportReader::LabRadar);
    const ImportResult result = ReadShotStrings(bytes, "Shot0001 Track.csv");
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains("track file")) << result.error.toStdString();
    EXPECT_TRUE(result.strings.isEmpty());
}

struct CutCase {
    const char* file;
    const char* cutInside; // the file is cut two bytes into this text
    qsizetype shots;       // complete shots before the cut
};

const CutCase kCuts[] = {
    {"garmin_shotview_android_de.csv", "479,8", 2},           {"labradar_SR0004_Report.csv", "0003;2636", 2},
    {"labradar_lx_series13_semicolon.csv", "0003;760.22", 2}, {"magnetospeed_v3_LOG.csv", " 8, 2, 835", 4},
    {"prochrono_digital_link_rows.csv", "Load A,2,1131", 3},  {"shotmarker_shotslog.csv", ",10:31.11", 2},
};

TEST(ImportSamples, FileCutInTheMiddleKeepsTheCompleteShotsAndSaysSo) {
    REQUIRE_SAMPLES();
    for (const CutCase& cut : kCuts) {
        SCOPED_TRACE(cut.file);
        const QByteArray bytes = ReadFileBytes(SamplePath(cut.file));
        const qsizetype at = bytes.indexOf(cut.cutInside);
        ASSERT_GE(at, 0);
        const QByteArray head = bytes.left(at + qsizetype(qstrlen(cut.cutInside)) - 1);
        const ImportResult result = ReadShotStrings(head, cut.file);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_TRUE(result.truncated);
        EXPECT_EQ(ShotCount(result), cut.shots);
    }
}

TEST(ImportSamples, CutFitFileKeepsTheRecordsBeforeTheCut) {
    REQUIRE_SAMPLES();
    const QByteArray bytes = ReadFileBytes(SamplePath("garmin_xero_06-18-2024_13-48-01.fit"));
    // The last shot's record is the 11 bytes before the 2-byte checksum.
    const ImportResult result = ReadGarminFit(bytes.left(bytes.size() - 8), "cut.fit");
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_TRUE(result.truncated);
    EXPECT_EQ(ShotCount(result), 2);
}

TEST(ImportSamples, CutXlsxIsRefusedAsDamaged) {
    REQUIRE_SAMPLES();
    const QByteArray bytes = ReadFileBytes(SamplePath("garmin_shotview_sessions.xlsx"));
    const ImportResult result = ReadShotStrings(bytes.left(bytes.size() / 2), "sessions.xlsx");
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains("ended early")) << result.error.toStdString();
}

TEST(ImportSamples, EveryReaderRefusesTheOtherSamplesOrReadsNoShots) {
    REQUIRE_SAMPLES();
    using Reader = ImportResult (*)(const QByteArray&, const QString&, const ImportOptions&);
    const std::pair<ImportReader, Reader> readers[] = {
        {ImportReader::LabRadar, ReadLabRadar},         {ImportReader::ShotViewCsv, ReadShotViewCsv},
        {ImportReader::ShotViewXlsx, ReadShotViewXlsx}, {ImportReader::GarminFit, ReadGarminFit},
        {ImportReader::MagnetoSpeed, ReadMagnetoSpeed}, {ImportReader::ProChrono, ReadProChrono},
        {ImportReader::ShotMarker, ReadShotMarker}};
    for (const SampleCase& sample : kSamples) {
        const QByteArray bytes = ReadFileBytes(SamplePath(sample.file));
        for (const auto& [kind, read] : readers) {
            if (kind == sample.reader)
                continue;
            SCOPED_TRACE(std::string(sample.file) + " through " + ImportReaderName(kind).toStdString());
            const ImportResult result = read(bytes, sample.file, {});
            EXPECT_TRUE(!result.ok() || ShotCount(result) == 0);
        }
    }
}

TEST(ImportDetection, VeloraFilesComeFirstAndOtherTextFallsBack) {
    const ShotFileView view;
    QStringList csv = CsvHeaderLines(view);
    csv << "1\t812.5\t1234.00"
        << "2\t815\t1250.00";
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* fileName;
        ImportReader reader;
    };
    const Case cases[] = {
        {"VELORA CSV", ShotFileBytes(csv), "Velora.csv", ImportReader::VeloraFile},
        {"VELORA TXT", "812.5\r\n815\r\n", "Velora.txt", ImportReader::VeloraFile},
        {"VELORA TXT, decimal comma, blank lines", "812,5\n\n815\n", "shots.txt", ImportReader::VeloraFile},
        {"notes as text", "first string\n812.5 good\n", "notes.txt", ImportReader::PlainText},
        {"binary data", QByteArray("\x01\x02\x03 812.5", 7), "data.bin", ImportReader::Unknown},
        {"FIT by extension only", "not a fit file", "x.fit", ImportReader::GarminFit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DetectImportReader(c.bytes, c.fileName), c.reader);
    }
    EXPECT_FALSE(ReadShotStrings("not a fit file", "x.fit").ok());
    EXPECT_FALSE(ReadShotStrings(QByteArray("\x01\x02\x03", 3), "data.bin").ok());
}

TEST(ImportStatus, NamesTheReaderAndWhatWasLeftOut) {
    ImportResult result;
    result.readerName = ImportReaderName(ImportReader::LabRadar);
    EXPECT_EQ(ImportStatusText(result, 3), "LOAD: LabRadar report, 3 added");
    ImportedString first;
    first.missedSkipped = 1;
    ImportedString second;
    second.missedSkipped = 2;
    second.sightersSkipped = 1;
    result.strings = {first, second};
    result.truncated = true;
    EXPECT_EQ(ImportStatusText(result, 7),
              "LOAD: LabRadar report, 7 added, 3 missed skipped, 1 sighters left out - the file ended early");
}

TEST(ImportLimits, EveryReaderRefusesFilesAboveTheCap) {
    const QByteArray huge(kMaxImportBytes + 1, ' ');
    using Reader = ImportResult (*)(const QByteArray&, const QString&, const ImportOptions&);
    for (Reader read : {ReadLabRadar, ReadShotViewCsv, ReadShotViewXlsx, ReadGarminFit, ReadMagnetoSpeed,
                        ReadProChrono, ReadShotMarker}) {
        const ImportResult result = read(huge, "huge.csv", {});
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.error.contains("64 MB")) << result.error.toStdString();
    }
    EXPECT_TRUE(ReadShotStrings(huge, "huge.csv").error.contains("64 MB"));
}

} // namespace
