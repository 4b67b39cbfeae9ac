// Arithmetic of the A-B range, the chart's mouse tools and its overlays, free of any widget.
#pragma once

#include "chart/chart_view_state.h"
#include "files/shot_filter.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// A remembered pair of markers in data coordinates (x = shot number, y = velocity in the display unit).
struct RangeRecord {
    bool valid = false;
    QPointF a;
    QPointF b;
};

// The chart view kept aside while a tool result is shown.
struct SavedView {
    bool valid = false;
    double shotMin = 0;
    double shotMax = 0;
    double velocityMin = 0;
    double velocityMax = 0;
    ChartViewState navigation;
};

// A stretch of one axis; the edges mark bounds that a rule includes, so they get a line.
struct ValueInterval {
    double lo = 0;
    double hi = 0;
    bool loEdge = false;
    bool hiEdge = false;
};

// The order of a marker pair chooses inside (a <= v <= b when b >= a) or outside (v <= b or v >= a);
// bounds count as inside.
bool InsideAxis(double a, double b, double v);
bool InsideRange(const QPointF& a, const QPointF& b, double x, double y);

// Membership of point `index` of a tool result judged by the shots the result came from: a SYM pair
// (kind 1) needs both mirrored shots inside, a CMP difference (kind 2) the list shot behind it, a dV step
// (kind 3) both neighbours. Other kinds, and an empty source, use the plain test.
bool ResultPointInRange(int resultKind, int index, double x, double y, const QPointF& a, const QPointF& b,
                        const std::vector<double>& source);

// The parts of [lo, hi] that a marker pair selects on one axis: one stretch for IN, two for OUT.
std::vector<ValueInterval> RangeIntervals(double a, double b, double lo, double hi);
// The parts of [lo, hi] that a filter rule keeps, with edges where an inclusive bound lies in view.
std::vector<ValueInterval> FilterIntervals(const FilterRule& rule, double lo, double hi);

// "X:IN Y:OUT" and "A( 4.0 ~ 301.2 ) B( 8.0 ~ 305.0 )".
QString RangeModeText(const QPointF& a, const QPointF& b);
QString MarkerText(const QPointF& a, const QPointF& b);

// Markers for a fresh range over `count` points whose velocities span [minY, maxY]: the middle third of the
// shots (all of them below 3 points) and every velocity; bars also take in 0.
RangeRecord DefaultMarkers(int count, double minY, double maxY, bool bars);
// Markers on the bounding box of a tool result, padded where the box has no width or height.
RangeRecord FitMarkers(double minX, double maxX, double minY, double maxY);

// Which marker a right-click takes from its squared pixel distances: 0 none (both beyond 18 pixels),
// 1 A, 2 B; the nearer one wins, A on a tie.
int PickMarker(qint64 distanceA, qint64 distanceB);

// The zoom band between two pointer positions inside `plot` (inclusive edges); an end within 12 pixels of
// an edge snaps to it.
QRect NormalizeBand(const QRect& plot, const QPoint& start, const QPoint& end);
// Right minus left and bottom minus top, as the band size rules count them.
inline int BandWidth(const QRect& r) {
    return r.right() - r.left();
}
inline int BandHeight(const QRect& r) {
    return r.bottom() - r.top();
}

struct ShotView {
    double start = 0;
    double end = 0;
};
// The shot-number view that puts the band [u, g] into the middle third, kept within 0..xEnd.
ShotView BandZoomView(double u, double g, double xEnd);
QString BandZoomStatusText(double u, double g, const ShotView& view, double ylo, double yhi);

// A view `width` wide starting at `viewMin`, moved to lie within the points' shots [first, last];
// nothing when the result would not be increasing.
std::optional<ShotView> KeptViewRange(double first, double last, double viewMin, double width);

// Top-left corner of a marker letter of size `text` next to the marker at `marker`, kept 2 pixels inside
// the plot.
QPoint MarkerLetterOrigin(const QPoint& marker, const QSize& text, const QRect& plot);
// Pixel size of the watermark font: 40 % of the plot height.
int WatermarkPixelSize(int plotHeight);

// The shot list after a range cut: lines with a number are shots 1, 2, ...; the wanted ones (inside for
// AND, outside for NAND) are kept; the others are left out (cut) or kept as 0.
struct RangeCutResult {
    QStringList lines;
    QList<qsizetype> shots; // for each line, the shot it stands for (0 for the first)
    bool anyNumber = false;
    int shotCount = 0; // the lines with a number
    int unwanted = 0;  // of them, those the cut removes (or sets to 0)
};
RangeCutResult CutLines(const QStringList& lines, const QPointF& a, const QPointF& b, bool nand, bool cut);
QString CutStatusText(bool nand, bool cut);
// The confirmation's text: how many of the shots the cut removes (or sets to 0), then "Rebuild the chart ?".
QString CutQuestionText(const RangeCutResult& result, bool cut);

// The window's keyboard commands on the chart and the tools.
enum class ChartKeyCommand {
    None,
    CutAnd,
    CutAndZeros,
    CutNand,
    CutNandZeros,
    CycleRange,
    Filter,
    Refresh,
    PowerFactorPlain,
    PowerFactorIpsc,
    FileFormat,
    StatsView,
    StringsWindow,
};
// Who took a key: the application-wide hook (REFRESH and FILTER run at once) or the window itself.
enum class KeyRoute { ApplicationHook, Window };
// The window's own key table.
ChartKeyCommand KeyCommand(int key, Qt::KeyboardModifiers modifiers);
// The application hook's table: the window's keys without regard to Shift, Ctrl+I for the statistics view and
// Ctrl+L for the strings window.
ChartKeyCommand HookKeyCommand(int key, Qt::KeyboardModifiers modifiers);
