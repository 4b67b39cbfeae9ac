// The child-process runner: answers come back whole, and a child that dies, stops early or hangs costs only
// its own answer.
#include "files/run_apart.h"

#include <QElapsedTimer>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

TEST(RunApart, HandsBackWhatTheWorkWrote) {
    // Larger than a pipe's buffer, so the parent must read while the child still writes.
    QByteArray big(3 * 1024 * 1024, 'x');
    big[12345] = 'y';
    for (const QByteArray& expected : {QByteArray(), QByteArray("one sheet"), big}) {
        const ApartResult result = RunApart([&expected] { return expected; }, 10s);
        EXPECT_EQ(result.outcome, ApartOutcome::Done);
        EXPECT_EQ(result.output, expected);
    }
}

TEST(RunApart, AChildThatDiesGivesNoAnswer) {
    const struct {
        const char* name;
        std::function<QByteArray()> work;
    } cases[] = {
        {"segmentation fault", [] { std::raise(SIGSEGV); return QByteArray("late"); }},
        {"abort", []() -> QByteArray { std::abort(); }},
        {"exit before answering", []() -> QByteArray { ::_exit(0); }},
        {"exit with an error", []() -> QByteArray { ::_exit(3); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ApartResult result = RunApart(c.work, 10s);
        EXPECT_EQ(result.outcome, ApartOutcome::Failed);
        EXPECT_TRUE(result.output.isEmpty());
    }
}

TEST(RunApart, AChildPastItsDeadlineIsStopped) {
    QElapsedTimer clock;
    clock.start();
    const ApartResult result = RunApart(
        [] {
            std::this_thread::sleep_for(60s);
            return QByteArray("too late");
        },
        200ms);
    EXPECT_EQ(result.outcome, ApartOutcome::TimedOut);
    EXPECT_TRUE(result.output.isEmpty());
    // Stopped, not waited for: the sleep alone would take a minute.
    EXPECT_LT(clock.elapsed(), 30000);
}

} // namespace
