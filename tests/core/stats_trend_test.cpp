#include "core/stats_trend.h"

#include <gtest/gtest.h>

namespace {

QDateTime At(int h, int m, int s) {
    return QDateTime(QDate(2026, 12, 15), QTime(h, m, s));
}

TEST(StatsTrend, SecondsFromTheFirstShotWhenEveryShotHasATime) {
    StatsViewInput input;
    input.values = {300, 301, 302};
    input.shotNumbers = {1, 2, 3};
    input.times = {At(8, 0, 0), At(8, 0, 12), At(8, 2, 0)};
    const StatsTrend trend = MakeStatsTrend(input);
    EXPECT_TRUE(trend.overTime());
    EXPECT_EQ(trend.origin, At(8, 0, 0));
    EXPECT_EQ(trend.x, (QList<double>{0, 12, 120}));
    EXPECT_EQ(trend.y, input.values);
}

TEST(StatsTrend, ShotNumbersWhenAnyTimeIsMissing) {
    const struct {
        QList<QDateTime> times;
        QList<double> shotNumbers;
        QList<double> x;
    } cases[] = {
        {{}, {4, 5, 6}, {4, 5, 6}},
        {{At(8, 0, 0), QDateTime(), At(8, 0, 2)}, {4, 5, 6}, {4, 5, 6}},
        {{At(8, 0, 0), At(8, 0, 1)}, {4, 5, 6}, {4, 5, 6}}, // times of another length
        {{}, {}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        StatsViewInput input;
        input.values = {300, 301, 302};
        input.times = c.times;
        input.shotNumbers = c.shotNumbers;
        const StatsTrend trend = MakeStatsTrend(input);
        EXPECT_FALSE(trend.overTime());
        EXPECT_EQ(trend.x, c.x);
    }
}

TEST(StatsTrend, TheEarliestTimeIsTheOriginEvenOutOfOrder) {
    StatsViewInput input;
    input.values = {300, 301};
    input.times = {At(8, 0, 30), At(8, 0, 0)};
    const StatsTrend trend = MakeStatsTrend(input);
    EXPECT_EQ(trend.x, (QList<double>{30, 0}));
}

} // namespace
