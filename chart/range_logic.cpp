/*
 * Decides which points a pair of markers A and B selects, and derives marker positions, zoom
 * views, overlay texts, range cuts and key commands. InsideAxis holds the basic rule and
 * InsideRange applies it to both axes; ResultPointInRange and CutLines build on that, so a change
 * there alters selection and cutting together. RangeIntervals and RangeModeText test the marker
 * order themselves and must stay in step with InsideAxis. No state is shared. Shot numbers count
 * from 1, vector indexes from 0.
 */
#include "chart/range_logic.h"

#include "core/number_format.h"
#include "core/rtl_format.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr qint64 kMarkerReachSquared = 18 * 18;
constexpr int kBandSnap = 12;
constexpr int kLetterOffsetX = 20;
constexpr int kLetterOffsetY = 14;
constexpr int kLetterInset = 2;

bool Within(double v, double lo, double hi) {
    return v >= lo && v <= hi;
}

QString TwoDecimals(double v) {
    return FormatFloat(QStringLiteral("0.##"), v);
}

QString OneDecimal(double v) {
    return FormatFloat(QStringLiteral("0.0"), v);
}

// A SYM result point i pairs shot i + 1 with its mirror m - i.
bool SymPairInRange(int i, const QPointF& a, const QPointF& b, const std::vector<double>& source) {
    // With 10 shots, i = 2 pairs shots 3 and 8, read from source[2] and source[7]. The guard
    // rejects a middle shot paired with itself (5 shots, i = 2 gives j = 3) and crossed pairs,
    // which also keeps both indexes within the list.
    const int m = int(source.size());
    const int j = m - i;
    if (i < 0 || j < 1 || j <= i + 1)
        return false;
    return InsideRange(a, b, i + 1, source[size_t(i)]) && InsideRange(a, b, j, source[size_t(j - 1)]);
}

// A CMP difference i stands for list shot i + 1, or for 0 where the list was shorter than the file.
bool CmpPointInRange(int i, const QPointF& a, const QPointF& b, const std::vector<double>& source) {
    if (i < 0)
        return false;
    const double v = size_t(i) < source.size() ? source[size_t(i)] : 0.0;
    return InsideRange(a, b, i + 1, v);
}

// A dV step at x lies between shots k and k + 1.
bool DvStepInRange(double x, const QPointF& a, const QPointF& b, const std::vector<double>& source) {
    const double k = std::floor(x + 0.5);
    // The negation refuses NaN too, and comparing in double rejects a huge x before the cast to
    // size_t.
    if (!(k >= 1) || k + 1 > double(source.size()))
        return false;
    const auto n = size_t(k);
    return InsideRange(a, b, k, source[n - 1]) && InsideRange(a, b, k + 1, source[n]);
}

// In a plot from 50 to 450, 62 snaps to 50, 63 stays and 438 snaps to 450. The low edge wins where
// both zones overlap.
int SnapToEdge(int v, int low, int high) {
    if (v <= low + kBandSnap)
        return low;
    if (v >= high - kBandSnap)
        return high;
    return std::clamp(v, low, high);
}

} // namespace

bool InsideAxis(double a, double b, double v) {
    if (b >= a)
        return v >= a && v <= b;
    return v <= b || v >= a;
}

bool InsideRange(const QPointF& a, const QPointF& b, double x, double y) {
    return InsideAxis(a.x(), b.x(), x) && InsideAxis(a.y(), b.y(), y);
}

// Kinds 1 and 2 find their shots through index, kind 3 through x; y matters just in the plain
// test.
bool ResultPointInRange(int resultKind, int index, double x, double y, const QPointF& a, const QPointF& b,
                        const std::vector<double>& source) {
    if (!source.empty()) {
        switch (resultKind) {
        case 1:
            return SymPairInRange(index, a, b, source);
        case 2:
            return CmpPointInRange(index, a, b, source);
        case 3:
            return DvStepInRange(x, a, b, source);
        default:
            break;
        }
    }
    return InsideRange(a, b, x, y);
}

std::vector<ValueInterval> RangeIntervals(double a, double b, double lo, double hi) {
    if (lo > hi)
        std::swap(lo, hi);
    // An IN pair out of view leaves a stretch of zero width, not an empty result: 12 and 15 in a
    // view of 0..10 give 10..10.
    const double ca = std::clamp(a, lo, hi);
    const double cb = std::clamp(b, lo, hi);
    // The marker order, not the clamped one, tells IN from OUT: an OUT pair lying beyond one end of the
    // view selects all of it.
    if (b >= a)
        return {{ca, cb}};
    return {{lo, cb}, {ca, hi}};
}

std::vector<ValueInterval> FilterIntervals(const FilterRule& rule, double lo, double hi) {
    if (!rule.active)
        return {{lo, hi}};
    std::vector<ValueInterval> result;
    // A lower bound above the upper one keeps the outside: lower 310 and upper 290 in a view of
    // 280..320 give 280..290 and 310..320. A side wholly out of view adds no stretch.
    if (rule.hasLower && rule.hasUpper && rule.lower > rule.upper) {
        const double below = std::min(rule.upper, hi);
        if (lo <= below)
            result.push_back({lo, below, false, rule.upperInclusive && Within(rule.upper, lo, hi)});
        const double above = std::max(rule.lower, lo);
        if (above <= hi)
            result.push_back({above, hi, rule.lowerInclusive && Within(rule.lower, lo, hi), false});
        return result;
    }
    // A missing bound is replaced by the view's end. A lower bound of 290 in a view from 300
    // starts the stretch at 300 without an edge, as the bound is out of sight.
    const double start = std::max(rule.hasLower ? rule.lower : lo, lo);
    const double end = std::min(rule.hasUpper ? rule.upper : hi, hi);
    if (start <= end) {
        result.push_back({start, end, rule.hasLower && rule.lowerInclusive && Within(rule.lower, lo, hi),
                          rule.hasUpper && rule.upperInclusive && Within(rule.upper, lo, hi)});
    }
    return result;
}

QString RangeModeText(const QPointF& a, const QPointF& b) {
    const QString x = b.x() >= a.x() ? QStringLiteral("X:IN") : QStringLiteral("X:OUT");
    const QString y = b.y() >= a.y() ? QStringLiteral("Y:IN") : QStringLiteral("Y:OUT");
    return x + QLatin1Char(' ') + y;
}

QString MarkerText(const QPointF& a, const QPointF& b) {
    return QStringLiteral("A( ") + OneDecimal(a.x()) + QStringLiteral(" ~ ") + OneDecimal(a.y()) +
           QStringLiteral(" ) B( ") + OneDecimal(b.x()) + QStringLiteral(" ~ ") + OneDecimal(b.y()) +
           QStringLiteral(" )");
}

RangeRecord DefaultMarkers(int count, double minY, double maxY, bool bars) {
    if (count < 1)
        return {true, QPointF(1, 0), QPointF(25, 25)};
    double start = 1;
    double end = count;
    if (count >= 3) {
        // 12 points give 4 and 8; the ends may be fractions, as 10 points give 3.33 and 6.67.
        start = count * 0.5 - count / 6.0;
        end = count * 0.5 + count / 6.0;
    }
    if (bars) {
        if (minY > 0)
            minY = 0;
        else if (maxY < 0)
            maxY = 0;
    }
    return {true, QPointF(start, minY), QPointF(end, maxY)};
}

RangeRecord FitMarkers(double minX, double maxX, double minY, double maxY) {
    // Without padding the markers would coincide and InsideAxis would select just that exact
    // value. A flat 300 gets 2 % and becomes 294..306; values up to 1 in size get 0.5.
    if (minX == maxX) {
        minX -= 0.5;
        maxX += 0.5;
    }
    if (minY == maxY) {
        const double pad = std::abs(minY) > 1 ? std::abs(minY) * 0.02 : 0.5;
        minY -= pad;
        maxY += pad;
    }
    return {true, QPointF(minX, minY), QPointF(maxX, maxY)};
}

int PickMarker(qint64 distanceA, qint64 distanceB) {
    if (distanceA > kMarkerReachSquared)
        return distanceB <= kMarkerReachSquared ? 2 : 0;
    // A is in reach here, so a strictly nearer B must be in reach too and needs no test.
    return distanceB < distanceA ? 2 : 1;
}

// The start is merely clamped, while the end also snaps. Sorting the corners allows a drag in any
// direction, and QRect takes both points as inclusive corners.
QRect NormalizeBand(const QRect& plot, const QPoint& start, const QPoint& end) {
    const int sx = std::clamp(start.x(), plot.left(), plot.right());
    const int sy = std::clamp(start.y(), plot.top(), plot.bottom());
    const int ex = SnapToEdge(end.x(), plot.left(), plot.right());
    const int ey = SnapToEdge(end.y(), plot.top(), plot.bottom());
    return QRect(QPoint(std::min(sx, ex), std::min(sy, ey)), QPoint(std::max(sx, ex), std::max(sy, ey)));
}

ShotView BandZoomView(double u, double g, double xEnd) {
    const double width = g - u > 0 ? g - u : 1;
    const double centre = (u + g) * 0.5;
    const double half = std::max(width, 3 * width) * 0.5;
    ShotView view{centre - half, centre + half};
    // Shifting instead of trimming keeps the width: the band 2..6 gives -2..10 and then 0..12. The
    // end must move before start is reset, because it uses the old start.
    if (view.start < 0) {
        view.end -= view.start;
        view.start = 0;
    }
    if (xEnd > 0 && view.end > xEnd) {
        view.start = std::max(0.0, view.start - (view.end - xEnd));
        view.end = xEnd;
    }
    if (view.end <= view.start)
        view.end = view.start + 1;
    return view;
}

QString BandZoomStatusText(double u, double g, const ShotView& view, double ylo, double yhi) {
    return QStringLiteral("PPM ZOOM  AB=") + TwoDecimals(u) + QStringLiteral("..") + TwoDecimals(g) +
           QStringLiteral("  VIEW=") + TwoDecimals(view.start) + QStringLiteral("..") +
           TwoDecimals(view.end) + QStringLiteral("  Y=") + TwoDecimals(ylo) + QStringLiteral("..") +
           TwoDecimals(yhi);
}

std::optional<ShotView> KeptViewRange(double first, double last, double viewMin, double width) {
    ShotView view;
    if (last <= first) {
        view = {viewMin, viewMin + width};
    } else {
        // For shots 1 to 20 and width 10, viewMin 15 would end at 25 and becomes 10..20; viewMin
        // -3 becomes 1..11.
        const double h = std::min(width, last - first);
        view = viewMin + h <= last ? ShotView{viewMin, viewMin + h} : ShotView{last - h, last};
        if (view.start < first)
            view = {first, first + h};
        view.end = std::min(view.end, last);
    }
    if (!(view.start < view.end))
        return std::nullopt;
    return view;
}

QPoint MarkerLetterOrigin(const QPoint& marker, const QSize& text, const QRect& plot) {
    int x = marker.x() + kLetterOffsetX;
    // The letter is pulled back to the right inset; if the plot is too narrow for the text, the
    // left inset wins.
    if (x + text.width() > plot.right() - kLetterInset)
        x = std::max(plot.right() - kLetterInset - text.width(), plot.left() + kLetterInset);
    int y = marker.y() + kLetterOffsetY;
    if (y + text.height() > plot.bottom() - kLetterInset)
        y = std::max(plot.bottom() - kLetterInset - text.height(), plot.top() + kLetterInset);
    return {x, y};
}

int WatermarkPixelSize(int plotHeight) {
    return -int(std::trunc(plotHeight / -2.5));
}

RangeCutResult CutLines(const QStringList& lines, const QPointF& a, const QPointF& b, bool nand, bool cut) {
    RangeCutResult result;
    int k = 0;
    for (const QString& line : lines) {
        const QString text = line.trimmed();
        double value = 0;
        // Lines without a number are dropped and do not advance k, so shot numbers follow the
        // numeric lines alone.
        if (text.isEmpty() || !ParseNumberLenient(text, value))
            continue;
        ++k;
        const bool selected = InsideRange(a, b, k, value);
        const bool wanted = nand ? !selected : selected;
        if (!wanted)
            ++result.unwanted;
        if (!wanted && cut)
            continue;
        // Zeroed shots hold their place, so later ones keep their numbers. After a cut the later
        // ones move up, and shots tells their origin: cutting shot 2 of 3 leaves {0, 2}.
        result.lines.append(FormatShotLine(wanted ? value : 0));
        result.shots.append(k - 1);
    }
    // Stays true when the cut leaves no lines, which tells an emptied list from one without
    // numbers.
    result.anyNumber = k > 0;
    result.shotCount = k;
    return result;
}

QString CutQuestionText(const RangeCutResult& result, bool cut) {
    const QString shots = result.shotCount == 1 ? QStringLiteral(" shot") : QStringLiteral(" shots");
    return QString::number(result.unwanted) + QStringLiteral(" of ") + QString::number(result.shotCount) +
           shots + (cut ? QStringLiteral(" will be removed.") : QStringLiteral(" will be set to 0.")) +
           QStringLiteral("\nRebuild the chart ?");
}

QString CutStatusText(bool nand, bool cut) {
    return QString(nand ? QStringLiteral("NAND") : QStringLiteral("AND")) +
           (cut ? QStringLiteral(" CUT") : QString()) + QStringLiteral(" - AB OFF");
}

// For Key_A and Key_N, Alt picks the cut and an added Ctrl its variant with zeros. Shift matters
// just for Key_R; F, O, P and T need Ctrl and ignore Alt.
ChartKeyCommand KeyCommand(int key, Qt::KeyboardModifiers modifiers) {
    const bool alt = modifiers & Qt::AltModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_A:
        if (!alt)
            return ChartKeyCommand::None;
        return ctrl ? ChartKeyCommand::CutAndZeros : ChartKeyCommand::CutAnd;
    case Qt::Key_N:
        if (!alt)
            return ChartKeyCommand::None;
        return ctrl ? ChartKeyCommand::CutNandZeros : ChartKeyCommand::CutNand;
    case Qt::Key_B:
        return alt && !ctrl ? ChartKeyCommand::CycleRange : ChartKeyCommand::None;
    case Qt::Key_F:
        return ctrl ? ChartKeyCommand::Filter : ChartKeyCommand::None;
    case Qt::Key_R:
        return ctrl && !shift && !alt ? ChartKeyCommand::Refresh : ChartKeyCommand::None;
    case Qt::Key_O:
        return ctrl ? ChartKeyCommand::PowerFactorPlain : ChartKeyCommand::None;
    case Qt::Key_P:
        return ctrl ? ChartKeyCommand::PowerFactorIpsc : ChartKeyCommand::None;
    case Qt::Key_T:
        return ctrl ? ChartKeyCommand::FileFormat : ChartKeyCommand::None;
    default:
        return ChartKeyCommand::None;
    }
}

// With Shift stripped, Ctrl+Shift+R refreshes here although KeyCommand refuses it. Key_I and Key_L
// are handled first because KeyCommand has no entry for them.
ChartKeyCommand HookKeyCommand(int key, Qt::KeyboardModifiers modifiers) {
    const bool ctrl = modifiers & Qt::ControlModifier;
    if (key == Qt::Key_I)
        return ctrl ? ChartKeyCommand::StatsView : ChartKeyCommand::None;
    if (key == Qt::Key_L)
        return ctrl ? ChartKeyCommand::StringsWindow : ChartKeyCommand::None;
    return KeyCommand(key, modifiers & ~Qt::KeyboardModifiers(Qt::ShiftModifier));
}
