#include "core/stat_intervals.h"

#include "support/decimal_separator_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

namespace {

// Reference bounds from SciPy 1.10 (stats.t.ppf and stats.chi2.ppf), written down once by hand.
struct IntervalCase {
    int n;
    double mean;
    double sd;
    double confidence;
    double meanLo, meanHi, sdLo, sdHi;
};

const IntervalCase kIntervalCases[] = {
    {2, 300.0, 8.0, 0.95, 228.1228517418, 371.8771482582, 3.5691934794, 255.2812747972},
    {3, 850.0, 12.5, 0.95, 818.9482786020, 881.0517213980, 6.5082283337, 78.5591837061},
    {5, 2900.0, 8.0, 0.95, 2890.0666880144, 2909.9333119856, 4.7930651131, 22.9884450726},
    {10, 312.4, 4.37, 0.95, 309.2738903210, 315.5261096790, 3.0058398535, 7.9779164976},
    {30, 280.0, 2.5, 0.95, 279.0664846581, 280.9335153419, 1.9910173319, 3.3607879481},
    {1000, 920.0, 15.0, 0.95, 919.0691797154, 920.9308202846, 14.3701852369, 15.6879803610},
    {5, 2900.0, 8.0, 0.90, 2892.3728730869, 2907.6271269131, 5.1944413391, 18.9788455313},
};

void PrintTo(const IntervalCase& c, std::ostream* out) {
    *out << "n=" << c.n << " mean=" << c.mean << " sd=" << c.sd << " confidence=" << c.confidence;
}

// The table holds ten decimals; relative to the value that is about twelve significant digits.
double Tolerance(double expected) {
    return 1e-11 * std::max(1.0, std::fabs(expected));
}

class IntervalTable : public ::testing::TestWithParam<IntervalCase> {};

TEST_P(IntervalTable, MatchesTheReferenceBounds) {
    const IntervalCase& c = GetParam();
    const auto mean = MeanInterval(c.n, c.mean, c.sd, c.confidence);
    const auto sd = SdInterval(c.n, c.sd, c.confidence);
    ASSERT_TRUE(mean && sd);
    EXPECT_NEAR(mean->lo, c.meanLo, Tolerance(c.meanLo));
    EXPECT_NEAR(mean->hi, c.meanHi, Tolerance(c.meanHi));
    EXPECT_NEAR(sd->lo, c.sdLo, Tolerance(c.sdLo));
    EXPECT_NEAR(sd->hi, c.sdHi, Tolerance(c.sdHi));
}

INSTANTIATE_TEST_SUITE_P(SciPy, IntervalTable, ::testing::ValuesIn(kIntervalCases));

TEST(StatIntervals, NoIntervalBelowTwoValuesOrForBadArguments) {
    EXPECT_FALSE(MeanInterval(1, 300, 5));
    EXPECT_FALSE(SdInterval(1, 5));
    EXPECT_FALSE(MeanInterval(0, 300, 5));
    EXPECT_FALSE(SdInterval(5, -1));
    EXPECT_FALSE(SdInterval(5, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(MeanInterval(5, 300, 5, 1.0));
    EXPECT_FALSE(SdInterval(5, 5, 0.0));
}

TEST(StatIntervals, ZeroSpreadGivesPointIntervals) {
    const auto mean = MeanInterval(4, 300, 0);
    const auto sd = SdInterval(4, 0);
    ASSERT_TRUE(mean && sd);
    EXPECT_EQ(mean->lo, 300);
    EXPECT_EQ(mean->hi, 300);
    EXPECT_EQ(sd->lo, 0);
    EXPECT_EQ(sd->hi, 0);
}

// Reference figures from NumPy/SciPy for two strings (odd and even count).
TEST(StatSummary, FiguresOfAFiveAndATenShotString) {
    struct Case {
        std::vector<double> values;
        double mean, median, sd, cv, es, mad, meanLo, meanHi, sdLo, sdHi;
    };
    const Case cases[] = {
        {{301.2, 298.7, 305.4, 299.9, 302.3},
         301.5,
         301.2,
         2.5661254841,
         0.8511195635,
         6.7,
         1.88,
         298.3137343716,
         304.6862656284,
         1.5374508167,
         7.3739043425},
        {{912.0, 905.5, 921.25, 918.0, 899.75, 910.5, 915.0, 903.0, 908.25, 911.0},
         910.425,
         910.75,
         6.6364419014,
         0.7289388913,
         21.5,
         5.04,
         905.6775754549,
         915.1724245451,
         4.5647783874,
         12.1155559110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values.size());
        const StatSummary s = Summarize(c.values);
        EXPECT_EQ(s.count, static_cast<int>(c.values.size()));
        EXPECT_NEAR(s.mean, c.mean, 1e-9);
        EXPECT_NEAR(s.median, c.median, 1e-9);
        ASSERT_TRUE(s.sd && s.cvPercent && s.meanCi && s.sdCi);
        EXPECT_NEAR(*s.sd, c.sd, 1e-9);
        EXPECT_NEAR(*s.cvPercent, c.cv, 1e-9);
        EXPECT_NEAR(s.extremeSpread, c.es, 1e-9);
        EXPECT_NEAR(s.meanAbsDeviation, c.mad, 1e-9);
        EXPECT_NEAR(s.meanCi->lo, c.meanLo, 1e-8);
        EXPECT_NEAR(s.meanCi->hi, c.meanHi, 1e-8);
        EXPECT_NEAR(s.sdCi->lo, c.sdLo, 1e-8);
        EXPECT_NEAR(s.sdCi->hi, c.sdHi, 1e-8);
    }
}

TEST(StatSummary, ShortStringsLeaveTheSpreadFiguresEmpty) {
    const StatSummary none = Summarize({});
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.mean, 0);
    EXPECT_FALSE(none.sd || none.cvPercent || none.meanCi || none.sdCi);

    const std::vector<double> one{301.5};
    const StatSummary single = Summarize(one);
    EXPECT_EQ(single.count, 1);
    EXPECT_EQ(single.mean, 301.5);
    EXPECT_EQ(single.median, 301.5);
    EXPECT_EQ(single.extremeSpread, 0);
    EXPECT_EQ(single.meanAbsDeviation, 0);
    EXPECT_FALSE(single.sd || single.cvPercent || single.meanCi || single.sdCi);
}

TEST(StatSummary, NonFiniteValuesAreLeftOut) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> values{301.2, nan, 298.7, inf};
    const StatSummary s = Summarize(values);
    EXPECT_EQ(s.count, 2);
    EXPECT_DOUBLE_EQ(s.mean, 299.95);
    EXPECT_DOUBLE_EQ(s.median, 299.95);
    ASSERT_TRUE(s.sd);
    EXPECT_NEAR(*s.sd, 1.7677669529663689, 1e-12);
    EXPECT_TRUE(std::isfinite(s.meanCi->hi));
}

TEST(StatSummary, SpreadStaysExactFarFromZero) {
    // Running sums of squares lose every digit here; the two-pass SD keeps them.
    const std::vector<double> values{1e9 + 4, 1e9 + 7, 1e9 + 13, 1e9 + 16};
    const StatSummary s = Summarize(values);
    ASSERT_TRUE(s.sd);
    EXPECT_NEAR(*s.sd, std::sqrt(30.0), 1e-6);
}

TEST(StatSummary, NoCvForAZeroMean) {
    const std::vector<double> values{-2, 2};
    const StatSummary s = Summarize(values);
    EXPECT_TRUE(s.sd);
    EXPECT_FALSE(s.cvPercent);
}

TEST(StatSummary, SentenceForShortStrings) {
    DecimalSeparatorGuard point{'.'};
    const std::vector<double> five{301.2, 298.7, 305.4, 299.9, 302.3};
    EXPECT_EQ(SdIntervalSentence(Summarize(five), "m/s"),
              "With 5 shots the true SD may lie anywhere from 1.5 to 7.4 m/s (95 % confidence).");
    const std::vector<double> one{300};
    EXPECT_EQ(SdIntervalSentence(Summarize(one), "m/s"),
              "With 1 shot there is no SD yet; it takes at least 2 shots.");
    EXPECT_EQ(SdIntervalSentence(Summarize({}), "m/s"), "No shots yet.");
    const std::vector<double> ten(10, 300.0);
    EXPECT_EQ(SdIntervalSentence(Summarize(ten), "m/s"), "");
}

TEST(StatSummary, RowsShowDashesWhereAFigureDoesNotExist) {
    DecimalSeparatorGuard comma{','};
    const std::vector<double> one{301.5};
    const QList<SummaryRow> rows = SummaryRows(Summarize(one), "ft/s");
    ASSERT_EQ(rows.size(), 9);
    QStringList shown;
    for (const SummaryRow& row : rows)
        shown.append(row.caption + '=' + row.displayText());
    EXPECT_EQ(shown.join('|'), "Count=1|Mean=301,50 ft/s|Median=301,50 ft/s|SD=-|CV=-|ES=0,00 ft/s|"
                               "Mean abs. deviation=0,00 ft/s|Mean 95 % CI=-|SD 95 % CI=-");
}

TEST(StatSummary, ClipboardPutsEveryNumberInItsOwnCell) {
    DecimalSeparatorGuard point{'.'};
    const std::vector<double> five{301.2, 298.7, 305.4, 299.9, 302.3};
    const QString text = SummaryClipboardText(SummaryRows(Summarize(five), "m/s"), "Whole series");
    EXPECT_EQ(text, "Whole series\n"
                    "Count\t5\t\t\n"
                    "Mean\t301.50\t\tm/s\n"
                    "Median\t301.20\t\tm/s\n"
                    "SD\t2.57\t\tm/s\n"
                    "CV\t0.85\t\t%\n"
                    "ES\t6.70\t\tm/s\n"
                    "Mean abs. deviation\t1.88\t\tm/s\n"
                    "Mean 95 % CI\t298.31\t304.69\tm/s\n"
                    "SD 95 % CI\t1.54\t7.37\tm/s\n");
}

TEST(StatSummary, CommandLineColumnsUseAPointAndTwoDecimals) {
    DecimalSeparatorGuard comma{','};
    const std::vector<double> five{301.2, 298.7, 305.4, 299.9, 302.3};
    EXPECT_EQ(CiColumnsHeader(), "mean_lo mean_hi sd_lo sd_hi");
    EXPECT_EQ(CiColumnsText(Summarize(five)), "298.31 304.69 1.54 7.37");
    EXPECT_EQ(CiColumnsHeader(u'\t'), "mean_lo\tmean_hi\tsd_lo\tsd_hi");
    const std::vector<double> one{300};
    EXPECT_EQ(CiColumnsText(Summarize(one), u'\t'), "-\t-\t-\t-");
}

} // namespace
