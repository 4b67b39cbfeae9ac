// The shot list's text box: log lines kept apart from shot lines through additions and cuts.
#include "app/MemoBox.h"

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
