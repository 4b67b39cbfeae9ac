#include "chart/tool_logic.h"

#include "core/number_format.h"
#include "core/rtl_format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr qsizetype kPercentTextLimit = 13;
constexpr double kDefaultVisibleShots = 25;
constexpr int kDefaultPlotMargin = 80;
constexpr int kSmallestUsableWidth = 21;
constexpr int kSmallestPlot = 20;

struct ToolTexts {
    int id;
    const char* processing;
    const char* locked;
};

constexpr std::array<ToolTexts, 5> kToolTexts{{
    {ToolRefresh, "REFRESH: processing...", nullptr},
    {ToolSym, "SYM: processing...", "SYM: Use refresh to unlock"},
    {ToolCmp, "CMP: processing...", "CMP: Use refresh to unlock"},
    {ToolDv, "dV: processing...", "dV: Use refresh to unlock"},
    {ToolFilter, "FILTER: processing...", nullptr},
}};

// The status line while live shots wait behind a shown result.
constexpr const char* kOneNewShot = "1 new shot: R shows it";
constexpr const char* kNewShotsTail = " new shots: R shows them";

const ToolTexts* FindTool(int toolId) {
    const auto it = std::find_if(kToolTexts.begin(), kToolTexts.end(),
                                 [toolId](const ToolTexts& t) { return t.id == toolId; });
    return it == kToolTexts.end() ? nullptr : &*it;
}

// The 0-based indices from shot `from` to shot `to`, downward when to < from.
std::vector<int> ShotWalk(int from, int to) {
    std::vector<int> walk;
    const int step = to < from ? -1 : 1;
    for (int shot = from;; shot += step) {
        walk.push_back(shot - 1);
        if (shot == to)
            break;
    }
    return walk;
}

// The masks FormatPercent tries, in order.
QStringList PercentMasks() {
    QStringList masks{DecimalsMask(2), DecimalsMask(1), DecimalsMask(0)};
    for (int k = 10; k >= 0; --k)
        masks.append(ScientificMask(k));
    return masks;
}

} // namespace

QString ToolProcessingText(int toolId) {
    const ToolTexts* tool = FindTool(toolId);
    return tool ? QString::fromLatin1(tool->processing) : QString();
}

bool IsToolProcessingText(const QString& text) {
    return std::any_of(kToolTexts.begin(), kToolTexts.end(),
                       [&text](const ToolTexts& t) { return text == QLatin1String(t.processing); });
}

QString ToolLockedText(int toolId) {
    const ToolTexts* tool = FindTool(toolId);
    return tool && tool->locked ? QString::fromLatin1(tool->locked) : QString();
}

QString NewShotsText(int count) {
    if (count == 1)
        return QLatin1String(kOneNewShot);
    return QString::number(count) + QLatin1String(kNewShotsTail);
}

namespace {

bool IsNewShotsText(const QString& text) {
    if (text == QLatin1String(kOneNewShot))
        return true;
    if (!text.endsWith(QLatin1String(kNewShotsTail)))
        return false;
    bool number = false;
    text.chopped(static_cast<qsizetype>(std::strlen(kNewShotsTail))).toInt(&number);
    return number;
}

} // namespace

bool IsToolLockStatusText(const QString& text) {
    return IsToolProcessingText(text) || IsNewShotsText(text) ||
           std::any_of(kToolTexts.begin(), kToolTexts.end(),
                       [&text](const ToolTexts& t) { return t.locked && text == QLatin1String(t.locked); });
}

QList<double> LastNumberValues(const QStringList& texts) {
    QList<double> values;
    values.reserve(texts.size());
    for (const QString& text : texts) {
        const std::optional<QString> number = ExtractLastNumber(StripControlChars(text));
        double v = 0;
        if (number && ParseNumberLenient(*number, v))
            values.append(v);
    }
    return values;
}

QList<double> PairDifferenceValues(const QList<double>& values, int a, int b, int c, int d) {
    const std::vector<int> p = ShotWalk(a, b);
    const std::vector<int> q = ShotWalk(c, d);
    const std::size_t pairs = std::min(p.size(), q.size());
    QList<double> differences;
    for (std::size_t k = 0; k < pairs; ++k) {
        const int t = p[k];
        const int u = q[k];
        if (t == u)
            break;
        if (k > 0) {
            const bool crossedUp = u < t && p[k - 1] < q[k - 1];
            const bool crossedDown = t < u && q[k - 1] < p[k - 1];
            if (crossedUp || crossedDown)
                break;
        }
        differences.append(values[t] - values[u]);
    }
    return differences;
}

QList<double> MemoFileDifferences(const QList<double>& memo, const QList<double>& file) {
    const qsizetype m = std::max(memo.size(), file.size());
    QList<double> differences;
    differences.reserve(m);
    for (qsizetype i = 0; i < m; ++i)
        differences.append(memo.value(i, 0.0) - file.value(i, 0.0));
    return differences;
}

QList<double> ConsecutiveDifferences(const QList<double>& values, bool absolute) {
    QList<double> differences;
    for (qsizetype i = 1; i < values.size(); ++i) {
        const double d = values[i] - values[i - 1];
        differences.append(absolute ? std::fabs(d) : d);
    }
    return differences;
}

QStringList DifferenceTexts(const QList<double>& differences) {
    QStringList texts;
    texts.reserve(differences.size());
    for (double d : differences)
        texts.append(FormatFloat(QStringLiteral("0.0##"), d));
    return texts;
}

MedianCv MedianAndCv(std::vector<double> values) {
    if (values.empty())
        return {};
    double mean = 0;
    double m2 = 0;
    double n = 0;
    for (double v : values) {
        n += 1;
        const double delta = v - mean;
        mean += delta / n;
        m2 += delta * (v - mean);
    }
    const std::size_t half = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + half, values.end());
    double median = values[half];
    if (values.size() % 2 == 0)
        median = (*std::max_element(values.begin(), values.begin() + half) + median) / 2;

    const double deviation = values.size() >= 2 ? std::sqrt(m2 / (n - 1)) : 0;
    const double cv = mean != 0 ? deviation / std::fabs(mean) * 100 : 0;
    return {median, cv};
}

QString FormatPercent(double x) {
    if (std::isnan(x) || x < 0)
        x = 0;
    static const QStringList masks = PercentMasks();
    for (const QString& mask : masks) {
        const QString text = FormatFloat(mask, x);
        if (text.size() <= kPercentTextLimit)
            return text + QLatin1Char('%');
    }
    return FormatFloat(QStringLiteral("0E+00"), x) + QLatin1Char('%');
}

QString StatsImageTitle(int resultKind, const QString& velocityUnit, const QString& energyUnit) {
    static const std::array<const char*, 4> kinds{"STAT", "SYM", "CMP", "dV"};
    const char* kind = resultKind >= 1 && resultKind <= 3 ? kinds[resultKind] : kinds[0];
    return QString::fromLatin1(kind) + QStringLiteral("  [ ") + velocityUnit + QStringLiteral(" ]  [ ") +
           energyUnit + QStringLiteral(" ]");
}

QString StatsImageTag(int resultKind) {
    static const std::array<const char*, 3> tags{"SYM", "CMP", "DV"};
    return resultKind >= 1 && resultKind <= 3 ? QString::fromLatin1(tags[resultKind - 1]) : QString();
}

int RoundHalfAway(double x) {
    const double r = std::round(x);
    if (!(r > std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (!(r < std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(r);
}

double VisibleBarShots(const BarView& view) {
    const double span = view.maximum - view.minimum;
    if (view.followShots)
        return span;
    if (!view.automatic && span > 0)
        return span;
    if (view.pointCount >= 2)
        return view.largestX - view.smallestX;
    return 0;
}

int BitmapBarWidth(const BitmapBarInput& in) {
    int percent = in.percent;
    if (percent <= 0)
        percent = 35;
    percent = std::min(percent, 95);

    int plot = in.bitmapWidth - kDefaultPlotMargin;
    if (in.controlWidth >= kSmallestUsableWidth && in.plotWidth >= kSmallestUsableWidth &&
        in.plotWidth <= in.controlWidth) {
        plot = RoundHalfAway(double(in.plotWidth) * in.bitmapWidth / in.controlWidth);
        if (plot < kSmallestPlot)
            plot = in.bitmapWidth;
    }

    double shots = in.visibleShots > 0 ? in.visibleShots : kDefaultVisibleShots;
    shots = std::max(shots, 1.0);
    const double slot = plot / shots;
    const int wanted = std::max(1, RoundHalfAway(percent * slot / 100));
    const int widest = std::max(1, static_cast<int>(std::floor(slot * 0.95)));
    return std::min(wanted, widest);
}
