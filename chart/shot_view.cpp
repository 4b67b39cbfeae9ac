/*
 * Computes the chart's shot-number view, along with corrected settings, point colours, the
 * velocity range and bar widths. ViewAtStart, ViewAtEnd, ZoomIn and ZoomOut turn a user action
 * into a new view, normally marked as navigated and given an anchor. FitShotView reads those two
 * marks after the series has changed and decides how the range moves. The functions keep no state,
 * so a caller must store the returned view for the next call to build on it.
 */
#include "chart/shot_view.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double AtStartLimit = 0.001;
constexpr double Slack = 1e-9;

// The span of `width` that ends at `right`, or 0..width when it would start below 0.
ViewSpan EndingAt(double right, double width) {
    if (right - width < 0)
        return {0, width};
    return {right - width, right};
}

// Keeps a span of `width` within lo..limit: one starting below lo moves to the start, one ending beyond the
// limit moves back to end there (never starting below lo).
ViewSpan KeptWithin(ViewSpan span, double width, double limit) {
    // Callers pass a width no larger than limit, so 0..width fits. The span is moved, not trimmed.
    if (span.minimum < 0)
        return {0, width};
    if (span.maximum > limit)
        return {std::max(0.0, limit - width), limit};
    return span;
}

// The current width of the view, 25 when it has none, at most the widest zoomed view.
double CappedWidth(const ViewSpan& range) {
    double width = range.maximum - range.minimum;
    if (!(width > 0))
        width = FollowWidth;
    return std::min(width, WidestZoom);
}

// The width that "X0" and "XN" keep.
double NavigationWidth(const ShotAxisView& view, const ShotViewContext& context) {
    const double width = view.range.maximum - view.range.minimum;
    // An automatic range was not chosen by the user, so its width is ignored.
    const double kept = width > 0 && !context.automatic ? width : FollowWidth;
    return std::clamp(kept, 1.0, WidestZoom);
}

ShotAxisView Navigated(ShotAxisView view, ViewSpan range, int anchor) {
    view.range = range;
    view.anchor = anchor;
    view.navigated = true;
    return view;
}

int OneStepOut(int zoomDepth) {
    return zoomDepth > 0 ? zoomDepth - 1 : zoomDepth;
}

bool AtStart(const ShotAxisView& view) {
    return view.range.minimum <= AtStartLimit;
}

ShotAxisView ZoomOutWholeSeries(ShotAxisView view, const ShotViewContext& context) {
    const double whole = WholeSeriesEnd(context.largestX, context.bars);
    const ViewSpan range = view.range;
    const double width = range.maximum - range.minimum;
    // The wider view must still fall short of the whole: with whole 40, a width of 24 grows to 32.
    // The next step would reach 42.7, so it returns to the whole series and clears the marks
    // FitShotView reads.
    const bool zoomed = !context.automatic && width > 0 && view.navigated && width < whole - Slack &&
                        width / ZoomFactor < whole - Slack;
    if (!zoomed) {
        view.range = {0, whole};
        view.zoomDepth = 0;
        view.anchor = 0;
        view.navigated = false;
        return view;
    }
    const double wider = width / ZoomFactor;
    ViewSpan next;
    int anchor = 0;
    // A view pinned to the newest shot may also begin at 0, so anchor 2 is excluded to keep it
    // pinned there.
    if (view.anchor == 1 || (AtStart(view) && view.anchor != 2)) {
        next = {0, wider};
        anchor = 1;
    } else if (view.anchor == 2) {
        next = {whole - wider, whole};
        anchor = 2;
    } else {
        const double centre = (range.minimum + range.maximum) * 0.5;
        next = {centre - wider * 0.5, centre + wider * 0.5};
    }
    view.zoomDepth = OneStepOut(view.zoomDepth);
    return Navigated(view, KeptWithin(next, wider, whole), anchor);
}

ShotAxisView ZoomOutFollowing(ShotAxisView view, const ShotViewContext& context) {
    const double largest = context.largestX;
    const double limit = std::max(WidestZoom, largest);
    const double wider = std::max(1.0, std::min(WidestZoom, CappedWidth(view.range) / ZoomFactor));
    ViewSpan next;
    int anchor = 2;
    // Once the largest shot reaches 100, an unanchored view at the start jumps to the newest
    // shots; there is no centred case while following.
    if (view.anchor == 1 || (AtStart(view) && largest < WidestZoom && view.anchor != 2)) {
        next = {0, wider};
        anchor = 1;
    } else {
        const double right = std::max(wider, largest);
        next = {right - wider, right};
    }
    view.zoomDepth = OneStepOut(view.zoomDepth);
    return Navigated(view, KeptWithin(next, wider, limit), anchor);
}

} // namespace

ChartSettings CorrectChartSettings(const ChartSettings& raw) {
    ChartSettings s = raw;
    // The cast turns negative values into huge ones, so one comparison rejects both sides.
    if (static_cast<unsigned>(s.type) > 2)
        s.type = 0;
    s.lineWidth = std::clamp(s.lineWidth, 1, kMaxChartLineWidth);
    // Too small a size falls back to the default, too large a one to the maximum: 0 becomes 5 and
    // 20 becomes 12.
    if (s.markerSize < 1)
        s.markerSize = 5;
    s.markerSize = std::min(s.markerSize, kMaxChartMarkerSize);
    if (s.barWidth < 1)
        s.barWidth = 35;
    s.barWidth = std::min(s.barWidth, kMaxChartBarWidth);
    if (static_cast<unsigned>(s.color) > 2)
        s.color = 1;
    return s;
}

std::optional<unsigned> ChartPointColor(int colorMode, int pointsBefore, bool hasPrevious, double previousY,
                                        double y) {
    if (colorMode == 0)
        return std::nullopt;
    if (colorMode == 2) {
        if (!hasPrevious)
            return LevelColor;
        if (y > previousY)
            return RiseColor;
        return y < previousY ? FallColor : LevelColor;
    }
    // The ninth point (pointsBefore = 8) takes the first colour again; modes other than 0 and 2
    // all end here.
    return ChartPalette[static_cast<unsigned>(std::max(0, pointsBefore)) % ChartPalette.size()];
}

double WholeSeriesEnd(double largestX, bool bars) {
    // A largest shot of 12 gives 12, or 12.5 with bars; 0 gives 1, so the axis keeps a width.
    return std::max(1.0, std::max(0.0, largestX) + (bars ? 0.5 : 0.0));
}

ShotAxisView FitShotView(const ShotAxisView& view, const ShotViewContext& context) {
    const bool follow = context.follow;
    const double largest = std::max(0.0, context.largestX);
    const double whole = WholeSeriesEnd(largest, context.bars && !follow);
    ViewSpan current = view.range;
    if (context.automatic || !(current.maximum - current.minimum > 0))
        current = {0, follow ? FollowWidth : whole};

    ShotAxisView next = view;
    if (!view.navigated) {
        // When following, 10 shots show 0..25 and 40 shots show 15..40.
        const double right = std::max(FollowWidth, largest);
        next.range = follow ? ViewSpan{right - FollowWidth, right} : ViewSpan{0, whole};
        next.anchor = follow ? 2 : 0;
        return next;
    }

    const double width = CappedWidth(current);
    const double right = current.minimum >= 0 ? current.maximum : width;
    if (view.anchor == 1) {
        next.range = {0, width};
    } else if (view.anchor == 2) {
        next.range = EndingAt(std::max(width, largest), width);
    } else {
        // A free view stays put while the series grows and moves back when the series ends before
        // its right edge: without bars, 30..50 with 40 shots left becomes 20..40.
        const double end = std::max(width, follow ? largest : whole);
        next.range = end < right ? EndingAt(end, width) : ViewSpan{std::max(0.0, current.minimum), right};
    }
    return next;
}

ShotAxisView ViewAtStart(const ShotAxisView& view, const ShotViewContext& context) {
    const double width = NavigationWidth(view, context);
    return Navigated(view, {0, width}, 1);
}

ShotAxisView ViewAtEnd(const ShotAxisView& view, const ShotViewContext& context) {
    const double width = NavigationWidth(view, context);
    return Navigated(view, EndingAt(std::max(context.largestX, width), width), 2);
}

ShotAxisView ZoomIn(const ShotAxisView& view, const ShotViewContext& context) {
    const double largest = context.largestX;
    const double limit = std::max(WidestZoom, largest);
    // The cap comes before the factor, so a width of 200 goes to 75, not 150.
    const double width = std::max(1.0, ZoomFactor * CappedWidth(view.range));
    const bool atStart = AtStart(view);
    const bool start = context.follow
                           ? view.anchor == 1 || (atStart && view.anchor != 2 && largest < WidestZoom)
                           : view.anchor == 1 || (atStart && view.anchor != 2);
    // While following, whatever is not held at the start goes to the newest shot. The centred case
    // is left for unanchored views without follow: 1..25 becomes 4..22.
    const bool end = !start && (context.follow || view.anchor == 2);

    ViewSpan next;
    int anchor = 0;
    if (start) {
        next = {0, width};
        anchor = 1;
    } else if (end) {
        const double right = std::max(width, largest);
        next = {right - width, right};
        anchor = 2;
    } else {
        const double centre = (view.range.minimum + view.range.maximum) * 0.5;
        next = {centre - width * 0.5, centre + width * 0.5};
    }
    ShotAxisView zoomed = Navigated(view, KeptWithin(next, width, limit), anchor);
    zoomed.zoomDepth += 1;
    return zoomed;
}

ShotAxisView ZoomOut(const ShotAxisView& view, const ShotViewContext& context) {
    return context.follow ? ZoomOutFollowing(view, context) : ZoomOutWholeSeries(view, context);
}

ViewSpan FitVelocityRange(double lo, double hi, double margin) {
    const double k = std::clamp(margin, 0.0, 5.0);
    double span = hi - lo;
    // With margin 0.1, 290..310 gives 288..312, while a flat 300 uses a span of 300 and gives
    // 270..330.
    if (!(span > 0)) {
        span = std::abs(hi);
        if (!(span > 1))
            span = 1;
    }
    ViewSpan range{lo - span * k, hi + span * k};
    if (!(range.minimum < range.maximum)) {
        range.minimum -= 1;
        range.maximum += 1;
    }
    return range;
}

std::optional<int> BarPixelWidthFor(int plotWidth, double visibleShots, int percent) {
    if (plotWidth < 20)
        return std::nullopt;
    const int p = percent <= 0 ? 35 : std::min(percent, 95);
    double visible = visibleShots > 0 ? visibleShots : FollowWidth;
    visible = std::max(visible, 1.0);
    // 500 pixels for 25 shots at 35 % give 7; the lower clamp keeps bars at least one pixel wide
    // in a crowded view.
    const long width = std::lround(plotWidth / visible * p / 100.0);
    return static_cast<int>(std::clamp<long>(width, 1, plotWidth));
}

bool BlankNegativeLabel(const QString& text, bool negativeLabelsAllowed, bool hasPoints, double smallestY) {
    // Goes by the leading minus of the text, not by a value, so a label such as -0.0 counts as
    // negative too.
    if (text.isEmpty() || !text.startsWith(QLatin1Char('-')) || negativeLabelsAllowed)
        return false;
    return !hasPoints || smallestY >= 0;
}
