// The intake queue: its pause, its cap on unread lines, the slices a drain takes and the one notice a flood
// leaves pending.
#include "links/pending_queue.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(PendingShotQueue, PausingAndResumingEmptyTheQueueAndPauseRefusesBothProducers) {
    for (const bool resume : {false, true}) {
        PendingShotQueue queue;
        EXPECT_TRUE(queue.push("301"));
        queue.setPaused(true);
        EXPECT_TRUE(queue.paused());
        EXPECT_EQ(queue.size(), 0u);
        int posts = 0;
        EXPECT_FALSE(queue.push("302"));
        EXPECT_FALSE(queue.push("303", [&posts] { ++posts; }));
        EXPECT_EQ(posts, 0);
        EXPECT_EQ(queue.size(), 0u);
        if (!resume)
            continue;
        queue.setPaused(false);
        EXPECT_FALSE(queue.paused());
        EXPECT_TRUE(queue.push("304", [&posts] { ++posts; }));
        EXPECT_EQ(posts, 1);
        EXPECT_EQ(queue.takeAll(), std::deque<QString>({"304"}));
    }
}

// A producer that saw the queue open may not add a line after a pause has emptied it.
TEST(PendingShotQueue, NoLineSurvivesAPauseThatRacesAProducer) {
    for (int round = 0; round < 200; ++round) {
        PendingShotQueue queue;
        std::thread producer([&queue] {
            for (int i = 0; i < 50; ++i)
                queue.push(QString::number(i));
        });
        queue.setPaused(true);
        producer.join();
        EXPECT_EQ(queue.size(), 0u) << round;
    }
}

TEST(PendingShotQueue, TakeUpToHandsOutTheOldestLinesInTheirOrder) {
    PendingShotQueue queue;
    for (int i = 1; i <= 10; ++i)
        queue.push(QString::number(i));
    EXPECT_EQ(queue.takeUpTo(4), std::deque<QString>({"1", "2", "3", "4"}));
    EXPECT_EQ(queue.takeUpTo(3), std::deque<QString>({"5", "6", "7"}));
    EXPECT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue.takeUpTo(100), std::deque<QString>({"8", "9", "10"}));
    EXPECT_EQ(queue.takeUpTo(1), std::deque<QString>());
}

// Past the cap the newest lines are refused and counted once; a paused queue refuses without counting.
TEST(PendingShotQueue, TheCapKeepsTheOldestLinesAndCountsTheRefusedOnes) {
    PendingShotQueue queue(3);
    for (const char* line : {"1", "2", "3"})
        EXPECT_TRUE(queue.push(line));
    int posts = 0;
    EXPECT_FALSE(queue.push("4"));
    EXPECT_FALSE(queue.push("5", [&posts] { ++posts; }));
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(queue.takeDroppedCount(), 2u);
    EXPECT_EQ(queue.takeDroppedCount(), 0u);
    EXPECT_EQ(queue.takeUpTo(1), std::deque<QString>({"1"}));
    EXPECT_TRUE(queue.push("6"));
    EXPECT_FALSE(queue.push("7"));
    queue.setPaused(true);
    EXPECT_FALSE(queue.push("8"));
    EXPECT_EQ(queue.takeDroppedCount(), 1u);
}

TEST(PendingShotQueue, TheDefaultCapIsAMillionUnreadLines) {
    PendingShotQueue queue;
    const QString line = QStringLiteral("300 m/s");
    std::size_t queued = 0;
    for (std::size_t i = 0; i < kMaxUnreadMeterLines + 3; ++i)
        queued += queue.push(line) ? 1 : 0;
    EXPECT_EQ(kMaxUnreadMeterLines, 1000000u);
    EXPECT_EQ(queued, kMaxUnreadMeterLines);
    EXPECT_EQ(queue.size(), kMaxUnreadMeterLines);
    EXPECT_EQ(queue.takeDroppedCount(), 3u);
}

TEST(PendingShotQueue, OneDrainNoticeIsOutstandingUntilTheNextTake) {
    PendingShotQueue queue;
    EXPECT_TRUE(queue.claimDrainNotice());
    EXPECT_FALSE(queue.claimDrainNotice());
    queue.push("301");
    EXPECT_FALSE(queue.claimDrainNotice());
    queue.takeUpTo(0);
    EXPECT_TRUE(queue.claimDrainNotice());
    queue.takeAll();
    EXPECT_TRUE(queue.claimDrainNotice());
}

// A consumer that takes a small slice per notice and gives itself a notice while lines remain, as the window
// does, takes every line of a racing producer that only gives the notices it claims.
TEST(PendingShotQueue, NoLineIsLeftWithoutANoticeWhenProducerAndSlicedTakesRace) {
    constexpr int kLines = 20000;
    PendingShotQueue queue;
    std::atomic<int> notices{0};
    std::atomic<bool> producerDone{false};
    std::thread producer([&] {
        for (int i = 0; i < kLines; ++i) {
            queue.push(QString::number(i));
            if (queue.claimDrainNotice())
                ++notices;
        }
        producerDone.store(true);
    });
    std::vector<int> taken;
    while (true) {
        const bool finished = producerDone.load();
        if (notices.load() == 0) {
            if (finished)
                break;
            std::this_thread::yield();
            continue;
        }
        --notices;
        for (const QString& line : queue.takeUpTo(7))
            taken.push_back(line.toInt());
        if (queue.size() > 0 && queue.claimDrainNotice())
            ++notices;
    }
    producer.join();
    EXPECT_EQ(queue.size(), 0u);
    ASSERT_EQ(taken.size(), static_cast<std::size_t>(kLines));
    for (int i = 0; i < kLines; ++i)
        ASSERT_EQ(taken[i], i);
}
