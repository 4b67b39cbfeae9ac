#include "chart/ChartWidget.h"

#include "core/rtl_format.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int OuterMargin = 4;
constexpr int TickLength = 4;
constexpr int LabelGap = 3; // between a tick and its label
constexpr int TitleGap = 2; // between the labels and the axis title
constexpr double HorizontalLabelGap = 8;
constexpr double VerticalLabelGap = 2;
constexpr int MinimumRightMargin = 6;
constexpr int MaxPointerSize = 100;
constexpr int ZoomMinimumPixels = 16;
constexpr double WheelZoomFactor = 0.9; // range kept per wheel notch when zooming in
constexpr size_t SpriteCacheLimit = 256;

const QColor PlotColor(255, 255, 255);
const QColor GridColor(200, 200, 200);
const QColor FrameColor(128, 128, 128);

bool Finite(double x, double y) {
    return std::isfinite(x) && std::isfinite(y);
}

// False when both ends lie on the same outer side of `area`: such a segment cannot cross it.
bool SegmentMayCross(const QPoint& a, const QPoint& b, const QRect& area) {
    if (a.x() < area.left() && b.x() < area.left())
        return false;
    if (a.x() > area.right() && b.x() > area.right())
        return false;
    if (a.y() < area.top() && b.y() < area.top())
        return false;
    return !(a.y() > area.bottom() && b.y() > area.bottom());
}

// Puts a value back when a scope ends, also by an exception.
template <typename T> class Restore {
public:
    Restore(T& slot, T value) : slot_(slot), saved_(slot) { slot = value; }
    ~Restore() { slot_ = saved_; }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    T& slot_;
    T saved_;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------
// ChartSeries

ChartSeries::ChartSeries(ChartWidget* chart, Kind kind, const QColor& color)
    : chart_(chart), kind_(kind), active_(kind == Kind::Line), seriesColor_(color) {}

void ChartSeries::setActive(bool active) {
    if (active_ == active)
        return;
    active_ = active;
    changed();
}

void ChartSeries::setSeriesColor(const QColor& color) {
    seriesColor_ = color;
    changed(false);
}

int ChartSeries::addPoint(double x, double y, const QColor& color) {
    const Point point{x, y, color.isValid() ? color.rgb() : QRgb(0)};
    if (count() > 0 && !(x >= points_.back().x))
        ++descents_;
    points_.push_back(point);
    if (extentsValid_)
        include(point, extents_);
    changed();
    return count() - 1;
}

void ChartSeries::deleteOldest(int n) {
    n = std::clamp(n, 0, count());
    if (n == 0)
        return;
    for (size_t i = head_; i < head_ + size_t(n); ++i) {
        if (i + 1 < points_.size() && !(points_[i + 1].x >= points_[i].x))
            --descents_;
    }
    head_ += size_t(n);
    if (head_ == points_.size()) {
        clear();
        return;
    }
    // Compacting only once the dead front outweighs the live points keeps deletion amortised O(1).
    if (head_ * 2 > points_.size()) {
        points_.erase(points_.begin(), points_.begin() + std::ptrdiff_t(head_));
        head_ = 0;
    }
    extentsValid_ = false;
    changed();
}

void ChartSeries::clear() {
    points_.clear();
    head_ = 0;
    descents_ = 0;
    extents_ = {};
    extentsValid_ = true;
    changed();
}

const ChartSeries::Point& ChartSeries::at(int i) const {
    Q_ASSERT(i >= 0 && i < count());
    return points_[head_ + size_t(i)];
}

void ChartSeries::include(const Point& p, Extents& e) const {
    if (!Finite(p.x, p.y))
        return;
    if (!e.any) {
        e = {p.x, p.x, p.y, p.y, true};
        return;
    }
    e.minX = std::min(e.minX, p.x);
    e.maxX = std::max(e.maxX, p.x);
    e.minY = std::min(e.minY, p.y);
    e.maxY = std::max(e.maxY, p.y);
}

const ChartSeries::Extents& ChartSeries::extents() const {
    if (!extentsValid_) {
        extents_ = {};
        for (size_t i = head_; i < points_.size(); ++i)
            include(points_[i], extents_);
        extentsValid_ = true;
    }
    return extents_;
}

void ChartSeries::changed(bool geometry) {
    if (chart_)
        chart_->seriesChanged(geometry);
}

std::pair<int, int> ChartSeries::indexRange(double lo, double hi) const {
    const int n = count();
    if (descents_ > 0 || n == 0 || !(lo <= hi))
        return {0, n};
    const auto begin = points_.begin() + std::ptrdiff_t(head_);
    const auto end = points_.end();
    const auto first = std::lower_bound(begin, end, lo, [](const Point& p, double v) { return p.x < v; });
    const auto last = std::upper_bound(first, end, hi, [](double v, const Point& p) { return v < p.x; });
    return {std::max(0, int(first - begin) - 1), std::min(n, int(last - begin) + 1)};
}

int ChartSeries::visibleCount(double lo, double hi) const {
    if (descents_ > 0) {
        return int(std::count_if(points_.begin() + std::ptrdiff_t(head_), points_.end(),
                                 [&](const Point& p) { return p.x >= lo && p.x <= hi; }));
    }
    const auto [first, last] = indexRange(lo, hi);
    int visible = last - first;
    // indexRange keeps one neighbour on each side; those lie outside.
    if (visible > 0 && !(at(first).x >= lo))
        --visible;
    if (visible > 0 && !(at(last - 1).x <= hi))
        --visible;
    return visible;
}

int ChartSeries::clicked(int x, int y) const {
    if (!active_ || !chart_ || count() == 0)
        return -1;
    return chart_->hitTest(*this, x, y);
}

void ChartSeries::setLinePenWidth(int width) {
    linePenWidth_ = std::clamp(width, 1, MaxPointerSize);
    changed(false);
}

void ChartSeries::setLineVisible(bool visible) {
    lineVisible_ = visible;
    changed(false);
}

void ChartSeries::setPointerVisible(bool visible) {
    pointerVisible_ = visible;
    changed();
}

void ChartSeries::setPointerStyle(PointerStyle style) {
    pointerStyle_ = style;
    changed(false);
}

void ChartSeries::setPointerSize(int horizSize, int vertSize) {
    pointerHorizSize_ = std::clamp(horizSize, 1, MaxPointerSize);
    pointerVertSize_ = std::clamp(vertSize, 1, MaxPointerSize);
    changed();
}

void ChartSeries::setHoverHighlight(bool on) {
    hoverHighlight_ = on;
    changed(false);
}

void ChartSeries::setCustomBarWidth(int pixels) {
    customBarWidth_ = std::max(0, pixels);
    changed();
}

void ChartSeries::setBarWidthPercent(int percent) {
    barWidthPercent_ = std::clamp(percent, 1, 100);
    changed();
}

int ChartSeries::barPixelWidth() const {
    return chart_ ? chart_->layout().barWidth : std::max(1, customBarWidth_);
}

// ---------------------------------------------------------------------------------------------------------
// ChartWidget: axes and geometry

ChartWidget::ChartWidget(QWidget* parent)
    : QWidget(parent), lineSeries_(this, ChartSeries::Kind::Line, QColor(255, 0, 0)),
      barSeries_(this, ChartSeries::Kind::Bar, QColor(255, 0, 0)) {
    ChartAxis& shots = axes_[index(ChartAxisId::Bottom)];
    shots.title = "SHOTS";
    shots.minimum = 1;
    shots.maximum = 25;
    shots.increment = 1;
    shots.valueFormat = "0.###";
    ChartAxis& velocity = axes_[index(ChartAxisId::Left)];
    velocity.title = "VELOCITY";
    velocity.titleSize = 17;
    velocity.minimum = 1;
    velocity.maximum = 25;
    velocity.valueFormat = "0.##";
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

ChartSeries* ChartWidget::activeSeries() {
    if (barSeries_.isActive())
        return &barSeries_;
    return lineSeries_.isActive() ? &lineSeries_ : nullptr;
}

ChartAxis ChartWidget::axis(ChartAxisId id) const {
    ChartAxis result = axes_[index(id)];
    if (result.automatic) {
        const AxisMapping& mapping = layout().axes[index(id)].mapping;
        result.minimum = mapping.minimum;
        result.maximum = mapping.maximum;
    }
    return result;
}

void ChartWidget::setAxis(ChartAxisId id, const ChartAxis& axis) {
    axes_[index(id)] = axis;
    axesChanged();
}

double ChartWidget::axisMinimum(ChartAxisId id) const {
    const ChartAxis& a = axes_[index(id)];
    return a.automatic ? layout().axes[index(id)].mapping.minimum : a.minimum;
}

double ChartWidget::axisMaximum(ChartAxisId id) const {
    const ChartAxis& a = axes_[index(id)];
    return a.automatic ? layout().axes[index(id)].mapping.maximum : a.maximum;
}

void ChartWidget::setAxisMinMax(ChartAxisId id, double minimum, double maximum) {
    if (!std::isfinite(minimum) || !std::isfinite(maximum))
        return;
    ChartAxis& a = axes_[index(id)];
    a.minimum = std::min(minimum, maximum);
    a.maximum = std::max(minimum, maximum);
    a.automatic = false;
    axesChanged();
}

void ChartWidget::setAxisAutomatic(ChartAxisId id, bool automatic) {
    ChartAxis& a = axes_[index(id)];
    if (a.automatic == automatic)
        return;
    if (!automatic) {
        const AxisMapping& mapping = layout().axes[index(id)].mapping;
        a.minimum = mapping.minimum;
        a.maximum = mapping.maximum;
    }
    a.automatic = automatic;
    axesChanged();
}

void ChartWidget::setTextScale(double scale) {
    if (!(scale > 0) || !std::isfinite(scale) || scale == textScale_)
        return;
    textScale_ = scale;
    axesChanged();
}

QRect ChartWidget::chartRect() const {
    return layout().plot;
}

int ChartWidget::calcXPosValue(double value) const {
    return calcPosValue(ChartAxisId::Bottom, value);
}
int ChartWidget::calcYPosValue(double value) const {
    return calcPosValue(ChartAxisId::Left, value);
}
double ChartWidget::calcXPosPoint(int pixel) const {
    return calcPosPoint(ChartAxisId::Bottom, pixel);
}
double ChartWidget::calcYPosPoint(int pixel) const {
    return calcPosPoint(ChartAxisId::Left, pixel);
}

int ChartWidget::calcPosValue(ChartAxisId id, double value) const {
    return layout().axes[index(id)].mapping.toPixel(value);
}

double ChartWidget::calcPosPoint(ChartAxisId id, int pixel) const {
    return layout().axes[index(id)].mapping.toValue(pixel);
}

QVector<ChartAxisLabel> ChartWidget::axisLabels(ChartAxisId id) const {
    return finalLabels(layout())[index(id)];
}

void ChartWidget::seriesChanged(bool geometry) {
    if (geometry)
        layoutDirty_ = true;
    if (autoRepaint_)
        update();
}

void ChartWidget::axesChanged() {
    layoutDirty_ = true;
    if (autoRepaint_)
        update();
}

const ChartWidget::Layout& ChartWidget::layout() const {
    if (drawingLayout_)
        return *drawingLayout_;
    if (layoutDirty_ || widgetLayout_.size != size()) {
        widgetLayout_ = computeLayout(size(), this, textScale_);
        widgetLayout_.forWidget = true;
        layoutDirty_ = false;
    }
    return widgetLayout_;
}

ChartWidget::Layout ChartWidget::computeLayout(QSize size, const QPaintDevice* device,
                                               double textScale) const {
    Layout l;
    l.size = size;
    l.textScale = textScale;
    l.labelFont = font();
    if (textScale != 1 && l.labelFont.pointSizeF() > 0)
        l.labelFont.setPointSizeF(l.labelFont.pointSizeF() * textScale);
    else if (textScale != 1 && l.labelFont.pixelSize() > 0)
        l.labelFont.setPixelSize(std::max(1, int(std::lround(l.labelFont.pixelSize() * textScale))));
    l.titleFont = l.labelFont;
    l.titleFont.setBold(true);
    l.metrics = QFontMetricsF(l.labelFont, device);
    const QFontMetricsF titleMetrics(l.titleFont, device);
    for (int i = 0; i < 2; ++i) {
        const ChartAxis& a = axes_[i];
        l.titleExtent[i] = a.title.isEmpty() ? 0
                                             : (a.titleSize > 0 ? int(std::lround(a.titleSize * textScale))
                                                                : int(std::ceil(titleMetrics.height())));
    }
    layoutVertical(l);
    layoutHorizontal(l);
    return l;
}

int ChartWidget::labelHeight(const Layout& l) const {
    return int(std::ceil(l.metrics.height()));
}

int ChartWidget::labelWidth(const Layout& l, const QString& text) const {
    return int(std::ceil(l.metrics.horizontalAdvance(text)));
}

// The velocity axis first: its labels decide how much room the left side needs.
void ChartWidget::layoutVertical(Layout& l) const {
    const int left = index(ChartAxisId::Left);
    const int bottomAxis = index(ChartAxisId::Bottom);
    const int lh = labelHeight(l);
    const int bottomTitle = l.titleExtent[bottomAxis] + (l.titleExtent[bottomAxis] > 0 ? TitleGap : 0);
    const int top = OuterMargin + lh / 2;
    const int bottom = l.size.height() - 2 - OuterMargin - TickLength - lh - bottomTitle;
    l.plot.setTop(top);
    l.plot.setBottom(bottom);

    const ChartAxis& a = axes_[left];
    const AxisRange range =
        a.automatic ? automaticRange(ChartAxisId::Left, bottom - top, 0) : AxisRange{a.minimum, a.maximum};
    AxisLayout& axisLayout = l.axes[left];
    axisLayout.mapping = {range.minimum, range.maximum, bottom, top};
    const AxisTicks ticks = ChooseAxisTicks(
        a, axisLayout.mapping, [lh](const QString&) { return double(lh); }, VerticalLabelGap);
    axisLayout.ticks = ticks.values;
    axisLayout.labelFormat = ticks.format;
}

void ChartWidget::layoutHorizontal(Layout& l) const {
    const int left = index(ChartAxisId::Left);
    const int bottomAxis = index(ChartAxisId::Bottom);
    int widest = 0;
    for (double tick : l.axes[left].ticks)
        widest = std::max(widest, labelWidth(l, FormatFloat(l.axes[left].labelFormat, tick)));
    const int leftTitle = l.titleExtent[left] + (l.titleExtent[left] > 0 ? TitleGap : 0);
    const int plotLeft = OuterMargin + leftTitle + widest + LabelGap + TickLength + 2;

    const ChartAxis& a = axes_[bottomAxis];
    const AxisRange data = dataRange(ChartAxisId::Bottom);
    const double nominalMaximum = a.automatic && std::isfinite(data.maximum) ? data.maximum : a.maximum;
    const int rightMargin =
        std::max(MinimumRightMargin, labelWidth(l, AxisLabelText(a, nominalMaximum)) / 2 + 1);
    l.plot.setLeft(plotLeft);
    l.plot.setRight(l.size.width() - 1 - OuterMargin - rightMargin);

    l.barWidth = barWidthFor(barSeries_, l.plot.width(), a);
    const AxisRange range = a.automatic ? automaticRange(ChartAxisId::Bottom, l.plot.width() - 1, l.barWidth)
                                        : AxisRange{a.minimum, a.maximum};
    AxisLayout& axisLayout = l.axes[bottomAxis];
    axisLayout.mapping = {range.minimum, range.maximum, l.plot.left(), l.plot.right()};
    const AxisTicks ticks = ChooseAxisTicks(
        a, axisLayout.mapping, [&](const QString& text) { return double(labelWidth(l, text)); },
        HorizontalLabelGap);
    axisLayout.ticks = ticks.values;
    axisLayout.labelFormat = ticks.format;

    l.titleRects[bottomAxis] = QRect(l.plot.left(), l.size.height() - OuterMargin - l.titleExtent[bottomAxis],
                                     l.plot.width(), l.titleExtent[bottomAxis]);
    l.titleRects[left] = QRect(OuterMargin, l.plot.top(), l.titleExtent[left], l.plot.height());
}

// The smallest and largest value of the shown series along an axis; NaN without points.
AxisRange ChartWidget::dataRange(ChartAxisId id) const {
    AxisRange range{std::nan(""), std::nan("")};
    for (const ChartSeries* s : {&lineSeries_, &barSeries_}) {
        if (!s->isActive() || !s->extents().any)
            continue;
        const bool horizontal = id == ChartAxisId::Bottom;
        double lo = horizontal ? s->minX() : s->minY();
        double hi = horizontal ? s->maxX() : s->maxY();
        if (!horizontal && s->kind() == ChartSeries::Kind::Bar) {
            lo = std::min(lo, 0.0); // bars grow from 0
            hi = std::max(hi, 0.0);
        }
        range.minimum = std::isnan(range.minimum) ? lo : std::min(range.minimum, lo);
        range.maximum = std::isnan(range.maximum) ? hi : std::max(range.maximum, hi);
    }
    return range;
}

// Fits the axis to the shown points and leaves room for the markers and bars at the ends. Without points the
// range set by hand stays.
AxisRange ChartWidget::automaticRange(ChartAxisId id, int length, int barWidth) const {
    const ChartAxis& a = axes_[index(id)];
    const AxisRange data = dataRange(id);
    if (std::isnan(data.minimum))
        return {a.minimum, a.maximum};
    const bool horizontal = id == ChartAxisId::Bottom;
    double margin = 0;
    if (lineSeries_.isActive() && lineSeries_.pointerVisible())
        margin = 1 + (horizontal ? lineSeries_.pointerHorizSize() : lineSeries_.pointerVertSize());
    if (barSeries_.isActive() && horizontal)
        margin = std::max(margin, barWidth / 2 + 1.0);
    return AutomaticAxisRange(data.minimum, data.maximum, length, margin, margin);
}

int ChartWidget::barWidthFor(const ChartSeries& series, int plotWidth, const ChartAxis& shotAxis) const {
    if (series.customBarWidth() > 0)
        return series.customBarWidth();
    const int visible =
        shotAxis.automatic ? series.count() : series.visibleCount(shotAxis.minimum, shotAxis.maximum);
    const double width = std::max(0, plotWidth) * series.barWidthPercent() / 100.0 / std::max(1, visible);
    return std::max(1, int(std::lround(width)));
}

QRect ChartWidget::labelRect(const Layout& l, ChartAxisId id, double value, const QString& text) const {
    const int width = labelWidth(l, text);
    const int height = labelHeight(l);
    const int pixel = l.axes[index(id)].mapping.toPixel(value);
    if (id == ChartAxisId::Bottom)
        return QRect(pixel - width / 2, l.plot.bottom() + TickLength + 2, width, height);
    return QRect(l.plot.left() - 1 - TickLength - LabelGap - width, pixel - height / 2, width, height);
}

// Both axes' labels, indexed as the axes are. The velocity axis's come first: they keep the corner below the
// plot where the two axes' end labels meet.
std::array<QVector<ChartAxisLabel>, 2> ChartWidget::finalLabels(const Layout& l) const {
    std::array<QVector<ChartAxisLabel>, 2> labels;
    labels[index(ChartAxisId::Left)] = labelsOf(l, ChartAxisId::Left, {});
    labels[index(ChartAxisId::Bottom)] = labelsOf(l, ChartAxisId::Bottom, labels[index(ChartAxisId::Left)]);
    return labels;
}

// Labels of `id` in tick order; one that would touch the label before it or one of `taken` is left out.
QVector<ChartAxisLabel> ChartWidget::labelsOf(const Layout& l, ChartAxisId id,
                                              const QVector<ChartAxisLabel>& taken) const {
    QVector<ChartAxisLabel> labels;
    const auto touches = [](const QRect& rect, const QRect& other) {
        return !other.isNull() && rect.adjusted(-1, -1, 1, 1).intersects(other);
    };
    QRect previous;
    for (double value : l.axes[index(id)].ticks) {
        QString text = FormatFloat(l.axes[index(id)].labelFormat, value);
        if (onGetAxisLabel_)
            onGetAxisLabel_(id, value, text);
        if (text.isEmpty())
            continue;
        const QRect rect = labelRect(l, id, value, text);
        // A handler may lengthen texts.
        if (touches(rect, previous) || std::any_of(taken.begin(), taken.end(), [&](const ChartAxisLabel& other) {
                return touches(rect, other.rect);
            }))
            continue;
        labels.append({value, text, rect});
        previous = rect;
    }
    return labels;
}

// ---------------------------------------------------------------------------------------------------------
// ChartWidget: hit test

int ChartWidget::hitTest(const ChartSeries& series, int x, int y) const {
    const Layout& l = layout();
    if (!l.plot.contains(x, y))
        return -1;
    const AxisMapping& mx = l.axes[index(ChartAxisId::Bottom)].mapping;
    const AxisMapping& my = l.axes[index(ChartAxisId::Left)].mapping;
    if (!mx.valid() || !my.valid())
        return -1;
    const bool bars = series.kind() == ChartSeries::Kind::Bar;
    const int reachX = bars ? l.barWidth : series.pointerHorizSize();
    const double a = mx.toValue(x - reachX);
    const double b = mx.toValue(x + reachX);
    const auto [first, last] = series.indexRange(std::min(a, b), std::max(a, b));
    const int origin = std::clamp(my.toPixel(0), l.plot.top() - 1, l.plot.bottom() + 1);
    int best = -1;
    qint64 bestDistance = 0;
    for (int i = first; i < last; ++i) {
        const ChartSeries::Point& p = series.at(i);
        if (!Finite(p.x, p.y))
            continue;
        const int px = mx.toPixel(p.x);
        const int py = my.toPixel(p.y);
        bool hit = false;
        if (bars) {
            const int left = px - l.barWidth / 2;
            hit =
                x >= left && x < left + l.barWidth && y >= std::min(py, origin) && y <= std::max(py, origin);
        } else {
            hit =
                std::abs(px - x) <= series.pointerHorizSize() && std::abs(py - y) <= series.pointerVertSize();
        }
        const qint64 distance = qint64(px - x) * (px - x) + (bars ? 0 : qint64(py - y) * (py - y));
        // The later of equally near points is drawn on top, so it wins.
        if (hit && (best < 0 || distance <= bestDistance)) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------------------------------------
// ChartWidget: painting

void ChartWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Layout l = layout(); // handlers may change the axes while this paint goes on
    paintChart(painter, l);
    if (zooming_)
        paintZoomBand(painter);
}

void ChartWidget::drawTo(QPainter& painter, const QRect& target) {
    if (target.isEmpty())
        return;
    const Layout l = computeLayout(target.size(), painter.device(), 1);
    painter.save();
    painter.translate(target.topLeft());
    painter.setClipRect(QRect(QPoint(0, 0), target.size()));
    paintChart(painter, l);
    painter.restore();
}

void ChartWidget::drawTo(QImage& image, const QRect& target) {
    QPainter painter(&image);
    drawTo(painter, target);
}

void ChartWidget::paintChart(QPainter& painter, const Layout& l) {
    Restore<const Layout*> scope(drawingLayout_, &l);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(QPoint(0, 0), l.size), palette().color(QPalette::Window));
    const bool plotValid = l.plot.isValid();
    if (plotValid) {
        painter.fillRect(l.plot, PlotColor);
        paintFrame(painter, l);
    }
    paintAxisLabels(painter, l);
    runPaintHandler(onBeforeDrawSeries_, painter);
    if (plotValid) {
        painter.save();
        painter.setClipRect(l.plot, Qt::IntersectClip);
        if (lineSeries_.isActive())
            paintLineSeries(painter, l, lineSeries_);
        if (barSeries_.isActive())
            paintBarSeries(painter, l, barSeries_);
        painter.restore();
    }
    runPaintHandler(onAfterDraw_, painter);
    painter.restore();
}

void ChartWidget::runPaintHandler(const PaintHandler& handler, QPainter& painter) {
    if (!handler)
        return;
    painter.save();
    handler(painter);
    painter.restore();
}

void ChartWidget::paintFrame(QPainter& painter, const Layout& l) const {
    const QRect& plot = l.plot;
    painter.setPen(QPen(GridColor, 1, Qt::DotLine));
    for (int i = 0; i < 2; ++i) {
        if (!axes_[i].gridVisible)
            continue;
        for (double tick : l.axes[i].ticks) {
            const int pixel = l.axes[i].mapping.toPixel(tick);
            if (i == index(ChartAxisId::Bottom) && pixel > plot.left() && pixel < plot.right())
                painter.drawLine(pixel, plot.top(), pixel, plot.bottom());
            else if (i == index(ChartAxisId::Left) && pixel > plot.top() && pixel < plot.bottom())
                painter.drawLine(plot.left(), pixel, plot.right(), pixel);
        }
    }
    // The frame lies just outside the plot, so what is drawn into the plot never covers it.
    painter.setPen(QPen(FrameColor, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(plot.left() - 1, plot.top() - 1, plot.width() + 1, plot.height() + 1));
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    for (double tick : l.axes[index(ChartAxisId::Bottom)].ticks) {
        const int x = l.axes[index(ChartAxisId::Bottom)].mapping.toPixel(tick);
        painter.drawLine(x, plot.bottom() + 1, x, plot.bottom() + TickLength);
    }
    for (double tick : l.axes[index(ChartAxisId::Left)].ticks) {
        const int y = l.axes[index(ChartAxisId::Left)].mapping.toPixel(tick);
        painter.drawLine(plot.left() - TickLength, y, plot.left() - 1, y);
    }
}

void ChartWidget::paintAxisLabels(QPainter& painter, const Layout& l) const {
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(l.labelFont);
    for (const QVector<ChartAxisLabel>& labels : finalLabels(l)) {
        for (const ChartAxisLabel& label : labels)
            painter.drawText(label.rect, Qt::AlignCenter | Qt::TextDontClip, label.text);
    }
    painter.setFont(l.titleFont);
    const QRect& bottomTitle = l.titleRects[index(ChartAxisId::Bottom)];
    painter.drawText(bottomTitle, Qt::AlignCenter | Qt::TextDontClip,
                     axes_[index(ChartAxisId::Bottom)].title);
    const QRect& leftTitle = l.titleRects[index(ChartAxisId::Left)];
    painter.save();
    painter.translate(QRectF(leftTitle).center());
    painter.rotate(-90);
    painter.drawText(
        QRectF(-leftTitle.height() / 2.0, -leftTitle.width() / 2.0, leftTitle.height(), leftTitle.width()),
        Qt::AlignCenter | Qt::TextDontClip, axes_[index(ChartAxisId::Left)].title);
    painter.restore();
}

void ChartWidget::paintLineSeries(QPainter& painter, const Layout& l, const ChartSeries& series) {
    const AxisMapping& mx = l.axes[index(ChartAxisId::Bottom)].mapping;
    if (!mx.valid() || !l.axes[index(ChartAxisId::Left)].mapping.valid() || series.count() == 0)
        return;
    const int reach = series.pointerHorizSize() + series.linePenWidth();
    const double a = mx.toValue(l.plot.left() - reach);
    const double b = mx.toValue(l.plot.right() + reach);
    const auto [first, last] = series.indexRange(std::min(a, b), std::max(a, b));
    if (series.lineVisible())
        paintLines(painter, l, series, first, last);
    if (series.pointerVisible())
        paintMarkers(painter, l, series, first, last);
    if (l.forWidget)
        paintHover(painter, l, series);
}

std::vector<QLine>& ChartWidget::bucketFor(QRgb color) {
    const auto found = bucketIndex_.find(color);
    if (found != bucketIndex_.end())
        return buckets_[found->second].lines;
    if (bucketsUsed_ == buckets_.size())
        buckets_.push_back({color, {}});
    ColorBucket& bucket = buckets_[bucketsUsed_];
    bucket.color = color;
    bucket.lines.clear();
    bucketIndex_.emplace(color, bucketsUsed_++);
    return bucket.lines;
}

// Segments are gathered per colour and drawn in one call per colour; segments that cannot reach the plot and
// segments shorter than a pixel are skipped.
void ChartWidget::paintLines(QPainter& painter, const Layout& l, const ChartSeries& series, int first,
                             int last) {
    const AxisMapping& mx = l.axes[index(ChartAxisId::Bottom)].mapping;
    const AxisMapping& my = l.axes[index(ChartAxisId::Left)].mapping;
    const int width = series.linePenWidth();
    const QRect area = l.plot.adjusted(-width, -width, width, width);
    bucketIndex_.clear();
    bucketsUsed_ = 0;
    QRgb lastColor = 0;
    std::vector<QLine>* lastBucket = nullptr;
    QPoint previous;
    bool havePrevious = false;
    for (int i = first; i < last; ++i) {
        const ChartSeries::Point& p = series.at(i);
        if (!Finite(p.x, p.y)) {
            havePrevious = false;
            continue;
        }
        const QPoint current(mx.toPixel(p.x), my.toPixel(p.y));
        if (havePrevious && current != previous && SegmentMayCross(previous, current, area)) {
            const QRgb color = series.resolvedColor(p.color);
            if (!lastBucket || color != lastColor) {
                lastBucket = &bucketFor(color);
                lastColor = color;
            }
            lastBucket->emplace_back(previous, current);
        }
        previous = current;
        havePrevious = true;
    }
    for (size_t b = 0; b < bucketsUsed_; ++b) {
        QPen pen(QColor::fromRgb(buckets_[b].color), width, Qt::CustomDashLine, Qt::FlatCap);
        pen.setDashPattern({1, 1}); // every other pixel, scaled by the width
        painter.setPen(pen);
        painter.drawLines(buckets_[b].lines.data(), int(buckets_[b].lines.size()));
    }
}

const QImage& ChartWidget::markerSprite(QRgb color, const ChartSeries& series) {
    const int hs = series.pointerHorizSize();
    const int vs = series.pointerVertSize();
    const bool cross = series.pointerStyle() == ChartSeries::PointerStyle::DiagonalCross;
    const quint64 key = (quint64(color) << 32) | (quint64(cross) << 24) | (quint64(hs) << 12) | quint64(vs);
    const auto found = spriteCache_.find(key);
    if (found != spriteCache_.end())
        return found->second;
    QImage sprite(2 * hs + 1, 2 * vs + 1, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    QPainter p(&sprite);
    const QColor fill = QColor::fromRgb(color);
    if (cross) {
        p.setPen(QPen(fill, 1));
        p.drawLine(0, 0, 2 * hs, 2 * vs);
        p.drawLine(0, 2 * vs, 2 * hs, 0);
    } else {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(hs >= 3 && vs >= 3 ? QPen(fill.darker(150), 1) : QPen(Qt::NoPen));
        p.setBrush(fill);
        p.drawEllipse(QRectF(0.5, 0.5, 2 * hs, 2 * vs));
    }
    p.end();
    return spriteCache_.emplace(key, std::move(sprite)).first->second;
}

// Markers are blitted from one pre-drawn image per colour; a marker on the same pixel and in the same colour
// as the one before it is skipped.
void ChartWidget::paintMarkers(QPainter& painter, const Layout& l, const ChartSeries& series, int first,
                               int last) {
    const AxisMapping& mx = l.axes[index(ChartAxisId::Bottom)].mapping;
    const AxisMapping& my = l.axes[index(ChartAxisId::Left)].mapping;
    const QPoint half(series.pointerHorizSize(), series.pointerVertSize());
    const QRect area = l.plot.adjusted(-half.x(), -half.y(), half.x(), half.y());
    if (spriteCache_.size() > SpriteCacheLimit)
        spriteCache_.clear();
    const QImage* sprite = nullptr;
    QRgb spriteColor = 0;
    QPoint lastPosition(std::numeric_limits<int>::min(), 0);
    for (int i = first; i < last; ++i) {
        const ChartSeries::Point& p = series.at(i);
        if (!Finite(p.x, p.y))
            continue;
        const QPoint position(mx.toPixel(p.x), my.toPixel(p.y));
        if (!area.contains(position))
            continue;
        const QRgb color = series.resolvedColor(p.color);
        if (sprite && position == lastPosition && color == spriteColor)
            continue;
        if (!sprite || color != spriteColor) {
            sprite = &markerSprite(color, series);
            spriteColor = color;
        }
        painter.drawImage(position - half, *sprite);
        lastPosition = position;
    }
}

void ChartWidget::paintHover(QPainter& painter, const Layout& l, const ChartSeries& series) const {
    if (!series.hoverHighlight() || hoverIndex_ < 0 || hoverIndex_ >= series.count())
        return;
    const ChartSeries::Point& p = series.at(hoverIndex_);
    if (!Finite(p.x, p.y))
        return;
    const QPoint centre(l.axes[index(ChartAxisId::Bottom)].mapping.toPixel(p.x),
                        l.axes[index(ChartAxisId::Left)].mapping.toPixel(p.y));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgb(series.resolvedColor(p.color)), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(centre), series.pointerHorizSize() + 3, series.pointerVertSize() + 3);
    painter.restore();
}

void ChartWidget::paintBarSeries(QPainter& painter, const Layout& l, const ChartSeries& series) const {
    const AxisMapping& mx = l.axes[index(ChartAxisId::Bottom)].mapping;
    const AxisMapping& my = l.axes[index(ChartAxisId::Left)].mapping;
    if (!mx.valid() || !my.valid() || series.count() == 0)
        return;
    const int width = l.barWidth;
    const double a = mx.toValue(l.plot.left() - width);
    const double b = mx.toValue(l.plot.right() + width);
    const auto [first, last] = series.indexRange(std::min(a, b), std::max(a, b));
    const int origin = std::clamp(my.toPixel(0), l.plot.top() - 1, l.plot.bottom() + 1);
    const bool outlined = width >= 5;
    painter.setBrush(Qt::NoBrush);
    for (int i = first; i < last; ++i) {
        const ChartSeries::Point& p = series.at(i);
        if (!Finite(p.x, p.y))
            continue;
        const int left = mx.toPixel(p.x) - width / 2;
        if (left > l.plot.right() || left + width <= l.plot.left())
            continue;
        const int top = std::clamp(my.toPixel(p.y), l.plot.top() - 1, l.plot.bottom() + 1);
        const QRect bar(QPoint(left, std::min(top, origin)), QPoint(left + width - 1, std::max(top, origin)));
        const QColor color = QColor::fromRgb(series.resolvedColor(p.color));
        painter.fillRect(bar, color);
        if (outlined) {
            painter.setPen(QPen(color.darker(140), 1));
            painter.drawRect(bar.adjusted(0, 0, -1, -1));
        }
    }
}

void ChartWidget::paintZoomBand(QPainter& painter) const {
    // The band lies on the plot, which stays white in every look, so the palette's text colour could vanish.
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(dragStart_, dragEnd_).normalized());
}

// ---------------------------------------------------------------------------------------------------------
// ChartWidget: mouse and events

void ChartWidget::resizeEvent(QResizeEvent* event) {
    layoutDirty_ = true;
    QWidget::resizeEvent(event);
}

void ChartWidget::changeEvent(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::FontChange || type == QEvent::PaletteChange || type == QEvent::StyleChange) {
        layoutDirty_ = true;
        update();
    }
    QWidget::changeEvent(event);
}

ChartMouseEvent ChartWidget::toChartEvent(QMouseEvent* event) const {
    const QPoint p = event->position().toPoint();
    return {event->button(), event->buttons(), event->modifiers(), p.x(), p.y()};
}

void ChartWidget::mousePressEvent(QMouseEvent* event) {
    const ChartMouseEvent e = toChartEvent(event);
    startBuiltInDrag(e);
    if (onMouseDown_)
        onMouseDown_(e);
}

void ChartWidget::mouseMoveEvent(QMouseEvent* event) {
    const ChartMouseEvent e = toChartEvent(event);
    moveBuiltInDrag(e);
    updateHover(e.x, e.y);
    if (onMouseMove_)
        onMouseMove_(e);
}

void ChartWidget::mouseReleaseEvent(QMouseEvent* event) {
    const ChartMouseEvent e = toChartEvent(event);
    finishBuiltInDrag(e);
    if (onMouseUp_)
        onMouseUp_(e);
}

void ChartWidget::leaveEvent(QEvent* event) {
    updateHover(-1, -1);
    QWidget::leaveEvent(event);
}

void ChartWidget::updateHover(int x, int y) {
    ChartSeries* series = activeSeries();
    const bool wanted = series && series->kind() == ChartSeries::Kind::Line && series->hoverHighlight();
    const int hovered = wanted ? series->clicked(x, y) : -1;
    if (hovered == hoverIndex_)
        return;
    hoverIndex_ = hovered;
    update();
}

void ChartWidget::startBuiltInDrag(const ChartMouseEvent& e) {
    if (!layout().plot.contains(e.x, e.y))
        return;
    if (e.button == Qt::LeftButton && scrollEnabled_) {
        scrolling_ = true;
        dragStart_ = QPoint(e.x, e.y);
        dragStartAxes_ = {axis(ChartAxisId::Bottom), axis(ChartAxisId::Left)};
    } else if (e.button == Qt::MiddleButton && zoomEnabled_) {
        zooming_ = true;
        dragStart_ = dragEnd_ = QPoint(e.x, e.y);
    }
}

void ChartWidget::moveBuiltInDrag(const ChartMouseEvent& e) {
    if (zooming_) {
        dragEnd_ = QPoint(e.x, e.y);
        update();
        return;
    }
    if (!scrolling_ || !(e.buttons & Qt::LeftButton) || QPoint(e.x, e.y) == dragStart_)
        return;
    // Shift both ranges by what the pointer moved, measured on the ranges at the start of the drag.
    const QRect plot = layout().plot;
    const std::array<int, 2> starts{plot.left(), plot.bottom()};
    const std::array<int, 2> ends{plot.right(), plot.top()};
    const std::array<int, 2> from{dragStart_.x(), dragStart_.y()};
    const std::array<int, 2> to{e.x, e.y};
    for (int i = 0; i < 2; ++i) {
        const ChartAxis& start = dragStartAxes_[i];
        const AxisMapping mapping{start.minimum, start.maximum, starts[i], ends[i]};
        const double shift = mapping.toValue(from[i]) - mapping.toValue(to[i]);
        ChartAxis& a = axes_[i];
        a.minimum = start.minimum + shift;
        a.maximum = start.maximum + shift;
        a.automatic = false;
    }
    axesChanged();
}

void ChartWidget::finishBuiltInDrag(const ChartMouseEvent& e) {
    if (e.button == Qt::LeftButton)
        scrolling_ = false;
    if (e.button != Qt::MiddleButton || !zooming_)
        return;
    zooming_ = false;
    update();
    if (std::abs(e.y - dragStart_.y()) < ZoomMinimumPixels)
        return;
    zoomHistory_.push_back({axis(ChartAxisId::Bottom), axis(ChartAxisId::Left)});
    setAxisMinMax(ChartAxisId::Left, calcYPosPoint(dragStart_.y()), calcYPosPoint(e.y));
}

bool ChartWidget::undoZoom() {
    if (zoomHistory_.empty())
        return false;
    axes_ = zoomHistory_.back();
    zoomHistory_.pop_back();
    axesChanged();
    return true;
}

void ChartWidget::wheelEvent(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / 120.0;
    if (!zoomEnabled_ || notches == 0) {
        event->ignore();
        return;
    }
    const double lo = axisMinimum(ChartAxisId::Left);
    const double hi = axisMaximum(ChartAxisId::Left);
    const QRect plot = layout().plot;
    const int y = int(event->position().y());
    const double centre = plot.contains(plot.center().x(), y) ? calcYPosPoint(y) : (lo + hi) / 2;
    const double factor = std::pow(WheelZoomFactor, notches);
    setAxisMinMax(ChartAxisId::Left, centre - (centre - lo) * factor, centre + (hi - centre) * factor);
    event->accept();
}
