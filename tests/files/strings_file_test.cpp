#include "files/strings_file.h"

#include "files/string_sources.h"
#include "support/device_folder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

StringsDocument Document(const QString& sourcePath) {
    StringsDocument document;
    document.variable = {"Seating depth", "in"};
    document.details = {{"rifle", "Tikka T3x"}, {"powder", "H4350"}, {"coal", "2.800"}};
    document.choices = {StringsGraphMode::MeanCi, false, true};
    ShotStringRow file;
    file.name = "SR0001";
    file.when = QDateTime(QDate(2024, 5, 18), QTime(10, 11, 0, 250));
    file.metresPerSecond = {856.7928, 854.964, 858.6216};
    file.typedValue = 2.8;
    file.notes = "cold bore, \"quoted\"";
    file.source = {StringSource::Kind::File, sourcePath, 1, "LabRadar report", FileDigest(sourcePath)};
    ShotStringRow ladder;
    ladder.name = "Ladder 2.85";
    ladder.included = false;
    ladder.metresPerSecond = {0.1 + 0.2, 1e-300 + 860};
    ladder.source.kind = StringSource::Kind::Ladder;
    ShotStringRow live;
    live.live = true;
    live.metresPerSecond = {850};
    document.rows = {file, ladder, live};
    return document;
}

void ExpectSameRows(const QList<ShotStringRow>& read, const QList<ShotStringRow>& written) {
    ASSERT_EQ(read.size(), written.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].name, written[i].name);
        EXPECT_EQ(read[i].included, written[i].included);
        EXPECT_EQ(read[i].when, written[i].when);
        EXPECT_EQ(read[i].metresPerSecond, written[i].metresPerSecond); // exactly, bit for bit
        EXPECT_EQ(read[i].typedValue, written[i].typedValue);
        EXPECT_EQ(read[i].notes, written[i].notes);
        EXPECT_EQ(read[i].source.kind, written[i].source.kind);
        EXPECT_EQ(read[i].source.path, written[i].source.path);
        EXPECT_EQ(read[i].source.index, written[i].source.index);
        EXPECT_EQ(read[i].source.digest, written[i].source.digest);
    }
}

} // namespace

TEST(StringsFile, RoundTripKeepsEverythingButTheLiveRow) {
    QTemporaryDir dir;
    const QString source = WriteUnder(dir.path(), "card/SR0001 Report.csv", LabRadarReport("0001", {"2811"}));
    const StringsDocument written = Document(source);
    const QString path = dir.filePath("ladder." + kStringsFileSuffix);
    ASSERT_EQ(SaveStringsFile(written, path), "");
    const StringsFileRead read = ReadStringsFile(path);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_TRUE(read.notices.isEmpty()) << read.notices.join('\n').toStdString();
    EXPECT_EQ(read.document.variable.name, "Seating depth");
    EXPECT_EQ(read.document.variable.unit, "in");
    EXPECT_EQ(read.document.details, written.details);
    EXPECT_EQ(read.document.choices.mode, StringsGraphMode::MeanCi);
    EXPECT_FALSE(read.document.choices.fitLine);
    EXPECT_TRUE(read.document.choices.flatSpots);
    ExpectSameRows(read.document.rows, written.rows.mid(0, 2));
    EXPECT_TRUE(IsStringsFile(path));
    EXPECT_FALSE(IsStringsFile(source));
}

TEST(StringsFile, AFolderMovedAsAWholeStillFindsItsSources) {
    QTemporaryDir dir;
    const QString source =
        WriteUnder(dir.path(), "a/card/SR0001 Report.csv", LabRadarReport("0001", {"2811"}));
    ASSERT_EQ(SaveStringsFile(Document(source), dir.filePath("a/l." + kStringsFileSuffix)), "");
    ASSERT_TRUE(QDir(dir.path()).rename("a", "b"));
    const StringsFileRead read = ReadStringsFile(dir.filePath("b/l." + kStringsFileSuffix));
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_TRUE(read.notices.isEmpty()) << read.notices.join('\n').toStdString();
    EXPECT_EQ(read.document.rows[0].source.path, dir.filePath("b/card/SR0001 Report.csv"));
}

TEST(StringsFile, AMovedOrChangedSourceIsNamedAndItsRowKeepsItsShots) {
    QTemporaryDir dir;
    const QString moved = WriteUnder(dir.path(), "SR0001 Report.csv", LabRadarReport("0001", {"2811"}));
    const QString changed = WriteUnder(dir.path(), "SR0002 Report.csv", LabRadarReport("0002", {"2820"}));
    StringsDocument document = Document(moved);
    ShotStringRow second = document.rows[0];
    second.source = {StringSource::Kind::File, changed, 0, "LabRadar report", FileDigest(changed)};
    second.when = {};
    document.rows = {document.rows[0], second};
    const QString path = dir.filePath("l." + kStringsFileSuffix);
    ASSERT_EQ(SaveStringsFile(document, path), "");
    QFile::remove(moved);
    WriteFileBytes(changed, LabRadarReport("0002", {"2820", "2990"}));

    const StringsFileRead read = ReadStringsFile(path);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    ASSERT_EQ(read.notices.size(), 2);
    EXPECT_EQ(read.notices[0], moved + ": not found (moved or deleted since the strings file was saved); its "
                                       "row keeps the 3 shots it had");
    EXPECT_EQ(read.notices[1], changed + ": changed since the strings file was saved; its row keeps the 3 "
                                         "shots it had");
    EXPECT_EQ(read.document.rows[1].metresPerSecond, document.rows[1].metresPerSecond);
}

TEST(StringsFile, Refusals) {
    const QByteArray head = R"({"format": "VELORA strings", "version": 1, )";
    const struct {
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"", "not a VELORA strings file"},
        {"{\"format\": \"VELORA strings\", ", "not a VELORA strings file ("},
        {"[1, 2]", "not a VELORA strings file"},
        {R"({"format": "other", "version": 1, "strings": []})", "not a VELORA strings file"},
        {R"({"format": "VELORA strings", "strings": []})", "format version is missing"},
        {R"({"format": "VELORA strings", "version": 1.5, "strings": []})", "format version is missing"},
        {R"({"format": "VELORA strings", "version": 2, "strings": []})",
         "written by a newer VELORA (format version 2; this one reads up to 1)"},
        {head + R"("strings": {}})", "lists no strings"},
        {head + R"("strings": [3]})", "string 1 is not an object"},
        {head + R"("strings": [{"source": {"kind": "file"}}]})", "string 1: no velocities"},
        {head + R"("strings": [{"source": {"kind": "series"}, "velocities_mps": [800, "801"]}]})",
         "string 1: velocity 2 is not a positive"},
        {head + R"("strings": [{"source": {"kind": "series"}, "velocities_mps": [800, -1]}]})",
         "string 1: velocity 2 is not a positive"},
        {head + R"("strings": [{"velocities_mps": [800], "value": "44"}]})",
         "string 1: the value is not a number"},
        {head + R"("strings": [{"velocities_mps": [800], "date": "yesterday"}]})", "string 1: the date"},
        {head + R"("strings": [{"velocities_mps": [800], "source": {"kind": "cloud"}}]})",
         "unknown source kind"},
        {head + R"("graph": {"mode": "pie"}, "strings": []})", "unknown graph mode \"pie\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        const StringsFileRead read = ParseStringsDocument(c.bytes, "/tmp/x.velstrings");
        EXPECT_FALSE(read.ok());
        EXPECT_TRUE(read.error.startsWith(c.says) || read.error.contains(c.says)) << read.error.toStdString();
        EXPECT_TRUE(read.document.rows.isEmpty());
    }
    EXPECT_EQ(ReadStringsFile("/nonexistent/x.velstrings").error, "No such file or directory");
    // The smallest file that reads: no strings, the defaults for the rest.
    const StringsFileRead empty = ParseStringsDocument(head + R"("strings": []})", "/tmp/x.velstrings");
    ASSERT_TRUE(empty.ok()) << empty.error.toStdString();
    EXPECT_EQ(empty.document.variable.name, "Charge weight");
}
