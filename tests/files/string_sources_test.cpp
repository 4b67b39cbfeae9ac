/*
 * Tests the way from a folder to rows of shots: listing the readable shot files on a device's
 * card, then turning each file into one row for each string. A listing reports what it skipped and
 * can be cancelled by a callback. A row carries its velocities in metres per second, a name to
 * show, and the source it came from: path, index in the file, digest and reader. Failures come
 * back as an error text instead of rows.
 */
#include "files/string_sources.h"

#include "support/device_files.h"
#include "support/device_folder.h"
#include "support/saved_shot_file.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Metres per second in one foot per second; the expected values are written as file speed times
// this factor.
constexpr double kFps = 0.3048;

// The temporary folder has a different path on each run, so listings are compared relative to it.
QStringList Relative(const QString& root, const QStringList& paths) {
    QStringList relative;
    for (const QString& path : paths)
        relative.append(QDir(root).relativeFilePath(path));
    return relative;
}

} // namespace

TEST(ListShotFiles, ReadsACardAsTheDevicesWriteItAndCountsWhatItSkips) {
    QTemporaryDir dir;
    WriteMixedCard(dir.path());
    const FolderListing listing = ListShotFiles(dir.path());
    ASSERT_TRUE(listing.error.isEmpty());
    EXPECT_EQ(
        Relative(dir.path(), listing.files),
        (QStringList{"LBR/SR0001/SR0001 Report.csv", "LBR/SR0002/SR0002 Report.csv", "MAGNETO/LOG.CSV"}));
    // The three track files and two unknown ones are counted apart, and do not appear among the
    // files above.
    EXPECT_EQ(listing.trackFiles, 3);
    EXPECT_EQ(listing.unknownFiles, 2);
    EXPECT_EQ(SkippedText(listing), "3 track files and 2 unknown files skipped");
}

TEST(ListShotFiles, Refusals) {
    QTemporaryDir dir;
    EXPECT_EQ(ListShotFiles(dir.filePath("missing")).error, "No such file or directory");
    const QString file = WriteUnder(dir.path(), "a.csv", "1\n");
    EXPECT_FALSE(ListShotFiles(file).error.isEmpty());
    // A listing asked to stop stops.
    for (int i = 0; i < 200; ++i)
        WriteUnder(dir.path(), QString("many/%1.txt").arg(i), "800\n");
    // The callback asks for a stop from the first time it is called. The check allows some files
    // to have been collected by then, but not all 200.
    const FolderListing stopped = ListShotFiles(dir.path(), [] { return true; });
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_LT(stopped.files.size(), 200);
    EXPECT_EQ(SkippedText(FolderListing()), "");
}

TEST(ReadStringSource, EachStringOfADeviceFileIsARowInTheFilesOrder) {
    QTemporaryDir dir;
    WriteMixedCard(dir.path());
    const SourceRead log = ReadStringSource(dir.filePath("MAGNETO/LOG.CSV"), SpeedUnit::MetresPerSecond);
    ASSERT_TRUE(log.ok()) << log.error.toStdString();
    ASSERT_EQ(log.rows.size(), 2);
    EXPECT_EQ(log.rows[0].source.index, 0);
    EXPECT_EQ(log.rows[1].source.index, 1);
    // The log's own ft/s wins over the m/s passed in: 2830 * 0.3048 = 862.584.
    EXPECT_EQ(log.rows[1].metresPerSecond, (QList<double>{2830 * kFps, 2838 * kFps}));
    EXPECT_EQ(log.rows[0].source.path, dir.filePath("MAGNETO/LOG.CSV"));
    // The digest in a row must equal one taken directly from the file, so that a row can be
    // matched to the file's contents.
    EXPECT_EQ(log.rows[0].source.digest, FileDigest(dir.filePath("MAGNETO/LOG.CSV")));
    EXPECT_FALSE(log.rows[0].source.reader.isEmpty());

    const SourceRead report =
        ReadStringSource(dir.filePath("LBR/SR0001/SR0001 Report.csv"), SpeedUnit::MetresPerSecond);
    ASSERT_TRUE(report.ok()) << report.error.toStdString();
    ASSERT_EQ(report.rows.size(), 1);
    EXPECT_EQ(report.rows[0].metresPerSecond, (QList<double>{2811 * kFps, 2805 * kFps, 2817 * kFps}));
    EXPECT_EQ(report.rows[0].when.date(), QDate(2024, 5, 18));
}

// As in the choice dialog and --stats, so that --compare's table and the strings window never show two rows
// of one name.
TEST(ReadStringSource, StringsSharingATitleAreToldApartByTheirDates) {
    const SourceRead read = ReadStringSource(DeviceFilePath(DeviceFiles::kShotViewXlsx), SpeedUnit::MetresPerSecond);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    QStringList names;
    for (const ShotStringRow& row : read.rows)
        names.append(row.name);
    // Only the repeated title gets its date and time added; the unique one stays as it is. The
    // rows keep the file's order, with the later date first here.
    EXPECT_EQ(names, QStringList({"308 Win 175 SMK (2024-09-21 16:40)", "22 LR Standard",
                                  "308 Win 175 SMK (2024-09-14 10:15)"}));
}

TEST(ReadStringSource, VeloraFilesAreOneRowNamedAfterTheFile) {
    QTemporaryDir dir;
    // The name contains a dot on purpose: only the last suffix may go, since cutting at the first
    // dot would leave "44".
    const QString csv =
        WriteUnder(dir.path(), "44.6gr.csv", SavedCsvBytes({"2801", "2811"}, {false, false, 0}));
    const SourceRead read = ReadStringSource(csv, SpeedUnit::MetresPerSecond);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    ASSERT_EQ(read.rows.size(), 1);
    EXPECT_EQ(read.rows[0].name, "44.6gr");
    EXPECT_NEAR(read.rows[0].metresPerSecond[0], 2801 * kFps, 1e-9);
    // A plain text file names no unit, so here the ft/s passed in decides: 800.5 becomes about
    // 243.99 m/s.
    const QString txt = WriteUnder(dir.path(), "b.txt", "800.5\n801.5\n");
    EXPECT_EQ(ReadStringSource(txt, SpeedUnit::FeetPerSecond).rows[0].metresPerSecond,
              (QList<double>{800.5 * kFps, 801.5 * kFps}));
}

TEST(ReadStringSource, UnreadableFilesSayWhy) {
    QTemporaryDir dir;
    const SourceRead missing = ReadStringSource(dir.filePath("none.csv"), SpeedUnit::MetresPerSecond);
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.rows.isEmpty());
    const QString track = WriteUnder(dir.path(), "TRK/Shot0001 Track.csv", LabRadarTrack());
    EXPECT_TRUE(IsTrackFile(track));
    // A file of zero bytes must count as a failure with a message, not as a successful read
    // without rows.
    const QString empty = WriteUnder(dir.path(), "empty.csv", "");
    const SourceRead nothing = ReadStringSource(empty, SpeedUnit::MetresPerSecond);
    EXPECT_FALSE(nothing.ok());
    EXPECT_FALSE(nothing.error.isEmpty());
}
