// The intake's hand-off: one notice for many producers until the window takes lines, the pause, and the
// report of refused lines at most once a second.
#include "links/shot_intake.h"

#include <gtest/gtest.h>

TEST(ShotIntake, ManyLinesGiveOneNoticeUntilTheWindowTakesThem) {
    ShotIntake intake;
    int notices = 0;
    QObject::connect(&intake, &ShotIntake::linesWaiting, [&notices] { ++notices; });
    for (const QString line : {"300", "301", "302"}) {
        ASSERT_TRUE(intake.Enqueue(line));
        intake.NotifyLinesWaiting();
    }
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(intake.Take(2), std::deque<QString>({"300", "301"}));
    intake.NotifyLinesWaiting();
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(intake.waiting(), 1u);

    intake.SetPaused(true);
    EXPECT_EQ(intake.waiting(), 0u);
    EXPECT_FALSE(intake.Enqueue("303"));
    intake.SetPaused(false);
    EXPECT_TRUE(intake.Enqueue("304"));
}

TEST(ShotIntake, RefusedLinesAreReportedAtMostOnceASecond) {
    ShotIntake intake;
    EXPECT_TRUE(intake.TakeDropReport().isEmpty());
    PendingShotQueue& queue = intake.queue();
    for (std::size_t i = 0; i < kMaxUnreadMeterLines + 3; ++i)
        queue.push(QStringLiteral("1"));
    EXPECT_EQ(intake.TakeDropReport(),
              "Intake: 3 lines from the meter were dropped; more than 1000000 were waiting to be added.");
    queue.push(QStringLiteral("1"));
    EXPECT_TRUE(intake.TakeDropReport().isEmpty()); // within the second: held back, still counted
    intake.Take(kMaxUnreadMeterLines);
}
