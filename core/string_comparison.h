// Two shot strings side by side: the difference of their means (Welch), the ratio of their SDs (F) and the
// least-squares line of velocity over the variable that sets them apart.
#pragma once

#include "core/stat_intervals.h"

#include <QList>
#include <QString>
#include <optional>

// What a comparison needs of one string, in one velocity unit.
struct StringSample {
    int count = 0;
    double mean = 0;
    double sd = 0; // sample deviation; ignored below two shots
};

StringSample SampleOf(const StatSummary& summary);

// The difference b.mean - a.mean with its Welch interval (Welch-Satterthwaite degrees of freedom); empty
// when either string has fewer than two shots. Two strings without any spread give a zero-width interval.
struct MeanDifference {
    double difference = 0;
    double degreesOfFreedom = 0;
    Interval ci;
};
std::optional<MeanDifference> WelchDifference(const StringSample& a, const StringSample& b,
                                              double confidence = kDefaultConfidence);

// The ratio b.sd / a.sd with the interval from the F distribution of the variance ratio; empty when either
// string has fewer than two shots or a's SD is 0.
struct SdRatio {
    double ratio = 0;
    Interval ci;
};
std::optional<SdRatio> SdRatioInterval(const StringSample& a, const StringSample& b,
                                       double confidence = kDefaultConfidence);

// The two in words a shooter reads at the range: "B is 12.3 ft/s faster than A, 95 % CI 5.1 to 19.5; their
// SDs could be equal (B's is 1.20 times A's, 95 % CI 0.52 to 2.77)."
QString ComparisonSentence(const QString& nameA, const StringSample& a, const QString& nameB,
                           const StringSample& b, const QString& unit,
                           double confidence = kDefaultConfidence);

// y = intercept + slope * x over every pair; empty below two distinct x.
struct LineFit {
    double slope = 0;
    double intercept = 0;
};
std::optional<LineFit> LeastSquaresLine(const QList<double>& x, const QList<double>& y);
