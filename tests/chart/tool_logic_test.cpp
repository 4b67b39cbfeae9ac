#include "chart/tool_logic.h"

#include "support/decimal_separator_guard.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(ToolTexts, ProcessingAndLockedTexts) {
    const struct {
        int id;
        const char* processing;
        const char* locked;
    } cases[] = {
        {ToolRefresh, "REFRESH: processing...", ""},
        {ToolSym, "SYM: processing...", "SYM: Use refresh to unlock"},
        {ToolCmp, "CMP: processing...", "CMP: Use refresh to unlock"},
        {ToolDv, "dV: processing...", "dV: Use refresh to unlock"},
        {ToolFilter, "FILTER: processing...", ""},
        {0, "", ""},
        {6, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ToolProcessingText(c.id), QString::fromLatin1(c.processing));
        EXPECT_EQ(ToolLockedText(c.id), QString::fromLatin1(c.locked));
        EXPECT_EQ(IsToolProcessingText(QString::fromLatin1(c.processing)), *c.processing != '\0');
        EXPECT_EQ(IsToolLockStatusText(QString::fromLatin1(c.processing)), *c.processing != '\0');
        EXPECT_EQ(IsToolLockStatusText(QString::fromLatin1(c.locked)), *c.locked != '\0');
    }
    EXPECT_FALSE(IsToolLockStatusText(QString()));
    EXPECT_FALSE(IsToolLockStatusText(QStringLiteral("SYM: Mirror 5")));
    EXPECT_FALSE(IsToolLockStatusText(QStringLiteral("RANGE: 3/5")));
    EXPECT_FALSE(IsToolProcessingText(QString()));
    EXPECT_FALSE(IsToolProcessingText(QStringLiteral("SYM: Mirror 5")));
    EXPECT_FALSE(IsToolProcessingText(QStringLiteral("sym: processing...")));
}

TEST(ToolTexts, NewShotsWaitingBehindAResult) {
    const struct {
        int count;
        const char* text;
    } cases[] = {{1, "1 new shot: R shows it"},
                 {2, "2 new shots: R shows them"},
                 {10000, "10000 new shots: R shows them"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(NewShotsText(c.count), QString::fromLatin1(c.text));
        EXPECT_TRUE(IsToolLockStatusText(NewShotsText(c.count)));
    }
    for (const char* other :
         {"x new shots: R shows them", " new shots: R shows them", "2 new shots: R shows it", "1 new shot"})
        EXPECT_FALSE(IsToolLockStatusText(QString::fromLatin1(other))) << other;
}

TEST(LastNumberValues, TakesTheLastNumberOfEachTextAndSkipsTheRest) {
    const QStringList texts{QStringLiteral("812.5"),
                            QStringLiteral("-5.0"),
                            QStringLiteral("Velocity"),
                            QStringLiteral(""),
                            QStringLiteral("v 301,5 m/s"),
                            QStringLiteral("299.1 nr 7"),
                            QStringLiteral("\x01"
                                           "2.5"),
                            QStringLiteral("  -0.5  ")};
    EXPECT_EQ(LastNumberValues(texts), QList<double>({812.5, -5, 301.5, 299.1, 2.5, -0.5}));
}

TEST(PairDifferenceValues, MirroredPairsStopWhereTheWalksMeetOrCross) {
    const QList<double> five{300, 301, 302, 303, 305};
    EXPECT_EQ(PairDifferenceValues(five, 1, 5, 5, 1), QList<double>({-5, -2}));
    const QList<double> four{300, 310, 305, 301};
    EXPECT_EQ(PairDifferenceValues(four, 1, 4, 4, 1), QList<double>({-1, 5}));
    EXPECT_EQ(PairDifferenceValues({300, 302}, 1, 2, 2, 1), QList<double>({-2}));
    EXPECT_EQ(PairDifferenceValues({300, 302, 304}, 1, 3, 3, 1), QList<double>({-4}));
    // Walks of their own lengths: the shorter one ends the pairs.
    EXPECT_EQ(PairDifferenceValues(five, 1, 2, 5, 3), QList<double>({-5, -2}));
    // The second pair (2, 1) crosses the first (1, 2).
    EXPECT_EQ(PairDifferenceValues(five, 1, 4, 2, 1), QList<double>({-1}));
    // Both walks on the same shot give nothing.
    EXPECT_TRUE(PairDifferenceValues(five, 3, 3, 3, 3).isEmpty());
}

TEST(MemoFileDifferences, TheShorterListCountsAsZeros) {
    EXPECT_EQ(MemoFileDifferences({300, 310, 320}, {290, 300, 330, 5, 7}),
              QList<double>({10, 10, -10, -5, -7}));
    EXPECT_EQ(MemoFileDifferences({300, 310}, {}), QList<double>({300, 310}));
    EXPECT_TRUE(MemoFileDifferences({}, {}).isEmpty());
}

TEST(ConsecutiveDifferences, SignedAndAbsolute) {
    EXPECT_EQ(ConsecutiveDifferences({300, 302, 301}, true), QList<double>({2, 1}));
    EXPECT_EQ(ConsecutiveDifferences({300, 302, 301}, false), QList<double>({2, -1}));
    EXPECT_TRUE(ConsecutiveDifferences({300}, true).isEmpty());
}

TEST(DifferenceTexts, OneDecimalAtLeastThreeAtMost) {
    EXPECT_EQ(DifferenceTexts({-5, 2, 2.12349, 0.0004, -0.0004}),
              QStringList({"-5.0", "2.0", "2.123", "0.0", "0.0"}));
    const DecimalSeparatorGuard comma(u',');
    EXPECT_EQ(DifferenceTexts({-2.5}), QStringList({"-2,5"}));
}

TEST(MedianAndCv, EvenOddSingleZeroMeanAndEmpty) {
    const MedianCv four = MedianAndCv({310, 300, 304, 302});
    EXPECT_DOUBLE_EQ(four.median, 303);
    EXPECT_NEAR(four.cv, std::sqrt(56.0 / 3) / 304 * 100, 1e-12);
    EXPECT_EQ(FormatPercent(four.cv), "1.42%");

    const MedianCv odd = MedianAndCv({5, 1, 3});
    EXPECT_DOUBLE_EQ(odd.median, 3);
    EXPECT_NEAR(odd.cv, 2.0 / 3 * 100, 1e-12);

    const MedianCv single = MedianAndCv({812.5});
    EXPECT_DOUBLE_EQ(single.median, 812.5);
    EXPECT_DOUBLE_EQ(single.cv, 0);

    const MedianCv zeroMean = MedianAndCv({-2, 2});
    EXPECT_DOUBLE_EQ(zeroMean.median, 0);
    EXPECT_DOUBLE_EQ(zeroMean.cv, 0);

    const MedianCv none = MedianAndCv({});
    EXPECT_DOUBLE_EQ(none.median, 0);
    EXPECT_DOUBLE_EQ(none.cv, 0);
}

TEST(FormatPercent, ShortestMaskThatFitsThirteenCharacters) {
    const struct {
        double x;
        const char* expected;
    } cases[] = {
        {0, "0.00%"},
        {1.4212, "1.42%"},
        {-3, "0.00%"},
        {std::numeric_limits<double>::quiet_NaN(), "0.00%"},
        {9999999999.994, "9999999999.99%"}, // 13 characters with two decimals
        {99999999999.5, "99999999999.5%"},  // one decimal
        {1e12, "1000000000000%"},           // no decimals
        {1e13, "1.0000000E+13%"},           // scientific with as many decimals as fit
        {1e100, "1E100%"},                  // beyond 18 integer digits the plain mask writes "1E100"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FormatPercent(c.x), QString::fromLatin1(c.expected));
    }
    const DecimalSeparatorGuard comma(u',');
    EXPECT_EQ(FormatPercent(1.4212), "1,42%");
}

TEST(StatsImageNames, TitleAndTagFollowTheResultShown) {
    EXPECT_EQ(StatsImageTitle(0, "m/s", "J"), "STAT  [ m/s ]  [ J ]");
    EXPECT_EQ(StatsImageTitle(1, "ft/s", "ft-lb"), "SYM  [ ft/s ]  [ ft-lb ]");
    EXPECT_EQ(StatsImageTitle(2, "m/s", "J"), "CMP  [ m/s ]  [ J ]");
    EXPECT_EQ(StatsImageTitle(3, "m/s", "J"), "dV  [ m/s ]  [ J ]");
    EXPECT_EQ(StatsImageTitle(7, "m/s", "J"), "STAT  [ m/s ]  [ J ]");
    EXPECT_EQ(StatsImageTag(0), "");
    EXPECT_EQ(StatsImageTag(1), "SYM");
    EXPECT_EQ(StatsImageTag(2), "CMP");
    EXPECT_EQ(StatsImageTag(3), "DV");
    EXPECT_EQ(StatsImageTag(4), "");
}

TEST(RoundHalfAway, HalvesGoAwayFromZero) {
    EXPECT_EQ(RoundHalfAway(2.5), 3);
    EXPECT_EQ(RoundHalfAway(-2.5), -3);
    EXPECT_EQ(RoundHalfAway(0.49), 0);
    EXPECT_EQ(RoundHalfAway(1e20), std::numeric_limits<int>::max());
    EXPECT_EQ(RoundHalfAway(std::numeric_limits<double>::quiet_NaN()), std::numeric_limits<int>::min());
}

TEST(VisibleBarShots, ViewSpanOrPointSpan) {
    BarView view;
    view.minimum = 15;
    view.maximum = 40;
    view.pointCount = 40;
    view.smallestX = 1;
    view.largestX = 40;
    view.followShots = true;
    EXPECT_DOUBLE_EQ(VisibleBarShots(view), 25);
    view.followShots = false;
    EXPECT_DOUBLE_EQ(VisibleBarShots(view), 39); // automatic axis: the points
    view.automatic = false;
    EXPECT_DOUBLE_EQ(VisibleBarShots(view), 25); // set by hand
    view.maximum = view.minimum;
    EXPECT_DOUBLE_EQ(VisibleBarShots(view), 39);
    view.pointCount = 1;
    EXPECT_DOUBLE_EQ(VisibleBarShots(view), 0);
}

TEST(BitmapBarWidth, ScaledPlotPercentAndCaps) {
    const struct {
        int percent;
        int controlWidth;
        int plotWidth;
        double visible;
        int expected;
    } cases[] = {
        {35, 746, 650, 25, 7},   // plot 495 of 568, slot 19.8
        {35, 746, 800, 25, 7},   // plot wider than the control: 488, slot 19.52
        {35, 20, 15, 25, 7},     // control too small to scale from: 488
        {0, 746, 650, 25, 7},    // no percent: 35
        {200, 746, 650, 2, 235}, // 95 % of a slot of 247.5
        {95, 746, 650, 0, 18},   // no visible shots: 25, slot 19.8; floor(18.81) caps round(18.81)
        {35, 746, 650, 10000, 1}, {50, 746, 650, 0.5, 248}, // less than one shot counts as one: half of 495
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        BitmapBarInput in;
        in.percent = c.percent;
        in.controlWidth = c.controlWidth;
        in.plotWidth = c.plotWidth;
        in.visibleShots = c.visible;
        EXPECT_EQ(BitmapBarWidth(in), c.expected);
    }
}

} // namespace
