// Arithmetic of the chart view: chart keys, point colours, the shot-number view, velocity scaling, bar width.
#pragma once

#include <QString>
#include <array>
#include <optional>

// The five chart keys of the settings file.
// The largest line width, marker size and bar width (percent) the chart takes; larger values read as these.
inline constexpr int kMaxChartLineWidth = 6;
inline constexpr int kMaxChartMarkerSize = 12;
inline constexpr int kMaxChartBarWidth = 95;

struct ChartSettings {
    int type = 0;       // 0 line with round markers, 1 line with diagonal crosses, 2 bars
    int lineWidth = 1;  // 1..6
    int markerSize = 5; // 1..12
    int barWidth = 35;  // percent of the space of one shot, 1..95
    int color = 1;      // 0 series colour, 1 eight-colour cycle, 2 rise/fall colours
};

// The keys as the chart uses them: out-of-range values corrected, silently.
ChartSettings CorrectChartSettings(const ChartSettings& raw);

// Point colours are TColor values: red in the low byte.
inline constexpr std::array<unsigned, 8> ChartPalette = {0x0000FF, 0xFF0000, 0x008000, 0x800080,
                                                         0x808000, 0x008080, 0x800000, 0x000080};
inline constexpr unsigned RiseColor = 0x008000;
inline constexpr unsigned FallColor = 0x0000FF;
inline constexpr unsigned LevelColor = 0x808080;

// The colour of a new point; empty means the series' own colour. `pointsBefore` is what the series held.
std::optional<unsigned> ChartPointColor(int colorMode, int pointsBefore, bool hasPrevious, double previousY,
                                        double y);

// A range of an axis.
struct ViewSpan {
    double minimum = 0;
    double maximum = 0;
};

// The shot-number view: the axis range and how the user got there.
struct ShotAxisView {
    ViewSpan range{1, 25};
    bool navigated = false; // the user chose the view; new shots leave it alone
    int anchor = 0;         // 0 free (or the whole series), 1 the start, 2 the newest shot
    int zoomDepth = 0;      // zoom-in steps not yet undone
};

// What the view is computed from, besides the view itself.
struct ShotViewContext {
    double largestX = 0;    // of the series
    bool follow = false;    // "Chart" ticked: the view follows the newest shots
    bool bars = false;      // chart type 2
    bool automatic = false; // the shot axis is automatic
};

inline constexpr double FollowWidth = 25;
inline constexpr double WidestZoom = 100;
inline constexpr double ZoomFactor = 0.75;

// The end of the whole-series view 0..end: the largest shot (not below 0), half a shot more for bars, at
// least 1.
double WholeSeriesEnd(double largestX, bool bars);

// The view after the series changed: the whole series, the newest 25 shots, or the user's view kept and moved
// along with its anchor. Only the range and the anchor change.
ShotAxisView FitShotView(const ShotAxisView& view, const ShotViewContext& context);

// "X0" and "XN": the current width (25 when automatic, 1..100) moved to the start or to the newest shot.
ShotAxisView ViewAtStart(const ShotAxisView& view, const ShotViewContext& context);
ShotAxisView ViewAtEnd(const ShotAxisView& view, const ShotViewContext& context);

// "+": three quarters of the width (at most 100), kept at the start, at the end or around the centre. The
// view must be a manual, increasing range.
ShotAxisView ZoomIn(const ShotAxisView& view, const ShotViewContext& context);

// "-": the width divided by three quarters; without "Chart" ticked, back to the whole series once the wider
// view would reach it. With "Chart" ticked the view must be a manual, increasing range.
ShotAxisView ZoomOut(const ShotAxisView& view, const ShotViewContext& context);

// The velocity range around [lo, hi] with `margin` (0..5) of the span added at both ends. A flat span uses
// |hi|, or 1 when that is not above 1.
ViewSpan FitVelocityRange(double lo, double hi, double margin);

// Bar width in pixels for `plotWidth` pixels showing `visibleShots` shots at `percent` of a shot's space;
// empty when the plot is too narrow to change anything (below 20 pixels).
std::optional<int> BarPixelWidthFor(int plotWidth, double visibleShots, int percent);

// True when an axis label must stay blank: a negative label while the tools do not allow negative labels and
// no point lies below 0.
bool BlankNegativeLabel(const QString& text, bool negativeLabelsAllowed, bool hasPoints, double smallestY);
