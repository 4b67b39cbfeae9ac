#include "core/strings_analysis.h"

#include "core/rtl_format.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace {

// From this many slopes on, the second flattest step is a candidate too when the strings cannot tell it from
// the flattest.
constexpr qsizetype kStepsForTwoCandidates = 4;

struct PerUnitInterval {
    double lo = 0;
    double hi = 0;
};

std::optional<PerUnitInterval> PerUnit(const LadderStep& step) {
    if (!step.hasSlope() || !step.difference)
        return std::nullopt;
    return PerUnitInterval{step.difference->ci.lo / step.dx, step.difference->ci.hi / step.dx};
}

bool Overlap(const PerUnitInterval& a, const PerUnitInterval& b) {
    return a.lo <= b.hi && b.lo <= a.hi;
}

QString Fixed(double value, int decimals) {
    return FloatToStrFFixed(value, decimals);
}

QString PerUnitWord(const QString& variableUnit) {
    if (variableUnit.trimmed().isEmpty())
        return QStringLiteral("unit");
    if (variableUnit == QLatin1String("gr"))
        return QStringLiteral("grain");
    if (variableUnit == QLatin1String("g"))
        return QStringLiteral("gram");
    return variableUnit;
}

QList<int> FlattestSteps(const QList<LadderStep>& steps) {
    QList<int> sloped;
    for (int i = 1; i < steps.size(); ++i) {
        if (steps[i].hasSlope())
            sloped.append(i);
    }
    std::stable_sort(sloped.begin(), sloped.end(), [&steps](int a, int b) {
        return std::fabs(steps[a].perUnit()) < std::fabs(steps[b].perUnit());
    });
    // One step alone is not flatter than anything.
    if (sloped.size() < 2)
        return {};
    const std::optional<PerUnitInterval> first = PerUnit(steps[sloped[0]]);
    const std::optional<PerUnitInterval> second = PerUnit(steps[sloped[1]]);
    if (sloped.size() >= kStepsForTwoCandidates && first && second && Overlap(*first, *second))
        return sloped.mid(0, 2);
    return sloped.mid(0, 1);
}

QString Certainty(const LadderAnalysis& analysis, int flattest, const QString& unit,
                  const QString& variableUnit) {
    const std::optional<PerUnitInterval> own = PerUnit(analysis.steps[flattest]);
    if (!own)
        return QStringLiteral(" Its strings are too short for an interval: every string needs at least 2 "
                              "shots before the flat spot means anything.");
    int others = 0;
    int overlapping = 0;
    for (int i = 1; i < analysis.steps.size(); ++i) {
        const std::optional<PerUnitInterval> other = PerUnit(analysis.steps[i]);
        if (i == flattest || !other)
            continue;
        ++others;
        overlapping += Overlap(*own, *other) ? 1 : 0;
    }
    const QString interval = QStringLiteral(" Its 95 % CI is %1 to %2 %3 per %4")
                                 .arg(Fixed(own->lo, 1), Fixed(own->hi, 1), unit, PerUnitWord(variableUnit));
    if (others == 0)
        return interval + QStringLiteral("; there is no other step to set it against.");
    if (overlapping == 0)
        return interval + QStringLiteral(", apart from every other step's: it is flatter than the rest, not "
                                         "just by chance.");
    return interval + QStringLiteral(", overlapping %1 of the %2 other steps: the strings cannot yet tell it "
                                     "from those; more shots per string would.")
                          .arg(overlapping)
                          .arg(others);
}

QString FlatSentence(const LadderAnalysis& analysis, const QString& unit, const QString& variableUnit) {
    if (analysis.flat.isEmpty())
        return QStringLiteral("A flat spot needs at least three strings at different values.");
    const int i = analysis.flat.first();
    const LadderStep& step = analysis.steps[i];
    const QString head =
        QStringLiteral("Flattest step: %1 to %2 %3, %4 %5 (%6 %5 per %7).")
            .arg(FloatToStrFGeneral(analysis.points[i - 1].x), FloatToStrFGeneral(analysis.points[i].x),
                 variableUnit, SignedNumber(step.change, 1), unit, SignedNumber(step.perUnit(), 1),
                 PerUnitWord(variableUnit));
    return head + Certainty(analysis, i, unit, variableUnit);
}

std::optional<LineFit> FitEveryShot(const QList<LadderPoint>& points) {
    QList<double> x;
    QList<double> y;
    for (const LadderPoint& point : points) {
        for (double v : point.velocities) {
            x.append(point.x);
            y.append(v);
        }
    }
    return LeastSquaresLine(x, y);
}

} // namespace

QString SignedNumber(double value, int decimals) {
    return (value < 0 ? QStringLiteral("-") : QStringLiteral("+")) + Fixed(std::fabs(value), decimals);
}

LadderPoint MakeLadderPoint(const QString& name, double x, const QList<double>& velocities) {
    return {name, x, velocities,
            Summarize(std::span<const double>(velocities.constData(), velocities.size()))};
}

LadderAnalysis AnalyseLadder(QList<LadderPoint> points, const QString& unit, const QString& variableUnit) {
    // A string without shots has no mean to step from.
    points.removeIf([](const LadderPoint& point) { return point.velocities.isEmpty(); });
    std::stable_sort(points.begin(), points.end(),
                     [](const LadderPoint& a, const LadderPoint& b) { return a.x < b.x; });
    LadderAnalysis analysis;
    analysis.points = std::move(points);
    analysis.steps.resize(analysis.points.size());
    for (qsizetype i = 1; i < analysis.points.size(); ++i) {
        const LadderPoint& before = analysis.points[i - 1];
        const LadderPoint& after = analysis.points[i];
        LadderStep& step = analysis.steps[i];
        step.change = after.summary.mean - before.summary.mean;
        step.dx = after.x - before.x;
        step.difference = WelchDifference(SampleOf(before.summary), SampleOf(after.summary));
    }
    analysis.fit = FitEveryShot(analysis.points);
    analysis.flat = FlattestSteps(analysis.steps);
    analysis.flatSentence = FlatSentence(analysis, unit, variableUnit);
    return analysis;
}

QString SlopeText(double slope, const QString& unit, const QString& variableUnit) {
    return QStringLiteral("%1 %2 per %3").arg(SignedNumber(slope, 1), unit, PerUnitWord(variableUnit));
}
