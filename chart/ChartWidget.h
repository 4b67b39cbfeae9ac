// The shot chart: a shot-number axis, a velocity axis, a line and a bar series with a colour per point.
#pragma once

#include "chart/chart_axis.h"

#include <QColor>
#include <QFontMetricsF>
#include <QImage>
#include <QLine>
#include <QRect>
#include <QWidget>
#include <array>
#include <functional>
#include <unordered_map>
#include <vector>

class ChartWidget;
class QPainter;

// A mouse event in the chart's own pixels.
struct ChartMouseEvent {
    Qt::MouseButton button = Qt::NoButton; // the button pressed or released; none for a move
    Qt::MouseButtons buttons;              // the buttons held after the event
    Qt::KeyboardModifiers modifiers;
    int x = 0;
    int y = 0;
};

// A tick label as it is drawn: its value, its text (after the label handler) and its box.
struct ChartAxisLabel {
    double value = 0;
    QString text;
    QRect rect;
};

// The points of one series in the order they were added, with the look of a line or a bar series.
// Owned by its chart; every change asks the chart to repaint when the chart repaints by itself.
class ChartSeries {
public:
    enum class Kind { Line, Bar };
    enum class PointerStyle { Circle, DiagonalCross };

    ChartSeries(const ChartSeries&) = delete;
    ChartSeries& operator=(const ChartSeries&) = delete;

    Kind kind() const { return kind_; }
    bool isActive() const { return active_; }
    void setActive(bool active);
    QColor seriesColor() const { return seriesColor_; }
    void setSeriesColor(const QColor& color);

    // Adds a point at the end; an invalid colour stands for the series' own colour. Returns its index.
    int addPoint(double x, double y, const QColor& color = QColor());
    void deleteOldest(int n);
    void clear();
    int count() const { return int(points_.size() - head_); }
    double x(int i) const { return at(i).x; }
    double y(int i) const { return at(i).y; }
    QColor color(int i) const { return QColor::fromRgb(resolvedColor(at(i).color)); }
    // Smallest and largest finite values; 0 without points.
    double minX() const { return extents().minX; }
    double maxX() const { return extents().maxX; }
    double minY() const { return extents().minY; }
    double maxY() const { return extents().maxY; }

    // The point whose marker (line) or bar (bar) lies under the chart pixel (x, y), the nearest when several
    // do; -1 when none does, when the pixel is outside the plot or the series is not shown.
    int clicked(int x, int y) const;

    // Line look: a dotted line whose segment towards a point takes that point's colour, and markers.
    int linePenWidth() const { return linePenWidth_; }
    void setLinePenWidth(int width);
    bool lineVisible() const { return lineVisible_; }
    void setLineVisible(bool visible);
    bool pointerVisible() const { return pointerVisible_; }
    void setPointerVisible(bool visible);
    PointerStyle pointerStyle() const { return pointerStyle_; }
    void setPointerStyle(PointerStyle style);
    // Half sizes: a marker reaches this many pixels left and right (up and down) of its point.
    int pointerHorizSize() const { return pointerHorizSize_; }
    int pointerVertSize() const { return pointerVertSize_; }
    void setPointerSize(int horizSize, int vertSize);
    // The marker under the mouse is ringed.
    bool hoverHighlight() const { return hoverHighlight_; }
    void setHoverHighlight(bool on);

    // Bar look: bars grow from 0, centred on their X value.
    int customBarWidth() const { return customBarWidth_; } // pixels; 0 = from the percent
    void setCustomBarWidth(int pixels);
    int barWidthPercent() const { return barWidthPercent_; } // of the space of one visible point
    void setBarWidthPercent(int percent);
    int barPixelWidth() const; // the width in use in the chart's current geometry

private:
    friend class ChartWidget;

    struct Point {
        double x;
        double y;
        QRgb color; // 0 (no alpha): the series' colour
    };
    struct Extents {
        double minX = 0, maxX = 0, minY = 0, maxY = 0;
        bool any = false;
    };

    ChartSeries(ChartWidget* chart, Kind kind, const QColor& color);
    const Point& at(int i) const;
    QRgb resolvedColor(QRgb stored) const { return qAlpha(stored) ? stored : seriesColor_.rgb(); }
    const Extents& extents() const;
    void include(const Point& p, Extents& e) const;
    void changed(bool geometry = true);
    // Index range [first, last) of the points whose X lies within [lo, hi], widened by one point on each side
    // so that line segments entering the range are kept; the whole series when X is not ascending.
    std::pair<int, int> indexRange(double lo, double hi) const;
    int visibleCount(double lo, double hi) const; // points whose X lies within [lo, hi]

    ChartWidget* chart_;
    Kind kind_;
    bool active_;
    QColor seriesColor_;
    std::vector<Point> points_;
    size_t head_ = 0;  // deleted points still at the front of points_
    int descents_ = 0; // neighbours whose X goes down; 0 allows binary searches
    mutable Extents extents_;
    mutable bool extentsValid_ = true;

    int linePenWidth_ = 1;
    bool lineVisible_ = true;
    bool pointerVisible_ = true;
    PointerStyle pointerStyle_ = PointerStyle::Circle;
    int pointerHorizSize_ = 5;
    int pointerVertSize_ = 5;
    bool hoverHighlight_ = true;
    int customBarWidth_ = 0;
    int barWidthPercent_ = 70;
};

// The chart. Without a legend, a title or 3-D; the plot area stays white so that the point colours and the
// overlays read the same under every window palette, the rest follows the palette.
class ChartWidget : public QWidget {
    Q_OBJECT

public:
    using AxisLabelHandler = std::function<void(ChartAxisId axis, double value, QString& text)>;
    using PaintHandler = std::function<void(QPainter& painter)>;
    using MouseHandler = std::function<void(const ChartMouseEvent& event)>;

    explicit ChartWidget(QWidget* parent = nullptr);

    ChartSeries& lineSeries() { return lineSeries_; }
    ChartSeries& barSeries() { return barSeries_; }
    const ChartSeries& lineSeries() const { return lineSeries_; }
    const ChartSeries& barSeries() const { return barSeries_; }
    // The bar series when it is shown, else the line series when it is shown, else none.
    ChartSeries* activeSeries();

    // Axes. `axis` reports the range in force, the automatic one while the axis is automatic.
    ChartAxis axis(ChartAxisId id) const;
    void setAxis(ChartAxisId id, const ChartAxis& axis);
    double axisMinimum(ChartAxisId id) const;
    double axisMaximum(ChartAxisId id) const;
    bool axisAutomatic(ChartAxisId id) const { return axes_[index(id)].automatic; }
    // Sets the range by hand (automatic off). A decreasing range is swapped; non-finite values are ignored.
    void setAxisMinMax(ChartAxisId id, double minimum, double maximum);
    // Turning automatic off keeps the range that was in force.
    void setAxisAutomatic(ChartAxisId id, bool automatic);

    // Geometry of the chart being drawn (while drawTo runs, of that drawing): the plot area with inclusive
    // edges, and the conversions of the axes. The left pixel shows the shot-axis minimum, the right its
    // maximum; the bottom pixel shows the velocity-axis minimum, the top its maximum.
    QRect chartRect() const;
    int calcXPosValue(double value) const;
    int calcYPosValue(double value) const;
    double calcXPosPoint(int pixel) const;
    double calcYPosPoint(int pixel) const;
    int calcPosValue(ChartAxisId id, double value) const;
    double calcPosPoint(ChartAxisId id, int pixel) const;
    // The tick labels as they are drawn, after the label handler; blanked and overlapping ones left out. The
    // velocity labels at the ends of their axis stay even where they reach past the plot; in the corner below
    // the plot a shot-number label that would touch one of them gives way.
    QVector<ChartAxisLabel> axisLabels(ChartAxisId id) const;

    // The chart's texts on screen grow and shrink with the window as the other controls' fonts do: `scale`
    // multiplies the font size of the tick labels and titles. Pictures drawn with drawTo keep the plain size,
    // so they look the same whatever the window's size. textScale() is that of the drawing in progress.
    void setTextScale(double scale);
    double textScale() const { return layout().textScale; }

    // With automatic repaint off, changes wait for invalidate() or repaint().
    bool autoRepaint() const { return autoRepaint_; }
    void setAutoRepaint(bool on) { autoRepaint_ = on; }
    void invalidate() { update(); }

    // Draws the chart as if it were `target.size()` large, at `target`. The paint handlers run with this
    // painter and see this geometry through chartRect() and the conversions.
    void drawTo(QPainter& painter, const QRect& target);
    void drawTo(QImage& image, const QRect& target);

    void setOnGetAxisLabel(AxisLabelHandler handler) { onGetAxisLabel_ = std::move(handler); }
    // After the background, grid and axes, before the series (also when no series is shown); the painter is
    // in chart pixels and not clipped to the plot.
    void setOnBeforeDrawSeries(PaintHandler handler) { onBeforeDrawSeries_ = std::move(handler); }
    // After everything else.
    void setOnAfterDraw(PaintHandler handler) { onAfterDraw_ = std::move(handler); }
    void setOnMouseDown(MouseHandler handler) { onMouseDown_ = std::move(handler); }
    void setOnMouseMove(MouseHandler handler) { onMouseMove_ = std::move(handler); }
    void setOnMouseUp(MouseHandler handler) { onMouseUp_ = std::move(handler); }

    // Built-in view changes by the mouse, both off at first: dragging with the left button moves both axes
    // with the pointer; a band dragged with the middle button (16 pixels high or more) zooms the velocity
    // axis to it; the wheel zooms the velocity axis around the pointer.
    void setScrollEnabled(bool on) { scrollEnabled_ = on; }
    bool scrollEnabled() const { return scrollEnabled_; }
    void setZoomEnabled(bool on) { zoomEnabled_ = on; }
    bool zoomEnabled() const { return zoomEnabled_; }
    // Puts back the axes as they were before the last band zoom; false when there was none.
    bool undoZoom();

    QSize sizeHint() const override { return {746, 207}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    friend class ChartSeries;

    struct AxisLayout {
        AxisMapping mapping;
        QVector<double> ticks;
        QString labelFormat; // the axis's value format, with more places where its range needs them
    };
    struct Layout {
        QSize size;
        QRect plot;
        std::array<AxisLayout, 2> axes;
        QFont labelFont;
        QFont titleFont;
        QFontMetricsF metrics{QFont()};
        std::array<int, 2> titleExtent{0, 0};
        std::array<QRect, 2> titleRects;
        int barWidth = 1; // of the bar series
        double textScale = 1;
        bool forWidget = false;
    };
    struct ColorBucket {
        QRgb color;
        std::vector<QLine> lines;
    };

    static int index(ChartAxisId id) { return id == ChartAxisId::Bottom ? 0 : 1; }
    void seriesChanged(bool geometry);
    void axesChanged();
    const Layout& layout() const;
    Layout computeLayout(QSize size, const QPaintDevice* device, double textScale) const;
    void layoutVertical(Layout& l) const;
    void layoutHorizontal(Layout& l) const;
    AxisRange dataRange(ChartAxisId id) const;
    AxisRange automaticRange(ChartAxisId id, int length, int barWidth) const;
    int barWidthFor(const ChartSeries& series, int plotWidth, const ChartAxis& shotAxis) const;
    int labelHeight(const Layout& l) const;
    int labelWidth(const Layout& l, const QString& text) const;
    int hitTest(const ChartSeries& series, int x, int y) const;
    std::array<QVector<ChartAxisLabel>, 2> finalLabels(const Layout& l) const;
    QVector<ChartAxisLabel> labelsOf(const Layout& l, ChartAxisId id, const QVector<ChartAxisLabel>& taken) const;
    QRect labelRect(const Layout& l, ChartAxisId id, double value, const QString& text) const;

    void paintChart(QPainter& painter, const Layout& l);
    void paintFrame(QPainter& painter, const Layout& l) const;
    void paintAxisLabels(QPainter& painter, const Layout& l) const;
    void paintLineSeries(QPainter& painter, const Layout& l, const ChartSeries& series);
    void paintLines(QPainter& painter, const Layout& l, const ChartSeries& series, int first, int last);
    void paintMarkers(QPainter& painter, const Layout& l, const ChartSeries& series, int first, int last);
    void paintHover(QPainter& painter, const Layout& l, const ChartSeries& series) const;
    void paintBarSeries(QPainter& painter, const Layout& l, const ChartSeries& series) const;
    void paintZoomBand(QPainter& painter) const;
    void runPaintHandler(const PaintHandler& handler, QPainter& painter);
    const QImage& markerSprite(QRgb color, const ChartSeries& series);
    std::vector<QLine>& bucketFor(QRgb color);

    ChartMouseEvent toChartEvent(QMouseEvent* event) const;
    void startBuiltInDrag(const ChartMouseEvent& e);
    void moveBuiltInDrag(const ChartMouseEvent& e);
    void finishBuiltInDrag(const ChartMouseEvent& e);
    void updateHover(int x, int y);

    ChartSeries lineSeries_;
    ChartSeries barSeries_;
    std::array<ChartAxis, 2> axes_;
    bool autoRepaint_ = true;
    double textScale_ = 1;

    mutable Layout widgetLayout_;
    mutable bool layoutDirty_ = true;
    const Layout* drawingLayout_ = nullptr; // set while drawTo runs

    AxisLabelHandler onGetAxisLabel_;
    PaintHandler onBeforeDrawSeries_;
    PaintHandler onAfterDraw_;
    MouseHandler onMouseDown_;
    MouseHandler onMouseMove_;
    MouseHandler onMouseUp_;

    bool scrollEnabled_ = false;
    bool zoomEnabled_ = false;
    bool scrolling_ = false;
    bool zooming_ = false;
    QPoint dragStart_;
    QPoint dragEnd_;
    std::array<ChartAxis, 2> dragStartAxes_;
    std::vector<std::array<ChartAxis, 2>> zoomHistory_;
    int hoverIndex_ = -1;

    std::unordered_map<quint64, QImage> spriteCache_;
    std::vector<ColorBucket> buckets_;
    std::unordered_map<QRgb, size_t> bucketIndex_;
    size_t bucketsUsed_ = 0;
};
