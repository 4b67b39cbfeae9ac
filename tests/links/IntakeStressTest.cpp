// Several link threads hammering the intake while the window drains, pauses and resumes intake, and closes:
// no line is lost while intake runs, none arrives twice or out of its producer's order, and none arrives
// while intake is paused or after the close.
#include "FormFixture.h"

#include <QCoreApplication>
#include <QTest>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <vector>

namespace {

constexpr int kProducers = 4;
// All lines of all producers stay below the series' cut, so every arrival is still in the series at the end.
constexpr int kMaxLinesPerProducer = 1000;
constexpr int kRounds = 8;
// Lines per producer and round: pushed while intake runs, racing with the pause, racing with the resume.
constexpr int kRunningLines = 60;
constexpr int kPausingLines = 30;
constexpr int kResumingLines = 10;

// Producer p's line n (from 1) carries p * 10000 + n as its velocity: exact in the series (m/s shown).
QString MeterLine(int producer, int n) {
    return QStringLiteral("%1 m/s nr %2").arg(producer * 10000 + n).arg(n);
}

// Intake phases, advanced only by the window's thread: 4k running, 4k+1 pausing, 4k+2 paused, 4k+3 resuming.
// A producer reads the phase before and after each push, so it knows whether the push lay wholly inside one.
bool Running(unsigned phase) {
    return phase % 4 == 0;
}
bool Paused(unsigned phase) {
    return phase % 4 == 2;
}

struct Push {
    unsigned before = 1; // a pausing phase: "not known" until the producer writes it
    unsigned after = 0;
};

// Even producers behave as the serial reader (queue a few lines, then post once), odd ones as the Bluetooth
// LE handler (queue and post under the lock).
struct Producer {
    Producer(TForm1& form, int id, const std::atomic<unsigned>& phase, const std::atomic<int>& quota)
        : form(form), phase(phase), quota(quota), id(id), pushes(kMaxLinesPerProducer + 1) {}

    void start() {
        thread = std::thread([this] { run(); });
    }
    void join() { thread.join(); }

    void run() {
        for (int n = 1; n <= kMaxLinesPerProducer; ++n) {
            while (n > quota.load())
                std::this_thread::yield();
            Push& push = pushes[n];
            push.before = phase.load();
            if (id % 2 == 0) {
                const bool queued = form.shotIntake().Enqueue(MeterLine(id, n));
                if (queued && n % 3 == 0)
                    form.shotIntake().NotifyLinesWaiting();
            } else {
                // The Bluetooth LE producer's hand-over: queue, and post through the window's wiring of the
                // link while the queue's lock is held.
                form.shotIntake().queue().push(MeterLine(id, n), [this] { emit form.ble()->linesQueued(); });
            }
            push.after = phase.load();
            completed.store(n);
        }
        form.shotIntake().NotifyLinesWaiting();
    }

    TForm1& form;
    const std::atomic<unsigned>& phase;
    const std::atomic<int>& quota; // lines each producer may have pushed so far
    const int id;
    std::atomic<int> completed{0}; // lines whose push has returned
    std::vector<Push> pushes;      // by line number; read after join
    std::thread thread;
};

using Snapshot = std::array<int, kProducers>;

} // namespace

TEST(IntakeStress, ProducersDrainsPausesAndTheCloseKeepEveryLineOnceAndInOrder) {
    FormFixture fixture;
    TForm1& form = fixture.form();
    std::atomic<unsigned> phase{0};
    std::atomic<int> quota{0};
    std::vector<std::unique_ptr<Producer>> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.push_back(std::make_unique<Producer>(form, p, phase, quota));

    // For each running phase: how many lines each producer had pushed when its last drain began. Those lines
    // were in the queue then, so they must have arrived; later ones may fall to the pause's emptying.
    std::map<unsigned, Snapshot> drainedUpTo;
    const auto drainAndRecord = [&] {
        Snapshot snapshot{};
        for (int p = 0; p < kProducers; ++p)
            snapshot[p] = producers[p]->completed.load();
        // A drain takes a slice; draining until the queue is empty takes every snapshot line.
        do
            form.DrainPendingShots();
        while (form.shotIntake().waiting() > 0);
        drainedUpTo[phase.load()] = snapshot;
    };
    const auto advance = [&] { phase.store(phase.load() + 1); };
    // The producers are let go in portions so that each portion races with the step that follows it, however
    // fast this machine adds shots.
    const auto release = [&](int lines) {
        quota.store(std::min(quota.load() + lines, kMaxLinesPerProducer));
    };
    const auto runUntilReleasedArePushed = [&] {
        const auto done = [&] {
            for (const auto& producer : producers) {
                if (producer->completed.load() < quota.load())
                    return false;
            }
            return true;
        };
        while (!done())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    };

    for (auto& producer : producers)
        producer->start();
    for (int round = 0; round < kRounds; ++round) {
        release(kRunningLines);
        runUntilReleasedArePushed();
        release(kPausingLines);
        drainAndRecord();
        advance();
        form.SetIntakePaused(true, false);
        advance();
        runUntilReleasedArePushed();
        release(kResumingLines);
        advance();
        form.SetIntakePaused(false, false);
        advance();
    }
    release(kRunningLines);
    runUntilReleasedArePushed();
    release(kMaxLinesPerProducer);
    drainAndRecord();
    const std::size_t shotsAtClose = form.shotSession().shownMps().size();
    fixture.close();
    runUntilReleasedArePushed();
    for (auto& producer : producers)
        producer->join();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(form.shotSession().shownMps().size(), shotsAtClose) << "nothing is added once closing has begun";

    // Arrivals by producer, in arrival order.
    std::array<std::vector<int>, kProducers> arrived;
    for (double v : form.shotSession().shownMps()) {
        const int value = static_cast<int>(std::lround(v));
        ASSERT_DOUBLE_EQ(v, value);
        const int p = value / 10000;
        ASSERT_GE(p, 0);
        ASSERT_LT(p, kProducers);
        arrived[p].push_back(value % 10000);
    }
    for (int p = 0; p < kProducers; ++p) {
        const Producer& producer = *producers[p];
        const std::vector<int>& lines = arrived[p];
        for (std::size_t i = 1; i < lines.size(); ++i)
            ASSERT_LT(lines[i - 1], lines[i]) << "producer " << p << ": twice or out of order";
        std::vector<bool> present(kMaxLinesPerProducer + 1, false);
        for (int n : lines)
            present[n] = true;
        int mustArrive = 0;
        for (int n = 1; n <= producer.completed.load(); ++n) {
            const Push& push = producer.pushes[n];
            if (push.before != push.after)
                continue; // raced a pause or a resume: either outcome is right
            if (Paused(push.before)) {
                EXPECT_FALSE(present[n]) << "producer " << p << " line " << n << " pushed while paused";
            }
            if (!Running(push.before))
                continue;
            const auto cut = drainedUpTo.find(push.before);
            ASSERT_NE(cut, drainedUpTo.end());
            if (n <= cut->second[p]) {
                ++mustArrive;
                EXPECT_TRUE(present[n]) << "producer " << p << " line " << n << " lost";
            }
        }
        EXPECT_GT(mustArrive, 0) << "producer " << p << " never pushed while intake ran";
    }
}
