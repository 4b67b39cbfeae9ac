#include "chart/range_logic.h"

#include "support/decimal_separator_guard.h"

#include <gtest/gtest.h>

namespace {

struct IntervalCase {
    double lo;
    double hi;
    bool loEdge;
    bool hiEdge;
};

void ExpectIntervals(const std::vector<ValueInterval>& actual, const std::vector<IntervalCase>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(actual[i].lo, expected[i].lo);
        EXPECT_DOUBLE_EQ(actual[i].hi, expected[i].hi);
        EXPECT_EQ(actual[i].loEdge, expected[i].loEdge);
        EXPECT_EQ(actual[i].hiEdge, expected[i].hiEdge);
    }
}

const QRect kPlot(QPoint(50, 10), QPoint(450, 210)); // inclusive edges

} // namespace

TEST(RangeMembership, MarkerOrderChoosesInsideOrOutsidePerAxis) {
    const QPointF a(10, 300);
    const QPointF b(5, 320); // X:OUT Y:IN
    EXPECT_TRUE(InsideRange(a, b, 3, 310));
    EXPECT_FALSE(InsideRange(a, b, 7, 310));
    EXPECT_TRUE(InsideRange(a, b, 5, 300));   // bounds count
    EXPECT_TRUE(InsideRange(a, b, 10, 320));  // bounds count
    EXPECT_FALSE(InsideRange(a, b, 12, 299)); // Y is inside-only
    EXPECT_EQ(RangeModeText(a, b), "X:OUT Y:IN");
    EXPECT_EQ(RangeModeText(QPointF(1, 320), QPointF(4, 300)), "X:IN Y:OUT");
    EXPECT_EQ(RangeModeText(QPointF(2, 2), QPointF(2, 2)), "X:IN Y:IN");
}

TEST(RangeMembership, ResultPointsAreJudgedByTheirSourceShots) {
    const std::vector<double> source{300, 310, 320, 330, 340, 350}; // shots 1..6
    const QPointF a(1, 300);
    const QPointF b(5, 345); // shots 1..5 at 300..345
    // SYM: point i pairs shot i + 1 with shot 6 - i.
    EXPECT_FALSE(ResultPointInRange(1, 0, 1, -50, a, b, source)); // shot 6 lies outside
    EXPECT_TRUE(ResultPointInRange(1, 1, 2, -30, a, b, source));  // shots 2 and 5
    EXPECT_FALSE(ResultPointInRange(1, 3, 4, 0, a, b, source));   // pair has crossed the middle
    EXPECT_FALSE(ResultPointInRange(1, -1, 0, 0, a, b, source));
    // CMP: point i is list shot i + 1; beyond the list it counts as 0.
    EXPECT_TRUE(ResultPointInRange(2, 4, 5, 999, a, b, source));
    EXPECT_FALSE(ResultPointInRange(2, 5, 6, 0, a, b, source));
    EXPECT_TRUE(ResultPointInRange(2, 6, 7, 0, QPointF(1, 0), QPointF(8, 400), source));
    EXPECT_FALSE(ResultPointInRange(2, -1, 0, 0, a, b, source));
    // dV: the step at x joins shots round(x) and round(x) + 1.
    EXPECT_TRUE(ResultPointInRange(3, 0, 1.4, 10, a, b, source));
    EXPECT_FALSE(ResultPointInRange(3, 4, 5, 10, a, b, source)); // shot 6 outside
    EXPECT_FALSE(ResultPointInRange(3, 5, 6, 10, QPointF(0, 0), QPointF(9, 999), source));
    EXPECT_FALSE(ResultPointInRange(3, 0, 0.2, 10, QPointF(0, 0), QPointF(9, 999), source));
    // Without source values, or for other kinds, the point itself is tested.
    EXPECT_TRUE(ResultPointInRange(1, 0, 2, 320, a, b, {}));
    EXPECT_FALSE(ResultPointInRange(0, 0, 6, 320, a, b, source));
}

TEST(RangeIntervals, InsideAndOutsideStretchesWithinTheView) {
    ExpectIntervals(RangeIntervals(4, 8, 0, 25), {{4, 8, false, false}});
    ExpectIntervals(RangeIntervals(-5, 8, 25, 0), {{0, 8, false, false}}); // view given backwards
    ExpectIntervals(RangeIntervals(8, 4, 0, 25), {{0, 4, false, false}, {8, 25, false, false}});
    ExpectIntervals(RangeIntervals(30, 40, 0, 25), {{25, 25, false, false}}); // IN beyond the view: nothing
}

TEST(RangeIntervals, OutsidePairBeyondOneEndSelectsTheWholeView) {
    // Markers A = 10, B = 5 select x <= 5 or x >= 10, which is all of the view 12..20.
    const std::vector<ValueInterval> above = RangeIntervals(10, 5, 12, 20);
    ASSERT_EQ(above.size(), 2u);
    EXPECT_DOUBLE_EQ(above[1].lo, 12);
    EXPECT_DOUBLE_EQ(above[1].hi, 20);
    const std::vector<ValueInterval> below = RangeIntervals(30, 25, 12, 20);
    ASSERT_EQ(below.size(), 2u);
    EXPECT_DOUBLE_EQ(below[0].lo, 12);
    EXPECT_DOUBLE_EQ(below[0].hi, 20);
}

TEST(FilterIntervals, RulesAsShadedStretches) {
    ExpectIntervals(FilterIntervals(ParseFilterRule("S(~)", true), 0, 25), {{0, 25, false, false}});
    ExpectIntervals(FilterIntervals(ParseFilterRule("S<5~10>", true), 0, 25), {{5, 10, true, true}});
    ExpectIntervals(FilterIntervals(ParseFilterRule("S(5~10)", true), 0, 25), {{5, 10, false, false}});
    ExpectIntervals(FilterIntervals(ParseFilterRule("S<5~>", true), 0, 25), {{5, 25, true, false}});
    ExpectIntervals(FilterIntervals(ParseFilterRule("S<~10>", true), 12, 25), {});
    ExpectIntervals(FilterIntervals(ParseFilterRule("V<200~400>", false), 250, 350),
                    {{250, 350, false, false}});
    // An outside rule: two bands with the middle left out.
    ExpectIntervals(FilterIntervals(ParseFilterRule("V<400~200>", false), 100, 500),
                    {{100, 200, false, true}, {400, 500, true, false}});
    ExpectIntervals(FilterIntervals(ParseFilterRule("V(400~200)", false), 250, 500),
                    {{400, 500, false, false}});
    ExpectIntervals(FilterIntervals(ParseFilterRule("V<400~200>", false), 450, 500),
                    {{450, 500, false, false}});
}

TEST(RangeTexts, MarkerTextUsesTheLocaleSeparator) {
    {
        DecimalSeparatorGuard guard('.');
        EXPECT_EQ(MarkerText(QPointF(4, 301.24), QPointF(8, 305)), "A( 4.0 ~ 301.2 ) B( 8.0 ~ 305.0 )");
    }
    DecimalSeparatorGuard guard(',');
    EXPECT_EQ(MarkerText(QPointF(-12.34, 0), QPointF(25, 25)), "A( -12,3 ~ 0,0 ) B( 25,0 ~ 25,0 )");
}

TEST(RangeTexts, CutAndZoomStatus) {
    EXPECT_EQ(CutStatusText(false, true), "AND CUT - AB OFF");
    EXPECT_EQ(CutStatusText(true, true), "NAND CUT - AB OFF");
    EXPECT_EQ(CutStatusText(false, false), "AND - AB OFF");
    EXPECT_EQ(CutStatusText(true, false), "NAND - AB OFF");
    DecimalSeparatorGuard guard('.');
    EXPECT_EQ(BandZoomStatusText(20, 30.126, {10, 40}, 299.5, 310),
              "PPM ZOOM  AB=20..30.13  VIEW=10..40  Y=299.5..310");
}

TEST(DefaultMarkers, MiddleThirdOfTheShotsAndAllVelocities) {
    const RangeRecord twelve = DefaultMarkers(12, 300, 320, false);
    EXPECT_TRUE(twelve.valid);
    EXPECT_EQ(twelve.a, QPointF(4, 300));
    EXPECT_EQ(twelve.b, QPointF(8, 320));
    EXPECT_EQ(DefaultMarkers(2, 300, 301, false).a.x(), 1);
    EXPECT_EQ(DefaultMarkers(2, 300, 301, false).b.x(), 2);
    EXPECT_DOUBLE_EQ(DefaultMarkers(10, 1, 2, false).a.x(), 5 - 10 / 6.0);
    EXPECT_DOUBLE_EQ(DefaultMarkers(10, 1, 2, false).b.x(), 5 + 10 / 6.0);
    // Bars grow from 0, so the range takes 0 in.
    EXPECT_EQ(DefaultMarkers(3, 300, 320, true).a.y(), 0);
    EXPECT_EQ(DefaultMarkers(3, -20, -5, true).b.y(), 0);
    EXPECT_EQ(DefaultMarkers(3, -20, 5, true).a.y(), -20);
    const RangeRecord empty = DefaultMarkers(0, 0, 0, false);
    EXPECT_TRUE(empty.valid);
    EXPECT_EQ(empty.a, QPointF(1, 0));
    EXPECT_EQ(empty.b, QPointF(25, 25));
}

TEST(DefaultMarkers, FittedBoxIsPaddedWhenFlat) {
    const RangeRecord box = FitMarkers(1, 6, -3, 12);
    EXPECT_EQ(box.a, QPointF(1, -3));
    EXPECT_EQ(box.b, QPointF(6, 12));
    const RangeRecord single = FitMarkers(3, 3, 200, 200);
    EXPECT_EQ(single.a, QPointF(2.5, 196));
    EXPECT_EQ(single.b, QPointF(3.5, 204));
    const RangeRecord small = FitMarkers(1, 4, 0.5, 0.5);
    EXPECT_EQ(small.a.y(), 0);
    EXPECT_EQ(small.b.y(), 1);
}

TEST(MarkerPick, NearerMarkerWithinEighteenPixelsATakesTies) {
    const struct {
        qint64 a;
        qint64 b;
        int expected;
    } cases[] = {
        {325, 325, 0}, {325, 324, 2}, {324, 325, 1}, {100, 100, 1}, {100, 99, 2}, {0, 0, 1}, {400, 0, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PickMarker(c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST(ZoomBand, NormalizedBetweenClampedStartAndSnappedEnd) {
    const struct {
        QPoint start;
        QPoint end;
        QRect expected;
    } cases[] = {
        {{100, 50}, {200, 150}, QRect(QPoint(100, 50), QPoint(200, 150))},
        {{200, 150}, {100, 50}, QRect(QPoint(100, 50), QPoint(200, 150))},
        {{40, 0}, {300, 100}, QRect(QPoint(50, 10), QPoint(300, 100))}, // start clamped
        {{100, 50}, {62, 22}, QRect(QPoint(50, 10), QPoint(100, 50))},  // within 12 of left/top
        {{100, 50}, {63, 23}, QRect(QPoint(63, 23), QPoint(100, 50))},
        {{100, 50}, {438, 198}, QRect(QPoint(100, 50), QPoint(450, 210))}, // within 12 of right/bottom
        {{100, 50}, {900, -90}, QRect(QPoint(100, 10), QPoint(450, 50))},  // beyond
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeBand(kPlot, c.start, c.end), c.expected) << c.end.x() << "," << c.end.y();
    EXPECT_EQ(BandWidth(QRect(QPoint(20, 5), QPoint(27, 30))), 7);
    EXPECT_EQ(BandHeight(QRect(QPoint(20, 5), QPoint(27, 30))), 25);
}

TEST(ZoomBand, ViewPutsTheBandIntoTheMiddleThird) {
    const struct {
        double u;
        double g;
        double xEnd;
        double start;
        double end;
    } cases[] = {
        {20, 30, 60, 10, 40}, {20, 30, 25, 0, 25}, {1, 3, 60, 0, 6},      {0, 60, 60, 0, 60},
        {5, 5, 60, 3.5, 6.5}, {2, 4, 0, 0, 6},     {0, 0.2, 0.1, 0, 0.1},
    };
    for (const auto& c : cases) {
        const ShotView view = BandZoomView(c.u, c.g, c.xEnd);
        EXPECT_DOUBLE_EQ(view.start, c.start) << c.u << ".." << c.g << " of " << c.xEnd;
        EXPECT_DOUBLE_EQ(view.end, c.end) << c.u << ".." << c.g << " of " << c.xEnd;
    }
}

TEST(KeptView, WidthKeptInsideThePoints) {
    const struct {
        double first;
        double last;
        double viewMin;
        double width;
        std::optional<std::pair<double, double>> expected;
    } cases[] = {
        {1, 60, 10, 20, std::pair{10.0, 30.0}}, {1, 60, 50, 20, std::pair{40.0, 60.0}},
        {1, 12, 0, 25, std::pair{1.0, 12.0}},   {5, 60, 0, 10, std::pair{5.0, 15.0}},
        {3, 3, 2, 25, std::pair{2.0, 27.0}},    {1, 60, 10, 1e-300, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<ShotView> view = KeptViewRange(c.first, c.last, c.viewMin, c.width);
        ASSERT_EQ(view.has_value(), c.expected.has_value()) << c.viewMin;
        if (view) {
            EXPECT_DOUBLE_EQ(view->start, c.expected->first);
            EXPECT_DOUBLE_EQ(view->end, c.expected->second);
        }
    }
}

TEST(OverlayGeometry, LetterStaysTwoPixelsInsideThePlot) {
    const QSize letter(20, 34);
    EXPECT_EQ(MarkerLetterOrigin({100, 50}, letter, kPlot), QPoint(120, 64));
    EXPECT_EQ(MarkerLetterOrigin({450, 50}, letter, kPlot), QPoint(450 - 2 - 20, 64));
    EXPECT_EQ(MarkerLetterOrigin({100, 210}, letter, kPlot), QPoint(120, 210 - 2 - 34));
    EXPECT_EQ(MarkerLetterOrigin({408, 162}, letter, kPlot), QPoint(428, 174)); // fits across, not down
    const QRect narrow(QPoint(0, 0), QPoint(15, 20));
    EXPECT_EQ(MarkerLetterOrigin({10, 10}, letter, narrow), QPoint(2, 2));
}

TEST(OverlayGeometry, WatermarkIsFortyPercentOfThePlot) {
    EXPECT_EQ(WatermarkPixelSize(200), 80);
    EXPECT_EQ(WatermarkPixelSize(207), 82);
    EXPECT_EQ(WatermarkPixelSize(2), 0);
}

TEST(RangeCut, KeepsCutsOrZeroesTheShotsByTheRange) {
    DecimalSeparatorGuard guard('.');
    const QStringList lines{"300", "", "301.5", "note", " 302 ", "303", "304", "305"};
    const QPointF a(2, 0);
    const QPointF b(4, 1000); // shots 2..4 (301.5, 302, 303)
    EXPECT_EQ(CutLines(lines, a, b, false, true).lines, QStringList({"301.5", "302", "303"}));
    EXPECT_EQ(CutLines(lines, a, b, false, false).lines, QStringList({"0", "301.5", "302", "303", "0", "0"}));
    EXPECT_EQ(CutLines(lines, a, b, true, true).lines, QStringList({"300", "304", "305"}));
    EXPECT_EQ(CutLines(lines, a, b, true, false).lines, QStringList({"300", "0", "0", "0", "304", "305"}));
    EXPECT_TRUE(CutLines(lines, a, b, false, true).anyNumber);
    // Each kept line names its shot, so the shot's time can follow it.
    EXPECT_EQ(CutLines(lines, a, b, false, true).shots, QList<qsizetype>({1, 2, 3}));
    EXPECT_EQ(CutLines(lines, a, b, true, true).shots, QList<qsizetype>({0, 4, 5}));
    EXPECT_EQ(CutLines(lines, a, b, true, false).shots, QList<qsizetype>({0, 1, 2, 3, 4, 5}));
    const RangeCutResult none = CutLines({"", "abc"}, a, b, false, true);
    EXPECT_FALSE(none.anyNumber);
    EXPECT_TRUE(none.lines.isEmpty());
    // Nothing wanted still counts as a list with numbers.
    const RangeCutResult outside = CutLines({"300"}, QPointF(5, 0), QPointF(6, 1), false, true);
    EXPECT_TRUE(outside.anyNumber);
    EXPECT_TRUE(outside.lines.isEmpty());
}

TEST(RangeCut, TheQuestionNamesHowManyShotsTheCutTakes) {
    const QStringList six{"300", "note", "301", "302", "303", "304", "305"};
    const struct {
        QStringList lines;
        QPointF a;
        QPointF b;
        bool nand;
        bool cut;
        const char* text;
    } cases[] = {
        {six, {2, 0}, {4, 1000}, false, true, "3 of 6 shots will be removed.\nRebuild the chart ?"},
        {six, {2, 0}, {5, 1000}, true, true, "4 of 6 shots will be removed.\nRebuild the chart ?"},
        {six, {1, 0}, {5, 1000}, false, false, "1 of 6 shots will be set to 0.\nRebuild the chart ?"},
        {six, {1, 0}, {6, 1000}, false, true, "0 of 6 shots will be removed.\nRebuild the chart ?"},
        {{"300"}, {5, 0}, {6, 1}, false, true, "1 of 1 shot will be removed.\nRebuild the chart ?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const RangeCutResult result = CutLines(c.lines, c.a, c.b, c.nand, c.cut);
        EXPECT_EQ(CutQuestionText(result, c.cut), QString::fromLatin1(c.text));
    }
}

TEST(KeyTable, ShortcutsAndTheirModifiers) {
    const auto alt = Qt::AltModifier;
    const auto ctrl = Qt::ControlModifier;
    const auto shift = Qt::ShiftModifier;
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        ChartKeyCommand expected;
    } cases[] = {
        {Qt::Key_A, alt, ChartKeyCommand::CutAnd},
        {Qt::Key_A, alt | shift, ChartKeyCommand::CutAnd},
        {Qt::Key_A, ctrl | alt, ChartKeyCommand::CutAndZeros},
        {Qt::Key_A, ctrl, ChartKeyCommand::None},
        {Qt::Key_A, {}, ChartKeyCommand::None},
        {Qt::Key_N, alt, ChartKeyCommand::CutNand},
        {Qt::Key_N, ctrl | alt, ChartKeyCommand::CutNandZeros},
        {Qt::Key_N, shift, ChartKeyCommand::None},
        {Qt::Key_B, alt, ChartKeyCommand::CycleRange},
        {Qt::Key_B, alt | shift, ChartKeyCommand::CycleRange},
        {Qt::Key_B, ctrl | alt, ChartKeyCommand::None},
        {Qt::Key_F, ctrl, ChartKeyCommand::Filter},
        {Qt::Key_F, ctrl | shift | alt, ChartKeyCommand::Filter},
        {Qt::Key_F, alt, ChartKeyCommand::None},
        {Qt::Key_R, ctrl, ChartKeyCommand::Refresh},
        {Qt::Key_R, ctrl | shift, ChartKeyCommand::None},
        {Qt::Key_R, ctrl | alt, ChartKeyCommand::None},
        {Qt::Key_O, ctrl | shift, ChartKeyCommand::PowerFactorPlain},
        {Qt::Key_P, ctrl, ChartKeyCommand::PowerFactorIpsc},
        {Qt::Key_T, ctrl | alt, ChartKeyCommand::FileFormat},
        {Qt::Key_T, {}, ChartKeyCommand::None},
        {Qt::Key_X, ctrl | alt, ChartKeyCommand::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyCommand(c.key, c.modifiers), c.expected) << c.key << " " << c.modifiers.toInt();
}

TEST(KeyTable, TheApplicationHookIgnoresShiftAndOpensTheSideWindows) {
    const auto alt = Qt::AltModifier;
    const auto ctrl = Qt::ControlModifier;
    const auto shift = Qt::ShiftModifier;
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        ChartKeyCommand expected;
    } cases[] = {
        {Qt::Key_R, ctrl | shift, ChartKeyCommand::Refresh},
        {Qt::Key_R, ctrl | alt, ChartKeyCommand::None},
        {Qt::Key_F, ctrl | shift, ChartKeyCommand::Filter},
        {Qt::Key_A, alt | shift | ctrl, ChartKeyCommand::CutAndZeros},
        {Qt::Key_B, alt | shift, ChartKeyCommand::CycleRange},
        {Qt::Key_I, ctrl, ChartKeyCommand::StatsView},
        {Qt::Key_I, ctrl | shift, ChartKeyCommand::StatsView},
        {Qt::Key_I, alt, ChartKeyCommand::None},
        {Qt::Key_L, ctrl, ChartKeyCommand::StringsWindow},
        {Qt::Key_L, ctrl | shift, ChartKeyCommand::StringsWindow},
        {Qt::Key_L, alt, ChartKeyCommand::None},
        {Qt::Key_Q, ctrl, ChartKeyCommand::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HookKeyCommand(c.key, c.modifiers), c.expected) << c.key << " " << c.modifiers.toInt();
    EXPECT_EQ(KeyCommand(Qt::Key_I, ctrl), ChartKeyCommand::None); // the window's own table has no Ctrl+I
}
