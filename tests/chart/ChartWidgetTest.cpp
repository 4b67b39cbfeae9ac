#include "chart/ChartWidget.h"
#include "support/decimal_separator_guard.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr ChartAxisId Bottom = ChartAxisId::Bottom;
constexpr ChartAxisId Left = ChartAxisId::Left;

class ChartWidgetTest : public ::testing::Test {
protected:
    ChartWidgetTest() { chart.resize(746, 207); }

    QImage render() {
        QImage image(chart.size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        chart.drawTo(image, image.rect());
        return image;
    }

    QColor windowColor() const { return chart.palette().color(QPalette::Window); }

    void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMouseEvent event(type, QPointF(at), QPointF(chart.mapToGlobal(at)), button, buttons, modifiers);
        QApplication::sendEvent(&chart, &event);
    }

    void hideGrid() {
        for (ChartAxisId id : {Bottom, Left}) {
            ChartAxis a = chart.axis(id);
            a.gridVisible = false;
            chart.setAxis(id, a);
        }
    }

    DecimalSeparatorGuard point{'.'};
    ChartWidget chart;
};

// Pixels of `image` inside `rect` that differ from `color`.
int PixelsOtherThan(const QImage& image, const QRect& rect, const QColor& color) {
    int count = 0;
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += image.pixelColor(x, y) != color;
    }
    return count;
}

TEST_F(ChartWidgetTest, StartsWithTheEmptyShotView) {
    const ChartAxis shots = chart.axis(Bottom);
    const ChartAxis velocity = chart.axis(Left);
    EXPECT_EQ(shots.title, "SHOTS");
    EXPECT_EQ(shots.increment, 1);
    EXPECT_EQ(velocity.title, "VELOCITY");
    EXPECT_EQ(velocity.valueFormat, "0.##");
    for (const ChartAxis& a : {shots, velocity}) {
        EXPECT_FALSE(a.automatic);
        EXPECT_EQ(a.minimum, 1);
        EXPECT_EQ(a.maximum, 25);
    }
    EXPECT_EQ(chart.activeSeries(), &chart.lineSeries());
    EXPECT_FALSE(chart.barSeries().isActive());
    EXPECT_TRUE(chart.chartRect().isValid());
}

TEST_F(ChartWidgetTest, ConvertsBetweenValuesAndPixelsOnBothAxes) {
    chart.setAxisMinMax(Bottom, 0, 50);
    chart.setAxisMinMax(Left, 280, 320);
    const QRect plot = chart.chartRect();
    ASSERT_TRUE(plot.isValid());
    ASSERT_TRUE(QRect(0, 0, 746, 207).contains(plot));
    EXPECT_EQ(chart.calcXPosValue(0), plot.left());
    EXPECT_EQ(chart.calcXPosValue(50), plot.right());
    EXPECT_EQ(chart.calcYPosValue(280), plot.bottom());
    EXPECT_EQ(chart.calcYPosValue(320), plot.top());

    const double xUnit = 50.0 / (plot.right() - plot.left());
    const double yUnit = 40.0 / (plot.bottom() - plot.top());
    for (double x : {0.0, 0.4, 12.5, 33.3, 49.9})
        EXPECT_NEAR(chart.calcXPosPoint(chart.calcXPosValue(x)), x, xUnit / 2 + 1e-9) << x;
    for (double y : {280.0, 290.1, 305.55, 319.99})
        EXPECT_NEAR(chart.calcYPosPoint(chart.calcYPosValue(y)), y, yUnit / 2 + 1e-9) << y;
    for (int px = plot.left(); px <= plot.right(); ++px)
        ASSERT_EQ(chart.calcXPosValue(chart.calcXPosPoint(px)), px);
    for (int py = plot.top(); py <= plot.bottom(); ++py)
        ASSERT_EQ(chart.calcYPosValue(chart.calcYPosPoint(py)), py);
    EXPECT_EQ(chart.calcPosValue(Left, 300), chart.calcYPosValue(300));
    EXPECT_EQ(chart.calcPosPoint(Bottom, plot.left()), 0);
}

TEST_F(ChartWidgetTest, RangesSetByHand) {
    chart.setAxisAutomatic(Left, true);
    chart.setAxisMinMax(Left, 320, 280); // swapped, automatic off
    EXPECT_FALSE(chart.axisAutomatic(Left));
    EXPECT_EQ(chart.axisMinimum(Left), 280);
    EXPECT_EQ(chart.axisMaximum(Left), 320);

    chart.setAxisMinMax(Left, std::nan(""), 5); // ignored
    EXPECT_EQ(chart.axisMinimum(Left), 280);
    EXPECT_EQ(chart.axisMaximum(Left), 320);

    ChartAxis a = chart.axis(Bottom);
    a.minimum = 10;
    a.maximum = 35;
    chart.setAxis(Bottom, a);
    EXPECT_EQ(chart.axisMinimum(Bottom), 10);
    EXPECT_EQ(chart.axisMaximum(Bottom), 35);
}

TEST_F(ChartWidgetTest, AutomaticAxesFitTheShownPointsWithRoomForTheMarkers) {
    ChartSeries& line = chart.lineSeries();
    for (auto [x, y] : {std::pair{1.0, 300.0}, {2.0, 310.0}, {3.0, 305.0}})
        line.addPoint(x, y);
    chart.setAxisAutomatic(Bottom, true);
    chart.setAxisAutomatic(Left, true);
    const QRect plot = chart.chartRect();
    const int hMargin = line.pointerHorizSize() + 1;
    const int vMargin = line.pointerVertSize() + 1;
    EXPECT_NEAR(chart.calcXPosValue(1), plot.left() + hMargin, 1);
    EXPECT_NEAR(chart.calcXPosValue(3), plot.right() - hMargin, 1);
    EXPECT_NEAR(chart.calcYPosValue(310), plot.top() + vMargin, 1);
    EXPECT_NEAR(chart.calcYPosValue(300), plot.bottom() - vMargin, 1);
    EXPECT_LT(chart.axisMinimum(Left), 300);
    EXPECT_GT(chart.axisMaximum(Left), 310);

    // The range follows new points and survives turning automatic off.
    line.addPoint(4, 250);
    EXPECT_LT(chart.axisMinimum(Left), 250);
    const double frozen = chart.axisMinimum(Left);
    chart.setAxisAutomatic(Left, false);
    EXPECT_EQ(chart.axis(Left).minimum, frozen);
    line.addPoint(5, 100);
    EXPECT_EQ(chart.axisMinimum(Left), frozen);
}

TEST_F(ChartWidgetTest, AutomaticAxesWithoutPointsOrWithBars) {
    chart.setAxisMinMax(Left, 3, 9);
    chart.setAxisAutomatic(Left, true);
    EXPECT_EQ(chart.axisMinimum(Left), 3); // nothing to fit: the range set by hand stays
    EXPECT_EQ(chart.axisMaximum(Left), 9);

    chart.lineSeries().setActive(false);
    chart.barSeries().setActive(true);
    chart.barSeries().addPoint(1, 300);
    chart.barSeries().addPoint(2, 320);
    EXPECT_LE(chart.axisMinimum(Left), 0); // bars grow from 0
    EXPECT_GE(chart.axisMaximum(Left), 320);

    chart.barSeries().clear();
    chart.barSeries().addPoint(7, 350);
    chart.setAxisAutomatic(Bottom, true);
    EXPECT_LT(chart.axisMinimum(Bottom), 7); // one shot still gets a range around it
    EXPECT_GT(chart.axisMaximum(Bottom), 7);
}

TEST_F(ChartWidgetTest, KeepsPointsInTheOrderTheyWereAdded) {
    ChartSeries& s = chart.lineSeries();
    const QColor colors[] = {Qt::red, Qt::blue, Qt::green, QColor(0x80, 0, 0x80), QColor(0, 0x80, 0x80)};
    const double xs[] = {1, 2, 5, 3, 4}; // not sorted: the order of adding is kept
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s.addPoint(xs[i], 300 + i, colors[i]), i);
    ASSERT_EQ(s.count(), 5);
    EXPECT_EQ(s.x(2), 5);
    EXPECT_EQ(s.minX(), 1);
    EXPECT_EQ(s.maxX(), 5);

    s.deleteOldest(2);
    ASSERT_EQ(s.count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.x(i), xs[i + 2]);
        EXPECT_EQ(s.y(i), 302 + i);
        EXPECT_EQ(s.color(i), colors[i + 2]);
    }
    EXPECT_EQ(s.minY(), 302);
    EXPECT_EQ(s.minX(), 3);

    s.deleteOldest(10);
    EXPECT_EQ(s.count(), 0);
    EXPECT_EQ(s.maxY(), 0);
    s.addPoint(1, 1);
    s.clear();
    EXPECT_EQ(s.count(), 0);
}

TEST_F(ChartWidgetTest, TrimsALongSeriesToTheNewestPoints) {
    ChartSeries& s = chart.lineSeries();
    for (int i = 1; i <= 10101; ++i)
        s.addPoint(i, 1000 - i % 7);
    s.deleteOldest(s.count() - 10000);
    ASSERT_EQ(s.count(), 10000);
    EXPECT_EQ(s.x(0), 102);
    EXPECT_EQ(s.x(9999), 10101);
    EXPECT_EQ(s.minX(), 102);
    for (int round = 0; round < 300; ++round) { // many trims in a row keep every point in place
        s.addPoint(10102 + round, 1);
        s.deleteOldest(1);
    }
    EXPECT_EQ(s.x(0), 402);
    EXPECT_EQ(s.x(9999), 10401);
}

TEST_F(ChartWidgetTest, PointsWithoutAColourTakeTheSeriesColour) {
    ChartSeries& s = chart.lineSeries();
    s.setSeriesColor(Qt::darkCyan);
    s.addPoint(1, 1);
    s.addPoint(2, 2, Qt::red);
    EXPECT_EQ(s.color(0), QColor(Qt::darkCyan));
    s.setSeriesColor(Qt::darkYellow);
    EXPECT_EQ(s.color(0), QColor(Qt::darkYellow));
    EXPECT_EQ(s.color(1), QColor(Qt::red));
}

TEST_F(ChartWidgetTest, ClickedFindsTheMarkerUnderThePointer) {
    chart.setAxisMinMax(Bottom, 0, 25);
    chart.setAxisMinMax(Left, 280, 320);
    ChartSeries& s = chart.lineSeries();
    s.setPointerSize(5, 5);
    s.addPoint(5, 300);
    s.addPoint(10, 310);
    const QPoint p(chart.calcXPosValue(5), chart.calcYPosValue(300));
    struct Case {
        int dx, dy, expected;
    };
    const Case cases[] = {{0, 0, 0}, {5, 0, 0}, {-5, 5, 0}, {6, 0, -1}, {0, -6, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(s.clicked(p.x() + c.dx, p.y() + c.dy), c.expected) << c.dx << "," << c.dy;
    EXPECT_EQ(s.clicked(chart.calcXPosValue(10), chart.calcYPosValue(310)), 1);
    EXPECT_EQ(s.clicked(0, 0), -1); // outside the plot

    s.setPointerSize(12, 12);
    EXPECT_EQ(s.clicked(p.x() + 12, p.y()), 0); // the tolerance follows the marker size
    s.setActive(false);
    EXPECT_EQ(s.clicked(p.x(), p.y()), -1);
}

TEST_F(ChartWidgetTest, ClickedPrefersTheNearestPoint) {
    chart.setAxisMinMax(Bottom, 0, 100);
    chart.setAxisMinMax(Left, 0, 100);
    ChartSeries& s = chart.lineSeries();
    s.addPoint(50, 50);
    s.addPoint(51, 50); // a few pixels to the right, markers overlap
    const int x50 = chart.calcXPosValue(50);
    const int x51 = chart.calcXPosValue(51);
    ASSERT_LT(x51 - x50, 2 * s.pointerHorizSize());
    const int y = chart.calcYPosValue(50);
    EXPECT_EQ(s.clicked(x50, y), 0);
    EXPECT_EQ(s.clicked(x51, y), 1);
}

// The later of two points is drawn over the earlier one, so a pointer equally near both picks the later.
TEST_F(ChartWidgetTest, ClickedPrefersTheLaterOfEquallyNearPoints) {
    chart.setAxisMinMax(Bottom, 0, 100);
    chart.setAxisMinMax(Left, 0, 100);
    ChartSeries& s = chart.lineSeries();
    s.addPoint(50, 50);
    s.addPoint(50, 50); // the same place
    s.addPoint(60, 50);
    const int x50 = chart.calcXPosValue(50);
    const int y = chart.calcYPosValue(50);
    EXPECT_EQ(s.clicked(x50, y), 1);
    EXPECT_EQ(s.clicked(x50, y + 1), 1);

    // Two points a few pixels apart with the pointer exactly between them.
    double other = 50.1;
    while ((chart.calcXPosValue(other) - x50) % 2 != 0 || chart.calcXPosValue(other) == x50)
        other += 0.1;
    const int xOther = chart.calcXPosValue(other);
    ASSERT_LT(xOther - x50, s.pointerHorizSize());
    s.clear();
    s.addPoint(50, 50);
    s.addPoint(other, 50);
    EXPECT_EQ(s.clicked((x50 + xOther) / 2, y), 1);
}

TEST_F(ChartWidgetTest, ClickedFollowsThePointsWhateverTheirOrder) {
    chart.setAxisMinMax(Bottom, 0, 25);
    chart.setAxisMinMax(Left, 0, 100);
    ChartSeries& s = chart.lineSeries();
    const double xs[] = {20, 15, 10, 5, 12};
    for (double x : xs)
        s.addPoint(x, x * 3);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s.clicked(chart.calcXPosValue(xs[i]), chart.calcYPosValue(xs[i] * 3)), i) << xs[i];
    s.deleteOldest(2);
    EXPECT_EQ(s.clicked(chart.calcXPosValue(10), chart.calcYPosValue(30)), 0);
    EXPECT_EQ(s.clicked(chart.calcXPosValue(20), chart.calcYPosValue(60)), -1);
}

TEST_F(ChartWidgetTest, ClickedOnABarCoversItsWholeBox) {
    chart.setAxisMinMax(Bottom, 0, 25);
    chart.setAxisMinMax(Left, 0, 400);
    chart.lineSeries().setActive(false);
    ChartSeries& bars = chart.barSeries();
    bars.setActive(true);
    bars.setCustomBarWidth(10);
    bars.addPoint(5, 300);
    const int cx = chart.calcXPosValue(5);
    const int top = chart.calcYPosValue(300);
    const int base = chart.calcYPosValue(0);
    EXPECT_EQ(bars.clicked(cx - 5, top), 0);
    EXPECT_EQ(bars.clicked(cx + 4, base), 0);
    EXPECT_EQ(bars.clicked(cx, (top + base) / 2), 0);
    EXPECT_EQ(bars.clicked(cx + 5, top + 3), -1);
    EXPECT_EQ(bars.clicked(cx, top - 3), -1);
    EXPECT_EQ(bars.barPixelWidth(), 10);
}

TEST_F(ChartWidgetTest, TickLabelsNeverOverlap) {
    struct Case {
        int width;
        double shotsMin, shotsMax, velocityMin, velocityMax;
    };
    const Case cases[] = {
        {746, 1, 25, 1, 25},     {746, 0, 10000, 280.5, 320.25},    {300, 15, 40, -1000, 100000},
        {150, 0, 7.5, 0, 0.001}, {1200, 9990, 10010, 1e6, 1e6 + 3}, {746, 0, 18.75, 299.9, 300.1},
    };
    for (const Case& c : cases) {
        chart.resize(c.width, 207);
        chart.setAxisMinMax(Bottom, c.shotsMin, c.shotsMax);
        chart.setAxisMinMax(Left, c.velocityMin, c.velocityMax);
        for (ChartAxisId id : {Bottom, Left}) {
            const QVector<ChartAxisLabel> labels = chart.axisLabels(id);
            EXPECT_GE(labels.size(), 2) << c.width << " " << int(id);
            for (int i = 0; i < labels.size(); ++i) {
                EXPECT_FALSE(labels[i].text.isEmpty());
                for (int j = i + 1; j < labels.size(); ++j)
                    EXPECT_FALSE(labels[i].rect.intersects(labels[j].rect))
                        << labels[i].text.toStdString() << " / " << labels[j].text.toStdString();
            }
            if (id == Bottom) {
                for (const ChartAxisLabel& label : labels)
                    EXPECT_EQ(label.value, std::round(label.value)); // the shot axis steps by whole shots
            }
        }
    }
}

TEST_F(ChartWidgetTest, NoTwoTickLabelsReadTheSame) {
    struct Case {
        int height;
        std::vector<double> velocities;
    };
    const Case cases[] = {
        {207, {350.00, 350.01}}, {207, {350.00, 350.01, 350.00}}, {414, {350.00, 350.01}},
        {207, {299.995, 300.0}}, {104, {820.5, 820.52}},
    };
    for (const Case& c : cases) {
        chart.resize(746, c.height);
        chart.lineSeries().clear();
        for (double v : c.velocities)
            chart.lineSeries().addPoint(chart.lineSeries().count() + 1, v);
        chart.setAxisAutomatic(Bottom, true);
        chart.setAxisAutomatic(Left, true);
        const QVector<ChartAxisLabel> labels = chart.axisLabels(Left);
        QStringList texts;
        for (const ChartAxisLabel& label : labels)
            texts << label.text;
        EXPECT_GE(texts.size(), 2) << c.height << ": " << texts.join(' ').toStdString();
        EXPECT_EQ(texts.size(), QSet<QString>(texts.begin(), texts.end()).size())
            << c.height << ": " << texts.join(' ').toStdString();
    }
}

// Labels at the very ends of the velocity axis reach past the plot into the room the chart keeps for them;
// they are drawn, inside the chart, and never over a shot-number label.
TEST_F(ChartWidgetTest, VelocityAxisKeepsItsEndLabels) {
    const struct {
        double shotsMin, shotsMax, velocityMin, velocityMax;
    } cases[] = {
        {1, 25, 300, 350}, {100, 125, 300, 350}, {9990, 10010, 0, 1000}, {0, 10, 350, 350.01},
    };
    hideGrid();
    for (const auto& c : cases) {
        chart.setAxisMinMax(Bottom, c.shotsMin, c.shotsMax);
        chart.setAxisMinMax(Left, c.velocityMin, c.velocityMax);
        const QVector<ChartAxisLabel> velocity = chart.axisLabels(Left);
        const QVector<ChartAxisLabel> shots = chart.axisLabels(Bottom);
        SCOPED_TRACE(QString("%1..%2").arg(c.velocityMin).arg(c.velocityMax).toStdString());
        ASSERT_GE(velocity.size(), 2);
        EXPECT_DOUBLE_EQ(velocity.front().value, c.velocityMin);
        EXPECT_DOUBLE_EQ(velocity.back().value, c.velocityMax);
        EXPECT_LT(velocity.back().rect.top(), chart.chartRect().top()); // it does reach past the plot
        const QImage image = render();
        for (const ChartAxisLabel& label : {velocity.front(), velocity.back()}) {
            EXPECT_TRUE(chart.rect().contains(label.rect)) << label.text.toStdString();
            EXPECT_GT(PixelsOtherThan(image, label.rect, windowColor()), 0) << label.text.toStdString();
            for (const ChartAxisLabel& shot : shots)
                EXPECT_FALSE(label.rect.intersects(shot.rect))
                    << label.text.toStdString() << " / " << shot.text.toStdString();
        }
    }
}

TEST_F(ChartWidgetTest, TwoShotsAHundredthApartAreLabelledAsTheyRead) {
    chart.lineSeries().addPoint(1, 350.00);
    chart.lineSeries().addPoint(2, 350.01);
    chart.setAxisAutomatic(Bottom, true);
    chart.setAxisAutomatic(Left, true);
    QStringList texts;
    for (const ChartAxisLabel& label : chart.axisLabels(Left))
        texts << label.text;
    EXPECT_EQ(texts, QStringList({"350", "350.01"}));
}

TEST_F(ChartWidgetTest, TheTextScaleGrowsTheShownTextsButNotThePictures) {
    chart.setAxisMinMax(Left, 280, 320);
    const int plainHeight = chart.axisLabels(Left).front().rect.height();
    const int plainLeft = chart.chartRect().left();
    chart.setTextScale(2);
    EXPECT_GE(chart.axisLabels(Left).front().rect.height(), 2 * plainHeight - 2);
    EXPECT_GT(chart.chartRect().left(), plainLeft); // wider labels and title take more room

    double scaleSeen = 0;
    int leftSeen = 0;
    chart.setOnAfterDraw([&](QPainter&) {
        scaleSeen = chart.textScale();
        leftSeen = chart.chartRect().left();
    });
    render();
    EXPECT_EQ(scaleSeen, 1);
    EXPECT_EQ(leftSeen, plainLeft);

    chart.setTextScale(0); // refused
    chart.setTextScale(std::nan(""));
    EXPECT_EQ(chart.textScale(), 2);
}

TEST_F(ChartWidgetTest, LabelsGoThroughTheHandlerAndBlankOnesAreNotDrawn) {
    chart.setAxisMinMax(Left, -10, 10);
    const QVector<ChartAxisLabel> plain = chart.axisLabels(Left);
    const auto negative =
        std::find_if(plain.begin(), plain.end(), [](const ChartAxisLabel& l) { return l.value < 0; });
    ASSERT_NE(negative, plain.end());
    const QRect negativeRect = negative->rect;
    EXPECT_GT(PixelsOtherThan(render(), negativeRect, windowColor()), 0);

    int calls = 0;
    chart.setOnGetAxisLabel([&](ChartAxisId id, double value, QString& text) {
        ++calls;
        EXPECT_EQ(text, AxisLabelText(chart.axis(id), value));
        if (text.startsWith('-'))
            text.clear();
        else if (id == Left)
            text += " v";
    });
    const QVector<ChartAxisLabel> shown = chart.axisLabels(Left);
    EXPECT_GT(calls, 0);
    ASSERT_FALSE(shown.isEmpty());
    for (const ChartAxisLabel& label : shown) {
        EXPECT_GE(label.value, 0);
        EXPECT_TRUE(label.text.endsWith(" v"));
    }
    EXPECT_EQ(PixelsOtherThan(render(), negativeRect, windowColor()), 0);
}

TEST_F(ChartWidgetTest, MarkersShowThePointColourAtTheirPixel) {
    chart.setAxisMinMax(Bottom, 0, 25);
    chart.setAxisMinMax(Left, 280, 320);
    hideGrid();
    ChartSeries& s = chart.lineSeries();
    s.setLineVisible(false);
    s.addPoint(5, 300, QColor(0, 0, 255));
    s.addPoint(15, 290, QColor(0, 128, 0));
    for (auto style : {ChartSeries::PointerStyle::Circle, ChartSeries::PointerStyle::DiagonalCross}) {
        s.setPointerStyle(style);
        const QImage image = chart.grab().toImage();
        EXPECT_EQ(image.pixelColor(chart.calcXPosValue(5), chart.calcYPosValue(300)), QColor(0, 0, 255));
        EXPECT_EQ(image.pixelColor(chart.calcXPosValue(15), chart.calcYPosValue(290)), QColor(0, 128, 0));
        const QPoint corner(chart.calcXPosValue(5) + 4, chart.calcYPosValue(300) + 4);
        // The cross reaches its corners, the circle does not.
        EXPECT_EQ(image.pixelColor(corner) == QColor(0, 0, 255),
                  style == ChartSeries::PointerStyle::DiagonalCross);
    }
}

TEST_F(ChartWidgetTest, TheLineSegmentTakesTheColourOfItsEndPoint) {
    chart.setAxisMinMax(Bottom, 0, 20);
    chart.setAxisMinMax(Left, 0, 20);
    hideGrid();
    ChartSeries& s = chart.lineSeries();
    s.setPointerVisible(false);
    s.setLinePenWidth(3);
    s.addPoint(2, 10, Qt::red);
    s.addPoint(18, 10, Qt::blue);
    const QImage image = chart.grab().toImage();
    const int y = chart.calcYPosValue(10);
    int blue = 0;
    int red = 0;
    for (int x = chart.calcXPosValue(2); x <= chart.calcXPosValue(18); ++x) {
        blue += image.pixelColor(x, y) == QColor(Qt::blue);
        red += image.pixelColor(x, y) == QColor(Qt::red);
    }
    const int length = chart.calcXPosValue(18) - chart.calcXPosValue(2);
    EXPECT_EQ(red, 0);
    EXPECT_GT(blue, length / 3); // dotted: about half the pixels
    EXPECT_LT(blue, length * 2 / 3 + 3);
}

TEST_F(ChartWidgetTest, BarsHaveTheirWidthInPixels) {
    chart.setAxisMinMax(Bottom, 0, 25);
    chart.setAxisMinMax(Left, 0, 400);
    hideGrid();
    chart.lineSeries().setActive(false);
    ChartSeries& bars = chart.barSeries();
    bars.setActive(true);
    bars.addPoint(10, 300, QColor(0, 0, 128));
    const int y = (chart.calcYPosValue(300) + chart.calcYPosValue(0)) / 2;
    const int cx = chart.calcXPosValue(10);
    for (int width : {1, 4, 9, 23}) {
        bars.setCustomBarWidth(width);
        const QImage image = chart.grab().toImage();
        EXPECT_EQ(PixelsOtherThan(image, QRect(cx - 30, y, 61, 1), Qt::white), width);
        EXPECT_EQ(image.pixelColor(cx, y), QColor(0, 0, 128));
    }

    // Without a width of its own, a bar takes its percent of the space of one shot.
    bars.setCustomBarWidth(0);
    bars.setBarWidthPercent(50);
    const int slot = chart.chartRect().width();
    EXPECT_EQ(bars.barPixelWidth(), int(std::lround(slot * 0.5)));
    for (int i = 1; i <= 24; ++i)
        bars.addPoint(i + 0.5, 100);
    EXPECT_EQ(bars.barPixelWidth(), int(std::lround(slot * 0.5 / 25)));
}

TEST_F(ChartWidgetTest, PaintHandlersRunAroundTheSeries) {
    chart.setAxisMinMax(Bottom, 0, 25);
    chart.setAxisMinMax(Left, 0, 100);
    chart.lineSeries().addPoint(10, 50, Qt::red);
    const QPoint marker(chart.calcXPosValue(10), chart.calcYPosValue(50));
    const QRect plot = chart.chartRect();
    const QRect gridColumn(chart.calcXPosValue(5), plot.top(), 1, plot.height());
    ASSERT_GT(PixelsOtherThan(render(), gridColumn, Qt::white), 0); // a grid line runs there

    const QColor fill(10, 200, 30);
    chart.setOnBeforeDrawSeries([&](QPainter& painter) { painter.fillRect(chart.chartRect(), fill); });
    QImage image = render();
    EXPECT_EQ(image.pixelColor(marker), QColor(Qt::red));   // the series comes after
    EXPECT_EQ(PixelsOtherThan(image, gridColumn, fill), 0); // the grid came before

    chart.setOnAfterDraw([&](QPainter& painter) { painter.fillRect(QRect(marker, QSize(1, 1)), Qt::black); });
    image = render();
    EXPECT_EQ(image.pixelColor(marker), QColor(Qt::black));
}

TEST_F(ChartWidgetTest, DrawToAnImageUsesTheImageGeometryForItsHandlers) {
    chart.setAxisMinMax(Bottom, 0, 25);
    chart.setAxisMinMax(Left, 280, 320);
    chart.lineSeries().addPoint(12, 300, QColor(0, 0, 255));
    const QRect widgetPlot = chart.chartRect();

    QImage image(568, 248, QImage::Format_RGB888);
    image.fill(Qt::white);
    QRect seenPlot;
    QPoint seenPoint;
    const QPaintDevice* seenDevice = nullptr;
    chart.setOnAfterDraw([&](QPainter& painter) {
        seenDevice = painter.device();
        seenPlot = chart.chartRect();
        seenPoint = QPoint(chart.calcXPosValue(12), chart.calcYPosValue(300));
        painter.fillRect(QRect(seenPlot.topLeft(), QSize(3, 3)), Qt::black);
    });
    chart.drawTo(image, QRect(0, 0, 568, 248));

    EXPECT_EQ(seenDevice, &image);
    EXPECT_TRUE(QRect(0, 0, 568, 248).contains(seenPlot));
    EXPECT_NE(seenPlot, widgetPlot);
    EXPECT_GT(seenPlot.height(), widgetPlot.height()); // 248 high against 207
    EXPECT_EQ(image.pixelColor(seenPoint), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(seenPlot.topLeft()), QColor(Qt::black));
    EXPECT_EQ(chart.chartRect(), widgetPlot); // the widget's own geometry is back

    // Drawn at an offset, the chart stays inside its target.
    QImage big(700, 400, QImage::Format_RGB32);
    big.fill(Qt::magenta);
    chart.setOnAfterDraw(nullptr);
    chart.drawTo(big, QRect(50, 60, 568, 248));
    EXPECT_EQ(big.pixelColor(49, 100), QColor(Qt::magenta));
    EXPECT_EQ(big.pixelColor(50 + 568, 100), QColor(Qt::magenta));
    EXPECT_NE(big.pixelColor(50, 60), QColor(Qt::magenta));
}

TEST_F(ChartWidgetTest, ThePlotStaysWhiteUnderADarkPalette) {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 36));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    chart.setPalette(dark);
    const QImage image = render();
    EXPECT_EQ(image.pixelColor(1, 1), QColor(30, 30, 36));
    const QRect plot = chart.chartRect();
    EXPECT_EQ(image.pixelColor(plot.center().x() + 1, plot.center().y() + 1), QColor(Qt::white));
    const QRect title(0, plot.top(), plot.left() - 30, plot.height()); // the rotated "VELOCITY"
    bool lightText = false;
    for (int y = title.top(); y <= title.bottom() && !lightText; ++y) {
        for (int x = title.left(); x <= title.right() && !lightText; ++x)
            lightText = image.pixelColor(x, y).lightness() > 150;
    }
    EXPECT_TRUE(lightText);
}

TEST_F(ChartWidgetTest, TheZoomBandShowsOnTheWhitePlotUnderADarkPalette) {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 36));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    chart.setPalette(dark);
    hideGrid();
    chart.setAxisMinMax(Left, 0, 100);
    chart.setZoomEnabled(true);
    const QPoint start = chart.chartRect().center() - QPoint(40, 30);
    send(QEvent::MouseButtonPress, start, Qt::MiddleButton, Qt::MiddleButton);
    send(QEvent::MouseMove, start + QPoint(80, 60), Qt::NoButton, Qt::MiddleButton);

    QImage image(chart.size(), QImage::Format_RGB32);
    chart.render(&image);
    int darkPixels = 0;
    for (int x = start.x(); x <= start.x() + 80; ++x)
        darkPixels += image.pixelColor(x, start.y()).lightness() < 80;
    EXPECT_GT(darkPixels, 20); // a dotted line: about every other pixel
}

TEST_F(ChartWidgetTest, ForwardsMouseEvents) {
    std::vector<std::pair<char, ChartMouseEvent>> seen;
    chart.setOnMouseDown([&](const ChartMouseEvent& e) { seen.emplace_back('d', e); });
    chart.setOnMouseMove([&](const ChartMouseEvent& e) { seen.emplace_back('m', e); });
    chart.setOnMouseUp([&](const ChartMouseEvent& e) { seen.emplace_back('u', e); });
    send(QEvent::MouseButtonPress, {100, 50}, Qt::RightButton, Qt::RightButton, Qt::ControlModifier);
    send(QEvent::MouseMove, {110, 55}, Qt::NoButton, Qt::RightButton);
    send(QEvent::MouseButtonRelease, {120, 60}, Qt::RightButton, Qt::NoButton);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, 'd');
    EXPECT_EQ(seen[0].second.button, Qt::RightButton);
    EXPECT_EQ(seen[0].second.modifiers, Qt::ControlModifier);
    EXPECT_EQ(seen[0].second.x, 100);
    EXPECT_EQ(seen[0].second.y, 50);
    EXPECT_EQ(seen[1].first, 'm');
    EXPECT_EQ(seen[1].second.buttons, Qt::RightButton);
    EXPECT_EQ(seen[1].second.x, 110);
    EXPECT_EQ(seen[2].first, 'u');
    EXPECT_EQ(seen[2].second.button, Qt::RightButton);
    EXPECT_EQ(seen[2].second.buttons, Qt::NoButton);
    EXPECT_EQ(seen[2].second.y, 60);
}

TEST_F(ChartWidgetTest, BuiltInScrollAndZoomOnlyWhenEnabled) {
    chart.setAxisMinMax(Bottom, 0, 25);
    chart.setAxisMinMax(Left, 0, 100);
    const QPoint centre = chart.chartRect().center();
    const QPoint right = centre + QPoint(50, 0);
    const double shift = chart.calcXPosPoint(right.x()) - chart.calcXPosPoint(centre.x());

    auto drag = [&](Qt::MouseButton button, QPoint from, QPoint to) {
        send(QEvent::MouseButtonPress, from, button, button);
        send(QEvent::MouseMove, to, Qt::NoButton, button);
        send(QEvent::MouseButtonRelease, to, button, Qt::NoButton);
    };
    drag(Qt::LeftButton, centre, right);
    EXPECT_EQ(chart.axisMinimum(Bottom), 0);

    chart.setScrollEnabled(true);
    drag(Qt::LeftButton, centre, right);
    EXPECT_NEAR(chart.axisMinimum(Bottom), -shift, 1e-9); // the plot follows the pointer
    EXPECT_NEAR(chart.axisMaximum(Bottom), 25 - shift, 1e-9);
    EXPECT_EQ(chart.axisMinimum(Left), 0);

    chart.setZoomEnabled(true);
    const int top = chart.calcYPosValue(80);
    const int bottom = chart.calcYPosValue(40);
    drag(Qt::MiddleButton, QPoint(centre.x(), top), QPoint(centre.x() + 30, bottom));
    const double pixel = 100.0 / chart.chartRect().height();
    EXPECT_NEAR(chart.axisMinimum(Left), 40, pixel);
    EXPECT_NEAR(chart.axisMaximum(Left), 80, pixel);
    const double zoomedMaximum = chart.axisMaximum(Left);
    drag(Qt::MiddleButton, QPoint(centre.x(), top), QPoint(centre.x(), top + 10)); // too short a band
    EXPECT_EQ(chart.axisMaximum(Left), zoomedMaximum);
    EXPECT_TRUE(chart.undoZoom());
    EXPECT_EQ(chart.axisMinimum(Left), 0);
    EXPECT_EQ(chart.axisMaximum(Left), 100);
    EXPECT_FALSE(chart.undoZoom());

    QWheelEvent wheel(QPointF(centre), QPointF(chart.mapToGlobal(centre)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&chart, &wheel);
    EXPECT_NEAR(chart.axisMaximum(Left) - chart.axisMinimum(Left), 90, 1e-9);
}

TEST_F(ChartWidgetTest, AutoRepaintOffWaitsForAnExplicitRepaint) {
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    chart.installEventFilter(&counter);
    chart.show();
    QApplication::processEvents();
    const int afterShow = counter.paints;

    chart.setAutoRepaint(false);
    chart.lineSeries().addPoint(3, 3);
    chart.setAxisMinMax(Left, 0, 10);
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, afterShow);

    chart.invalidate();
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, afterShow + 1);

    chart.setAutoRepaint(true);
    chart.lineSeries().addPoint(4, 4);
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, afterShow + 2);
}

} // namespace
