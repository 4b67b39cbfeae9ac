// The shot files' state: LOAD's merge with the filter and the times, FILTER's kept places, the live filter and
// the autosave queue's resets.
#include "files/shot_files.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QDateTime kT0(QDate(2026, 12, 15), QTime(9, 0, 0));

// Files whose [FILTER] section holds the given rules.
ShotFiles FilesWithRules(const QTemporaryDir& dir, const QByteArray& filter) {
    const QString path = dir.filePath("velora.ini");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[FILTER]\r\n" + filter);
    file.close();
    ShotFiles files;
    files.LoadShotFilter(IniFile(path));
    return files;
}

} // namespace

TEST(ShotFiles, LoadAppendsTheAcceptedTextsAndKeepsTimesOnlyWhereTheyPair) {
    QTemporaryDir dir;
    const QList<QDateTime> listedTimes = {kT0, kT0.addSecs(10)};
    const QList<QDateTime> loadedTimes = {kT0.addSecs(20), kT0.addSecs(30), kT0.addSecs(40)};

    const ShotFiles plain = FilesWithRules(dir, "Filter=0\r\nShots=S(~)\r\nVelocity=V(~)\r\n");
    const LoadMerge all = plain.MergeLoaded({"300", "301"}, listedTimes, {"310", "290", "320"}, loadedTimes);
    EXPECT_FALSE(all.filtered);
    EXPECT_EQ(all.merged, QStringList({"300", "301", "310", "290", "320"}));
    EXPECT_EQ(all.times, listedTimes + loadedTimes);

    // Numbers 3, 4, 5 continue the list: S(3~) drops the first loaded text, and the file's times go with it.
    const ShotFiles numbered = FilesWithRules(dir, "Filter=1\r\nShots=S(3~)\r\nVelocity=V(~)\r\n");
    const LoadMerge some = numbered.MergeLoaded({"300", "301"}, listedTimes, {"310", "290", "320"}, loadedTimes);
    EXPECT_TRUE(some.filtered);
    EXPECT_EQ(some.accepted, QStringList({"290", "320"}));
    EXPECT_EQ(some.times, listedTimes + QList<QDateTime>(2));

    // Listed texts without their times (a hand edit, a tool result) have none.
    const LoadMerge untimed = plain.MergeLoaded({"300", "301"}, {}, {"310"}, {kT0});
    EXPECT_EQ(untimed.times, QList<QDateTime>({{}, {}, kT0}));
}

TEST(ShotFiles, FilterKeepsThePlacesOfTheShotsItKeeps) {
    QTemporaryDir dir;
    const ShotFiles files = FilesWithRules(dir, "Filter=0\r\nShots=S(~)\r\nVelocity=V<300~310>\r\n");
    const FilterKeep kept = files.FilterListed({"299", "300", "305", "311", "310"});
    EXPECT_EQ(kept.texts, QStringList({"300", "305", "310"}));
    EXPECT_EQ(kept.positions, QList<qsizetype>({1, 2, 4}));
}

TEST(ShotFiles, TheLiveFilterJudgesOnlyWhenEnabledWithALiveRule) {
    QTemporaryDir dir;
    const struct {
        QByteArray rules;
        bool rejects;
    } cases[] = {
        {"Filter=1\r\nShots=S(~)\r\nVelocity=V(300~310)+\r\n", true},
        {"Filter=1\r\nShots=S(~)\r\nVelocity=V(300~310)\r\n", false}, // not marked for live shots
        {"Filter=0\r\nShots=S(~)\r\nVelocity=V(300~310)+\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rules.toStdString());
        EXPECT_EQ(FilesWithRules(dir, c.rules).LiveFilterRejects(1, 320), c.rejects);
        EXPECT_FALSE(FilesWithRules(dir, c.rules).LiveFilterRejects(1, 305));
    }
}

TEST(ShotFiles, AutosaveResetsKeepWhatLoadGaveUnlessAskedNotTo) {
    QTemporaryDir dir;
    const QString path = dir.filePath("velora.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[AUTOSAVE]\r\nAUT=100\r\n");
    file.close();
    IniFile ini(path);

    ShotFiles files;
    files.StartAutosaveFrom({"300"}, {kT0});
    EXPECT_EQ(files.AutosaveShot("301", ini, {}, kT0), QString()); // queued, nothing due yet
    EXPECT_EQ(files.autosave().pending, QStringList({"301"}));

    files.ResetAutosave(false);
    EXPECT_TRUE(files.autosave().pending.isEmpty());
    EXPECT_EQ(files.autosave().base, QStringList({"300"}));
    files.ResetAutosave(true);
    EXPECT_TRUE(files.autosave().base.isEmpty());
    EXPECT_TRUE(files.autosave().baseTimes.isEmpty());
}

TEST(ShotFiles, LiveShotsCountUntilTheyAreSavedOrCleared) {
    ShotFiles files;
    EXPECT_EQ(files.unsavedShots(), 0);
    files.NoteLiveShot();
    files.NoteLiveShot();
    EXPECT_EQ(files.unsavedShots(), 2);
    files.ForgetUnsavedShots();
    EXPECT_EQ(files.unsavedShots(), 0);
    EXPECT_EQ(UnsavedShotsText(1, true), "1 new shot is not saved.\nSave it before closing?");
    EXPECT_EQ(UnsavedShotsText(3, false), "3 new shots are not saved.\nSave them before clearing?");
}
