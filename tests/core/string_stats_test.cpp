#include "core/string_stats.h"

#include <gtest/gtest.h>
#include <vector>

TEST(StringStatistics, KnownStrings) {
    const struct {
        std::vector<double> values;
        StringStatistics expected;
    } cases[] = {
        {{}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {{812.5}, {1, 812.5, 0, 0, 812.5, 812.5, 812.5, 0}},
        {{100, 300, 200}, {3, 200, 100, 200, 100, 300, 200, 50}},
        // Even count: the median is the mean of the two middle values, whatever the order.
        {{805, 799, 812, 801}, {4, 804.25, 5.737304826019502, 13, 799, 812, 803, 0.7133733075560462}},
        {{-2, 2}, {2, 0, 2.8284271247461903, 4, -2, 2, 0, 0}},
    };
    for (const auto& c : cases) {
        const StringStatistics s = ComputeStringStatistics(c.values);
        SCOPED_TRACE(c.values.size());
        EXPECT_EQ(s.shots, c.expected.shots);
        EXPECT_DOUBLE_EQ(s.mean, c.expected.mean);
        EXPECT_NEAR(s.sd, c.expected.sd, 1e-9);
        EXPECT_DOUBLE_EQ(s.es, c.expected.es);
        EXPECT_DOUBLE_EQ(s.min, c.expected.min);
        EXPECT_DOUBLE_EQ(s.max, c.expected.max);
        EXPECT_DOUBLE_EQ(s.median, c.expected.median);
        EXPECT_NEAR(s.cv, c.expected.cv, 1e-9);
    }
}

TEST(StringStatistics, MedianDoesNotReorderTheInput) {
    const std::vector<double> values = {3, 1, 2};
    EXPECT_DOUBLE_EQ(Median(values), 2);
    EXPECT_EQ(values, std::vector<double>({3, 1, 2}));
}
