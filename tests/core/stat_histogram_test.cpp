#include "core/stat_histogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(StatHistogram, BinCountFollowsSturgesUpToTwenty) {
    const struct {
        int n;
        int bins;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {5, 4}, {10, 5}, {30, 6}, {1000, 11}, {10000, 15}, {1 << 30, 20}};
    for (const auto& c : cases)
        EXPECT_EQ(HistogramBinCount(c.n), c.bins) << c.n;
}

TEST(StatHistogram, CountsEveryValueOnceWithTheLargestInTheLastBin) {
    const std::vector<double> values{300, 301, 302, 303, 304, 304, 299.99, 300.01};
    const Histogram h = MakeHistogram(values, 4);
    EXPECT_EQ(h.start, 299.99);
    EXPECT_NEAR(h.width, (304 - 299.99) / 4, 1e-12);
    EXPECT_EQ(h.counts, (QList<int>{3, 1, 1, 3}));
    EXPECT_EQ(h.total(), 8);
    EXPECT_NEAR(h.edge(4), 304, 1e-12);
}

TEST(StatHistogram, EqualValuesGetOneBinAroundThem) {
    const std::vector<double> values{300, 300, 300};
    const Histogram h = MakeHistogram(values, 5);
    EXPECT_EQ(h.counts, (QList<int>{3}));
    EXPECT_EQ(h.start, 299.5);
    EXPECT_EQ(h.width, 1);
}

TEST(StatHistogram, NothingToCountGivesAnEmptyHistogram) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> onlyNan{nan, nan};
    EXPECT_TRUE(MakeHistogram({}, 4).counts.isEmpty());
    EXPECT_TRUE(MakeHistogram(onlyNan, 4).counts.isEmpty());
    const std::vector<double> values{1, 2};
    EXPECT_TRUE(MakeHistogram(values, 0).counts.isEmpty());
    const std::vector<double> mixed{1, nan, 3};
    EXPECT_EQ(MakeHistogram(mixed, 2).total(), 2);
}

TEST(StatHistogram, NormalDensity) {
    EXPECT_NEAR(NormalDensity(0, 0, 1), 0.3989422804014327, 1e-15);
    EXPECT_NEAR(NormalDensity(310, 300, 5), 0.010798193302637613, 1e-15); // SciPy norm.pdf(310, 300, 5)
    EXPECT_EQ(NormalDensity(300, 300, 0), 0);
    EXPECT_EQ(NormalDensity(300, 300, -1), 0);
}

} // namespace
