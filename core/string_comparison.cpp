#include "core/string_comparison.h"

#include "core/rtl_format.h"

#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/students_t.hpp>

#include <cmath>

namespace {

bool ValidConfidence(double confidence) {
    return confidence > 0 && confidence < 1;
}

QString Fixed(double value, int decimals) {
    return FloatToStrFFixed(value, decimals);
}

QString Percent(double confidence) {
    return FloatToStrFGeneral(confidence * 100) + QStringLiteral(" %");
}

QString MeansInWords(const QString& nameA, const QString& nameB, const MeanDifference& d, const QString& unit,
                     double confidence) {
    const QString interval =
        QStringLiteral("%1 CI %2 to %3").arg(Percent(confidence), Fixed(d.ci.lo, 1), Fixed(d.ci.hi, 1));
    const bool faster = d.difference >= 0;
    const QString sentence =
        QStringLiteral("%1 is %2 %3 %4 than %5, %6")
            .arg(nameB, Fixed(std::fabs(d.difference), 1), unit,
                 faster ? QStringLiteral("faster") : QStringLiteral("slower"), nameA, interval);
    if (d.ci.lo <= 0 && d.ci.hi >= 0)
        return sentence + QStringLiteral(": their means could be equal");
    return sentence;
}

QString SdsInWords(const QString& nameA, const QString& nameB, const SdRatio& r, double confidence) {
    const QString figures =
        QStringLiteral("%1's SD is %2 times %3's, %4 CI %5 to %6")
            .arg(nameB, Fixed(r.ratio, 2), nameA, Percent(confidence), Fixed(r.ci.lo, 2), Fixed(r.ci.hi, 2));
    if (r.ci.lo <= 1 && r.ci.hi >= 1)
        return QStringLiteral("their SDs could be equal (%1)").arg(figures);
    const QString larger = r.ratio > 1 ? nameB : nameA;
    return QStringLiteral("%1's SD is the larger (%2)").arg(larger, figures);
}

} // namespace

StringSample SampleOf(const StatSummary& summary) {
    return {summary.count, summary.mean, summary.sd.value_or(0)};
}

std::optional<MeanDifference> WelchDifference(const StringSample& a, const StringSample& b,
                                              double confidence) {
    if (a.count < 2 || b.count < 2 || !ValidConfidence(confidence) || !(a.sd >= 0) || !(b.sd >= 0))
        return std::nullopt;
    MeanDifference d;
    d.difference = b.mean - a.mean;
    const double va = a.sd * a.sd / a.count;
    const double vb = b.sd * b.sd / b.count;
    const double se = std::sqrt(va + vb);
    if (se == 0) {
        d.degreesOfFreedom = a.count + b.count - 2;
        d.ci = {d.difference, d.difference};
        return d;
    }
    d.degreesOfFreedom = (va + vb) * (va + vb) / (va * va / (a.count - 1) + vb * vb / (b.count - 1));
    const boost::math::students_t t(d.degreesOfFreedom);
    const double half = boost::math::quantile(boost::math::complement(t, (1 - confidence) / 2)) * se;
    d.ci = {d.difference - half, d.difference + half};
    return d;
}

std::optional<SdRatio> SdRatioInterval(const StringSample& a, const StringSample& b, double confidence) {
    if (a.count < 2 || b.count < 2 || !ValidConfidence(confidence) || !(a.sd > 0) || !(b.sd >= 0))
        return std::nullopt;
    // F = (sb^2 / sa^2) follows F(nb - 1, na - 1) scaled by the true ratio of variances.
    const boost::math::fisher_f f(b.count - 1, a.count - 1);
    const double tail = (1 - confidence) / 2;
    const double observed = (b.sd * b.sd) / (a.sd * a.sd);
    const double upperQuantile = boost::math::quantile(boost::math::complement(f, tail));
    const double lowerQuantile = boost::math::quantile(f, tail);
    return SdRatio{b.sd / a.sd, {std::sqrt(observed / upperQuantile), std::sqrt(observed / lowerQuantile)}};
}

QString ComparisonSentence(const QString& nameA, const StringSample& a, const QString& nameB,
                           const StringSample& b, const QString& unit, double confidence) {
    const std::optional<MeanDifference> d = WelchDifference(a, b, confidence);
    if (!d)
        return QStringLiteral("Comparing %1 and %2 takes at least 2 shots in each.").arg(nameA, nameB);
    const QString means = MeansInWords(nameA, nameB, *d, unit, confidence);
    const std::optional<SdRatio> r = SdRatioInterval(a, b, confidence);
    if (!r)
        return means + QStringLiteral("; %1's SD is 0, so their SDs cannot be compared.").arg(nameA);
    return means + QStringLiteral("; ") + SdsInWords(nameA, nameB, *r, confidence) + u'.';
}

std::optional<LineFit> LeastSquaresLine(const QList<double>& x, const QList<double>& y) {
    const qsizetype n = std::min(x.size(), y.size());
    if (n < 2)
        return std::nullopt;
    double meanX = 0;
    double meanY = 0;
    for (qsizetype i = 0; i < n; ++i) {
        meanX += x[i];
        meanY += y[i];
    }
    meanX /= double(n);
    meanY /= double(n);
    double sxx = 0;
    double sxy = 0;
    for (qsizetype i = 0; i < n; ++i) {
        sxx += (x[i] - meanX) * (x[i] - meanX);
        sxy += (x[i] - meanX) * (y[i] - meanY);
    }
    if (!(sxx > 0))
        return std::nullopt;
    const double slope = sxy / sxx;
    return LineFit{slope, meanY - slope * meanX};
}
