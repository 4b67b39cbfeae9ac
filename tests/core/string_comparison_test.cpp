#include "core/string_comparison.h"

#include <gtest/gtest.h>
#include <span>

namespace {

StringSample Sample(const QList<double>& values) {
    return SampleOf(Summarize(std::span<const double>(values.constData(), values.size())));
}

// R's "sleep" data (Cushny and Peebles), the example of R's t.test documentation.
const QList<double> kSleep1 = {0.7, -1.6, -0.2, -1.2, -0.1, 3.4, 3.7, 0.8, 0.0, 2.0};
const QList<double> kSleep2 = {1.9, 0.8, 1.1, 0.1, -0.1, 4.4, 5.5, 1.6, 4.6, 3.4};
// Two invented strings in ft/s of different lengths.
const QList<double> kStringA = {2801, 2795, 2810, 2806, 2799};
const QList<double> kStringB = {2822, 2815, 2831, 2809, 2826, 2819, 2824};

} // namespace

TEST(WelchDifference, MatchesReferenceValues) {
    const struct {
        const char* source;
        QList<double> a;
        QList<double> b;
        double difference;
        double df;
        double lo;
        double hi;
    } cases[] = {
        // R: t.test(extra ~ group, data = sleep) prints df = 17.776 and the 95 percent confidence interval
        // -3.3654832 0.2054832 for group 1 minus group 2; here b - a = group 1 - group 2.
        {"R t.test sleep", kSleep2, kSleep1, -1.58, 17.776473, -3.3654832, 0.2054832},
        // Computed independently with mpmath (Welch-Satterthwaite df, t quantile from the regularized
        // incomplete beta function at 30 digits).
        {"mpmath A/B", kStringA, kStringB, 18.657142857, 9.755406237, 10.134378150, 27.179907560},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const std::optional<MeanDifference> d = WelchDifference(Sample(c.a), Sample(c.b));
        ASSERT_TRUE(d.has_value());
        EXPECT_NEAR(d->difference, c.difference, 1e-9);
        EXPECT_NEAR(d->degreesOfFreedom, c.df, 1e-6);
        EXPECT_NEAR(d->ci.lo, c.lo, 1e-6);
        EXPECT_NEAR(d->ci.hi, c.hi, 1e-6);
    }
}

TEST(WelchDifference, NeedsTwoShotsInEachAndKeepsStringsWithoutSpread) {
    EXPECT_FALSE(WelchDifference({1, 800, 0}, {5, 810, 3}).has_value());
    EXPECT_FALSE(WelchDifference({5, 800, 3}, {1, 810, 0}).has_value());
    const std::optional<MeanDifference> flat = WelchDifference({3, 800, 0}, {2, 805, 0});
    ASSERT_TRUE(flat.has_value());
    EXPECT_DOUBLE_EQ(flat->ci.lo, 5);
    EXPECT_DOUBLE_EQ(flat->ci.hi, 5);
    // One string without spread: the degrees of freedom are the other string's.
    const std::optional<MeanDifference> one = WelchDifference({3, 800, 0}, {6, 805, 2});
    ASSERT_TRUE(one.has_value());
    EXPECT_NEAR(one->degreesOfFreedom, 5, 1e-12);
}

TEST(SdRatioInterval, MatchesReferenceValues) {
    const struct {
        const char* source;
        QList<double> a;
        QList<double> b;
        double ratio;
        double lo;
        double hi;
    } cases[] = {
        // mpmath: F quantiles from the regularized incomplete beta function; the interval of the variance
        // ratio is F / F(0.975) .. F / F(0.025), as R's var.test reports it, and its square root here.
        {"mpmath sleep", kSleep2, kSleep1, 0.8935002059, 0.4453055283, 1.792797455},
        {"mpmath A/B", kStringA, kStringB, 1.237535633, 0.4080630531, 3.088181134},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const std::optional<SdRatio> r = SdRatioInterval(Sample(c.a), Sample(c.b));
        ASSERT_TRUE(r.has_value());
        EXPECT_NEAR(r->ratio, c.ratio, 1e-9);
        EXPECT_NEAR(r->ci.lo, c.lo, 1e-8);
        EXPECT_NEAR(r->ci.hi, c.hi, 1e-8);
    }
    EXPECT_FALSE(SdRatioInterval({5, 800, 0}, {5, 800, 3}).has_value());
    EXPECT_FALSE(SdRatioInterval({1, 800, 0}, {5, 800, 3}).has_value());
}

TEST(ComparisonSentence, SaysWhatAShooterAsks) {
    const QString sure = ComparisonSentence("A", Sample(kStringA), "B", Sample(kStringB), "ft/s");
    EXPECT_EQ(sure, "B is 18.7 ft/s faster than A, 95 % CI 10.1 to 27.2; their SDs could be equal (B's SD is "
                    "1.24 times A's, 95 % CI 0.41 to 3.09).");
    const QString unsure = ComparisonSentence("1", Sample(kSleep2), "2", Sample(kSleep1), "h");
    EXPECT_TRUE(
        unsure.startsWith("2 is 1.6 h slower than 1, 95 % CI -3.4 to 0.2: their means could be equal"))
        << unsure.toStdString();
    const QString different = ComparisonSentence("A", {10, 800, 1}, "B", {10, 800, 8}, "m/s");
    EXPECT_TRUE(different.contains("B's SD is the larger")) << different.toStdString();
    EXPECT_EQ(ComparisonSentence("A", {1, 800, 0}, "B", {4, 801, 1}, "m/s"),
              "Comparing A and B takes at least 2 shots in each.");
}

TEST(LeastSquaresLine, FitsAndRefusesASingleX) {
    const std::optional<LineFit> fit = LeastSquaresLine({1, 2, 3, 3}, {10, 12, 13, 15});
    ASSERT_TRUE(fit.has_value());
    // Sxx = 2.75, Sxy = 5.5 around means 2.25 and 12.5 (by hand): slope 2, intercept 12.5 - 2 * 2.25.
    EXPECT_NEAR(fit->slope, 2, 1e-12);
    EXPECT_NEAR(fit->intercept, 8, 1e-12);
    EXPECT_FALSE(LeastSquaresLine({2, 2, 2}, {1, 2, 3}).has_value());
    EXPECT_FALSE(LeastSquaresLine({2}, {1}).has_value());
}
