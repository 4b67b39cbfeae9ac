// The intake queue: its pause refuses both producer forms and empties what waits, under the producers' lock.
#include "links/pending_queue.h"

#include <gtest/gtest.h>
#include <thread>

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
