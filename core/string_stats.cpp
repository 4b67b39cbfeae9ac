#include "core/string_stats.h"

#include "core/shot_stats.h"

#include <algorithm>
#include <vector>

double Median(std::span<const double> values) {
    if (values.empty())
        return 0;
    std::vector<double> sorted(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    if (sorted.size() % 2 == 1)
        return sorted[middle];
    return (sorted[middle - 1] + sorted[middle]) / 2;
}

StringStatistics ComputeStringStatistics(std::span<const double> values) {
    // The same running accumulation as the window's read-out, so both agree to the last digit.
    ShotStats running;
    for (double v : values)
        AccumulateShot(running, v);
    StringStatistics result;
    if (running.count == 0)
        return result;
    result.shots = running.count;
    result.mean = running.mean;
    result.sd = running.deviation();
    result.es = running.spread();
    result.min = running.minimum;
    result.max = running.maximum;
    result.median = Median(values);
    result.cv = result.mean != 0 ? result.sd / result.mean * 100 : 0;
    return result;
}
