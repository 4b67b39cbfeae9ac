// The chart view's arithmetic: chart keys, point colours, the shot-number view, velocity scaling, bar width.
#include "chart/shot_view.h"

#include <gtest/gtest.h>

namespace {

ShotAxisView View(double minimum, double maximum, bool navigated = false, int anchor = 0, int zoomDepth = 0) {
    ShotAxisView view;
    view.range = {minimum, maximum};
    view.navigated = navigated;
    view.anchor = anchor;
    view.zoomDepth = zoomDepth;
    return view;
}

ShotViewContext Context(double largestX, bool follow, bool bars = false, bool automatic = false) {
    ShotViewContext context;
    context.largestX = largestX;
    context.follow = follow;
    context.bars = bars;
    context.automatic = automatic;
    return context;
}

void ExpectRange(const ShotAxisView& view, double minimum, double maximum) {
    EXPECT_DOUBLE_EQ(view.range.minimum, minimum);
    EXPECT_DOUBLE_EQ(view.range.maximum, maximum);
}

} // namespace

TEST(ChartSettingsCorrection, OutOfRangeKeysTakeTheirFallbacks) {
    struct Case {
        ChartSettings raw;
        ChartSettings expected;
    } cases[] = {
        {{0, 1, 5, 35, 1}, {0, 1, 5, 35, 1}},  {{2, 6, 12, 95, 2}, {2, 6, 12, 95, 2}},
        {{-1, 0, 0, 0, -1}, {0, 1, 5, 35, 1}}, {{3, 7, 40, 96, 7}, {0, 6, 12, 95, 1}},
        {{1, -5, 1, 1, 0}, {1, 1, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        const ChartSettings s = CorrectChartSettings(c.raw);
        EXPECT_EQ(s.type, c.expected.type) << c.raw.type;
        EXPECT_EQ(s.lineWidth, c.expected.lineWidth) << c.raw.lineWidth;
        EXPECT_EQ(s.markerSize, c.expected.markerSize) << c.raw.markerSize;
        EXPECT_EQ(s.barWidth, c.expected.barWidth) << c.raw.barWidth;
        EXPECT_EQ(s.color, c.expected.color) << c.raw.color;
    }
}

TEST(ChartPointColors, CycleRiseFallAndSeriesColour) {
    EXPECT_FALSE(ChartPointColor(0, 3, true, 300, 301).has_value());
    for (int n = 0; n < 17; ++n)
        EXPECT_EQ(ChartPointColor(1, n, false, 0, 0), ChartPalette[n % 8]) << n;
    EXPECT_EQ(ChartPointColor(1, 8, true, 1, 2), 0x0000FFu); // the ninth point is red like the first
    EXPECT_EQ(ChartPointColor(2, 0, false, 0, 300), LevelColor);
    EXPECT_EQ(ChartPointColor(2, 1, true, 300, 301), RiseColor);
    EXPECT_EQ(ChartPointColor(2, 2, true, 301, 301), LevelColor);
    EXPECT_EQ(ChartPointColor(2, 3, true, 301, 299), FallColor);
}

TEST(ShotViewFit, UnnavigatedViewShowsTheWholeSeriesOrTheNewestShots) {
    ExpectRange(FitShotView(View(1, 25), Context(7, false)), 0, 7);
    ExpectRange(FitShotView(View(1, 25), Context(7, false, true)), 0, 7.5);
    ExpectRange(FitShotView(View(1, 25), Context(0, false)), 0, 1);
    ExpectRange(FitShotView(View(1, 25), Context(40, true)), 15, 40);
    ExpectRange(FitShotView(View(1, 25), Context(10, true)), 0, 25);
    ExpectRange(FitShotView(View(1, 25), Context(40, true, true)), 15,
                40); // bars add no half shot when following
    EXPECT_EQ(FitShotView(View(1, 25), Context(40, true)).anchor, 2);
    EXPECT_EQ(FitShotView(View(1, 25, false, 2), Context(40, false)).anchor, 0);
}

TEST(ShotViewFit, NavigatedViewKeepsItsWidthAndFollowsItsAnchor) {
    // Anchored at the start: the width stays at 0.
    ExpectRange(FitShotView(View(30, 50, true, 1), Context(80, true)), 0, 20);
    // Anchored at the end: it moves with the newest shot.
    ExpectRange(FitShotView(View(30, 50, true, 2), Context(80, true)), 60, 80);
    ExpectRange(FitShotView(View(0, 20, true, 2), Context(12, true)), 0, 20);
    // Free: left alone while the series reaches past it, pulled back when the series ends inside it.
    ExpectRange(FitShotView(View(30, 50, true, 0), Context(80, true)), 30, 50);
    ExpectRange(FitShotView(View(30, 50, true, 0), Context(40, true)), 20, 40);
    ExpectRange(FitShotView(View(30, 50, true, 0), Context(40.5, false, true)), 21, 41);
    // Wider than 100 shots is cut down; an automatic axis counts as 0..25 (following) or the whole series.
    ExpectRange(FitShotView(View(0, 300, true, 1), Context(400, false)), 0, 100);
    ExpectRange(FitShotView(View(5, 7, true, 2, 0), Context(60, true, false, true)), 35, 60);
    // A view starting below 0 keeps its width from 0.
    ExpectRange(FitShotView(View(-5, 15, true, 0), Context(80, true)), 0, 20);
}

TEST(ShotViewNavigation, StartAndEndKeepTheWidth) {
    const ShotAxisView start = ViewAtStart(View(40, 60), Context(90, true));
    ExpectRange(start, 0, 20);
    EXPECT_EQ(start.anchor, 1);
    EXPECT_TRUE(start.navigated);
    const ShotAxisView end = ViewAtEnd(View(10, 30), Context(90, false));
    ExpectRange(end, 70, 90);
    EXPECT_EQ(end.anchor, 2);
    ExpectRange(ViewAtEnd(View(10, 30), Context(12, false)), 0, 20);
    ExpectRange(ViewAtStart(View(0, 500), Context(900, false)), 0, 100);
    ExpectRange(ViewAtStart(View(3, 3.5), Context(900, false)), 0, 1);
    ExpectRange(ViewAtStart(View(0, 60), Context(90, false, false, true)), 0, 25);
}

TEST(ShotViewZoom, ZoomInFromTheWholeSeriesStaysAtTheStart) {
    ShotAxisView view = ZoomIn(View(0, 25), Context(25, false));
    ExpectRange(view, 0, 18.75);
    EXPECT_EQ(view.anchor, 1);
    EXPECT_EQ(view.zoomDepth, 1);
    EXPECT_TRUE(view.navigated);
    view = ZoomIn(view, Context(25, false));
    ExpectRange(view, 0, 14.0625);
    EXPECT_EQ(view.zoomDepth, 2);
}

TEST(ShotViewZoom, ZoomInAtTheEndOrAroundTheCentre) {
    // Following shots past 100: the end.
    ShotAxisView view = ZoomIn(View(0, 25), Context(150, true));
    ExpectRange(view, 150 - 18.75, 150);
    EXPECT_EQ(view.anchor, 2);
    // Not following, a free view away from the start: around its centre.
    view = ZoomIn(View(20, 40), Context(80, false));
    ExpectRange(view, 22.5, 37.5);
    EXPECT_EQ(view.anchor, 0);
    // A centre near the limit (100 shots here) would end beyond it: moved back to end there.
    ExpectRange(ZoomIn(View(90, 110), Context(80, false)), 85, 100);
    // Never below one shot.
    ExpectRange(ZoomIn(View(0, 1), Context(80, false)), 0, 1);
}

TEST(ShotViewZoom, ZoomOutWidensUntilTheWholeSeriesThenReturnsToIt) {
    ShotAxisView view = ZoomOut(View(0, 14.0625, true, 1, 2), Context(25, false));
    ExpectRange(view, 0, 18.75);
    EXPECT_EQ(view.zoomDepth, 1);
    EXPECT_TRUE(view.navigated);
    view = ZoomOut(view, Context(25, false));
    ExpectRange(view, 0, 25);
    EXPECT_FALSE(view.navigated);
    EXPECT_EQ(view.anchor, 0);
    EXPECT_EQ(view.zoomDepth, 0);
    // At the end and around the centre, kept within the series.
    ExpectRange(ZoomOut(View(70, 85, true, 2, 1), Context(85, false)), 65, 85);
    ExpectRange(ZoomOut(View(60, 84, true, 0, 1), Context(85, false)), 53, 85);
    // As bars the whole series ends half a shot later.
    ExpectRange(ZoomOut(View(0, 7.5, false), Context(7, false, true)), 0, 7.5);
}

TEST(ShotViewZoom, ZoomOutWhileFollowingStopsAtAHundredShots) {
    ShotAxisView view = ZoomOut(View(130, 150, true, 2, 1), Context(150, true));
    ExpectRange(view, 150 - 20 / 0.75, 150);
    EXPECT_EQ(view.anchor, 2);
    EXPECT_EQ(view.zoomDepth, 0);
    ExpectRange(ZoomOut(View(0, 90, true, 1), Context(150, true)), 0, 100);
    ExpectRange(ZoomOut(View(0, 15, true, 0), Context(40, true)), 0, 20);
}

TEST(VelocityFit, MarginAroundTheSpanWithFlatFallbacks) {
    struct Case {
        double lo, hi, margin, min, max;
    } cases[] = {
        {350, 350, 0.05, 332.5, 367.5}, // flat: |350| as the span
        {300, 310, 0.05, 299.5, 310.5}, {300, 310, 0.5, 295, 315},
        {0.5, 0.5, 0.05, 0.45, 0.55},   {0, 0, 0.05, -0.05, 0.05},
        {-2, -2, 0.05, -2.1, -1.9},     {300, 310, 9, 250, 360},
        {300, 310, -1, 300, 310},       {5, 5, 0, 4, 6}, // no margin on a flat span: widened by 1
    };
    for (const Case& c : cases) {
        const ViewSpan range = FitVelocityRange(c.lo, c.hi, c.margin);
        EXPECT_DOUBLE_EQ(range.minimum, c.min) << c.lo << " " << c.hi << " " << c.margin;
        EXPECT_DOUBLE_EQ(range.maximum, c.max) << c.lo << " " << c.hi << " " << c.margin;
    }
}

TEST(BarWidth, PixelsPerVisibleShot) {
    EXPECT_EQ(BarPixelWidthFor(666, 25, 35), 9);    // 666 / 25 * 0.35 = 9.32
    EXPECT_EQ(BarPixelWidthFor(600, 7.5, 35), 28);  // 28.0
    EXPECT_EQ(BarPixelWidthFor(100, 7, 35), 5);     // exactly 5.0
    EXPECT_EQ(BarPixelWidthFor(60, 8, 20), 2);      // 1.5 rounds away from zero
    EXPECT_EQ(BarPixelWidthFor(600, 0, 35), 8);     // no visible shots count as 25
    EXPECT_EQ(BarPixelWidthFor(600, 0.5, 95), 570); // fewer than one shot count as one
    EXPECT_EQ(BarPixelWidthFor(600, 25, 0), 8);     // a percent of 0 falls back to 35
    EXPECT_EQ(BarPixelWidthFor(600, 10000, 35), 1);
    EXPECT_EQ(BarPixelWidthFor(19, 1, 35), std::nullopt);
}

TEST(AxisLabels, NegativeLabelsBlankUnlessDataOrToolsAllowThem) {
    EXPECT_TRUE(BlankNegativeLabel("-5", false, true, 300));
    EXPECT_TRUE(BlankNegativeLabel("-5", false, false, 0));
    EXPECT_TRUE(BlankNegativeLabel("-0.5", false, true, 0));
    EXPECT_FALSE(BlankNegativeLabel("-5", false, true, -0.1));
    EXPECT_FALSE(BlankNegativeLabel("-5", true, true, 300));
    EXPECT_FALSE(BlankNegativeLabel("5", false, true, 300));
    EXPECT_FALSE(BlankNegativeLabel("", false, true, 300));
}
