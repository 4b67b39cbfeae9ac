// The shot list's text box: log lines kept apart from shot lines through additions and cuts, in the box alone
// and in the window.
#include "app/MemoBox.h"
#include "core/shot_limits.h"
#include "support/FormFixture.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

TEST(MemoBoxLog, LogLinesAreShownButAreNoShotLines) {
    MemoBox memo;
    memo.addLine("300");
    memo.addLogLine("01 FF 20");
    memo.addLine("301");
    EXPECT_EQ(memo.lines(), QStringList({"300", "01 FF 20", "301"}));
    EXPECT_EQ(memo.shotLines(), QStringList({"300", "301"}));
    EXPECT_FALSE(memo.isLogLine(0));
    EXPECT_TRUE(memo.isLogLine(1));
    EXPECT_FALSE(memo.isLogLine(2)); // the line after a log line is a line of its own kind
    EXPECT_EQ(memo.lineOfShot(0), 0);
    EXPECT_EQ(memo.lineOfShot(1), 2);
    EXPECT_EQ(memo.lineOfShot(2), -1);
    EXPECT_EQ(memo.shotText(), QStringLiteral("300\n301"));

    memo.setLines({"310", "311"});
    EXPECT_EQ(memo.shotText(), memo.toPlainText());
}

TEST(MemoBoxLog, CuttingTheFirstLinesCountsTheShotsAndKeepsTheMarks) {
    const struct {
        int cut;
        int shotsCut;
        QStringList shotsLeft;
    } cases[] = {
        {1, 0, {"300", "301"}}, // the log line goes, the shot after it stays a shot
        {2, 1, {"301"}},        // then the next log line leads and stays a log line
        {3, 1, {"301"}},
        {5, 2, {}}, // more than there are
    };
    for (const auto& c : cases) {
        MemoBox memo;
        memo.addLogLine("Connected");
        memo.addLine("300");
        memo.addLogLine("01 FF 20");
        memo.addLine("301");
        EXPECT_EQ(memo.deleteFirstLines(c.cut), c.shotsCut) << c.cut;
        EXPECT_EQ(memo.shotLines(), c.shotsLeft) << c.cut;
    }
}

namespace {

// A list written as a string: 's' a shot line, 'L' a log line, numbered in order ("s0", "L1", ...).
void Fill(MemoBox& memo, const QString& kinds) {
    for (int i = 0; i < kinds.size(); ++i) {
        const QString text = kinds[i] + QString::number(i);
        if (kinds[i] == u'L')
            memo.addLogLine(text);
        else
            memo.addLine(text);
    }
}

// The list read back in the same notation: each line's text, log lines checked by their mark.
QString Kinds(const MemoBox& memo) {
    QStringList lines;
    for (int i = 0; i < memo.lineCount(); ++i) {
        const bool marked = memo.isLogLine(i);
        EXPECT_EQ(marked, memo.line(i).startsWith(u'L')) << memo.line(i).toStdString();
        lines << memo.line(i);
    }
    return lines.join(u' ');
}

} // namespace

// The cut counts shot lines only: log lines neither trigger it nor take the place of a kept shot.
TEST(MemoBoxCut, TheCutOfShotsCountsShotLinesOnly) {
    const struct {
        const char* list;
        int threshold;
        int kept;
        int shotsCut;
        const char* left;
    } cases[] = {
        {"sssss", 4, 2, 3, "s3 s4"},
        {"ssss", 4, 2, 0, "s0 s1 s2 s3"},                   // not past the threshold
        {"LLLsLLsLs", 4, 2, 0, "L0 L1 L2 s3 L4 L5 s6 L7 s8"}, // many lines, few shots
        {"LsLsLsLsLs", 4, 2, 3, "L6 s7 L8 s9"},            // the log line after the last shot cut stays
        {"ssLLsss", 4, 3, 2, "L2 L3 s4 s5 s6"},
        {"sssssLLLL", 4, 4, 1, "s1 s2 s3 s4 L5 L6 L7 L8"},
    };
    for (const auto& c : cases) {
        MemoBox memo;
        Fill(memo, c.list);
        EXPECT_EQ(memo.cutOldestShots(c.threshold, c.kept), c.shotsCut) << c.list;
        EXPECT_EQ(Kinds(memo), c.left) << c.list;
    }
}

// The box keeps its count of log lines through its own edits; any other edit makes it count again.
TEST(MemoBoxCut, TheCountOfLogLinesFollowsEveryEdit) {
    MemoBox memo;
    Fill(memo, "LLsss");
    EXPECT_EQ(memo.cutOldestShots(3, 2), 0);
    memo.setLines({"s0", "s1", "s2", "s3"}); // no log line left
    EXPECT_EQ(memo.cutOldestShots(3, 2), 2);
    EXPECT_EQ(Kinds(memo), "s2 s3");
    memo.addLogLine("L4");
    memo.addLine("s5");
    memo.addLine("s6");
    EXPECT_EQ(memo.cutOldestShots(3, 2), 2);
    EXPECT_EQ(Kinds(memo), "L4 s5 s6");
}

TEST(MemoBoxCut, OnlyTheOldestLogLinesGoWhenThereAreTooMany) {
    const struct {
        const char* list;
        int kept;
        const char* left;
    } cases[] = {
        {"LsLsL", 3, "L0 s1 L2 s3 L4"},
        {"LsLsL", 2, "s1 L2 s3 L4"},
        {"LsLsL", 1, "s1 s3 L4"},
        {"LsLsL", 0, "s1 s3"},
        {"sLLs", 0, "s0 s3"},
        {"LLLL", 1, "L3"},
    };
    for (const auto& c : cases) {
        MemoBox memo;
        Fill(memo, c.list);
        memo.dropOldestLogLines(c.kept);
        EXPECT_EQ(Kinds(memo), c.left) << c.list << " " << c.kept;
    }
}

// Only the person's edits count as edits of the list: the program's own, its log included, do not.
TEST(MemoBoxEdits, OnlyThePersonsEditsAreReported) {
    MemoBox memo;
    int reported = 0;
    QObject::connect(&memo, &MemoBox::userEdited, [&reported] { ++reported; });

    memo.replaceLines({"300", "301"});
    memo.appendLog("Connected\r\n");
    {
        const MemoBox::ProgramEdit own(&memo);
        memo.addLine("302");
        memo.setLine(0, "299");
    }
    EXPECT_EQ(reported, 0);
    EXPECT_EQ(memo.lines(), QStringList({"299", "301", "Connected", "302"})); // line ends dropped
    EXPECT_TRUE(memo.isLogLine(2));

    memo.addLine("303"); // outside every program edit: as if typed
    EXPECT_GT(reported, 0);
    memo.appendLog("\r\n"); // nothing to log: the list stays as it is
    EXPECT_EQ(memo.lineCount(), 5);
}

TEST(MemoBoxEdits, TheLogKeepsItsNewestLines) {
    MemoBox memo;
    memo.addLine("300");
    for (int i = 0; i < MemoBox::kKeptLogLines + 2; ++i)
        memo.appendLog(QString::number(i));
    EXPECT_EQ(memo.shotLines(), QStringList({"300"}));
    EXPECT_EQ(memo.lineCount(), MemoBox::kKeptLogLines + 1);
    EXPECT_EQ(memo.line(1), QStringLiteral("2"));
    EXPECT_EQ(memo.line(memo.lineCount() - 1), QString::number(MemoBox::kKeptLogLines + 1));
}

namespace {

// The window with `shots` shots from the meter in its list, followed by `logLines` lines of its log.
void FillShotList(FormFixture& fixture, int shots, int logLines) {
    QStringList lines;
    for (int i = 0; i < shots; ++i)
        lines << QString::number(300 + i % 50);
    fixture.feed(lines);
    for (int i = 0; i < logLines; ++i)
        fixture.form().Log(QStringLiteral("Connected %1").arg(i));
    QCoreApplication::processEvents();
    ASSERT_EQ(fixture.form().Memo1->lineCount(), shots + logLines);
    ASSERT_EQ(fixture.form().shotSession().shotCount(), shots);
}

int LogLines(const MemoBox& memo) {
    return memo.lineCount() - int(memo.shotLines().size());
}

} // namespace

TEST(ShotListCut, LogLinesTakeNoPlaceOfTheKeptShots) {
    FormFixture fixture;
    TForm1& form = fixture.form();
    FillShotList(fixture, kShotCutThreshold, 150);
    fixture.feed({QStringLiteral("349")});
    EXPECT_EQ(form.Memo1->shotLines().size(), kKeptShots);
    EXPECT_EQ(form.shotSession().shotCount(), kKeptShots);
    EXPECT_EQ(LogLines(*form.Memo1), 150); // all newer than the shots cut
    EXPECT_EQ(form.Memo1->line(form.Memo1->lineCount() - 1), form.Memo1->shotLines().back());
}

TEST(ShotListCut, ALogLineCutsNoShot) {
    FormFixture fixture;
    TForm1& form = fixture.form();
    FillShotList(fixture, kShotCutThreshold, 1);
    EXPECT_EQ(form.Memo1->shotLines().size(), kShotCutThreshold);
}
