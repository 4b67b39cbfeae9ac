#include "core/strings_analysis.h"

#include <gtest/gtest.h>

namespace {

LadderAnalysis Ladder(const QList<std::pair<double, QList<double>>>& strings) {
    QList<LadderPoint> points;
    for (const auto& [x, velocities] : strings)
        points.append(MakeLadderPoint(QString::number(x), x, velocities));
    return AnalyseLadder(points, "ft/s", "gr");
}

} // namespace

TEST(AnalyseLadder, SortsByValueAndStepsBetweenNeighbours) {
    const LadderAnalysis a = Ladder({{44.0, {2800, 2804}}, {43.5, {2780, 2786}}, {44.5, {2830}}, {45.0, {}}});
    ASSERT_EQ(a.points.size(), 3); // the string without shots has no mean
    EXPECT_EQ(a.points[0].x, 43.5);
    EXPECT_EQ(a.points[2].x, 44.5);
    EXPECT_FALSE(a.steps[0].difference.has_value());
    EXPECT_DOUBLE_EQ(a.steps[1].change, 19);
    EXPECT_DOUBLE_EQ(a.steps[1].dx, 0.5);
    ASSERT_TRUE(a.steps[1].difference.has_value());
    EXPECT_DOUBLE_EQ(a.steps[1].difference->difference, 19);
    EXPECT_FALSE(a.steps[2].difference.has_value()); // one shot: no interval
    EXPECT_DOUBLE_EQ(a.steps[2].change, 28);
    ASSERT_TRUE(a.fit.has_value());
}

TEST(AnalyseLadder, MarksTheFlattestStepsAndSaysHowSure) {
    // Steps of 40, 5 (flat), 38 and 35 ft/s per 0.3 gr with tight strings: the flat step stands apart.
    const LadderAnalysis clear = Ladder({{43.0, {2700, 2701, 2699}},
                                         {43.3, {2740, 2741, 2739}},
                                         {43.6, {2745, 2746, 2744}},
                                         {43.9, {2783, 2784, 2782}},
                                         {44.2, {2818, 2819, 2817}}});
    ASSERT_EQ(clear.flat.size(), 1); // the next flattest (35 ft/s) is told apart from it
    EXPECT_EQ(clear.flat[0], 2);
    EXPECT_TRUE(
        clear.flatSentence.startsWith("Flattest step: 43.3 to 43.6 gr, +5.0 ft/s (+16.7 ft/s per grain)."))
        << clear.flatSentence.toStdString();
    EXPECT_TRUE(clear.flatSentence.contains("apart from every other step's"))
        << clear.flatSentence.toStdString();

    // The same means with a wide spread: the intervals overlap, the next flattest is a candidate too and the
    // sentence says so.
    const LadderAnalysis unsure = Ladder({{43.0, {2680, 2720, 2700}},
                                          {43.3, {2720, 2760, 2740}},
                                          {43.6, {2725, 2765, 2745}},
                                          {43.9, {2763, 2803, 2783}},
                                          {44.2, {2798, 2838, 2818}}});
    ASSERT_EQ(unsure.flat.size(), 2);
    EXPECT_EQ(unsure.flat[0], 2);
    EXPECT_EQ(unsure.flat[1], 4);
    EXPECT_TRUE(unsure.flatSentence.contains("overlapping 3 of the 3 other steps"))
        << unsure.flatSentence.toStdString();

    // One step is not flatter than anything.
    const LadderAnalysis two = Ladder({{43.0, {2700, 2702}}, {43.3, {2740, 2742}}});
    EXPECT_TRUE(two.flat.isEmpty());
    EXPECT_EQ(two.flatSentence, "A flat spot needs at least three strings at different values.");
}

TEST(SlopeText, NamesTheVariableUnit) {
    EXPECT_EQ(SlopeText(23.44, "ft/s", "gr"), "+23.4 ft/s per grain");
    EXPECT_EQ(SlopeText(-1.25, "m/s", "in"), "-1.3 m/s per in");
    EXPECT_EQ(SlopeText(2, "m/s", ""), "+2.0 m/s per unit");
}
