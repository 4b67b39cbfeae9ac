// Histogram bins of a shot string and the normal curve laid over them.
#include "core/stat_histogram.h"

#include <boost/math/distributions/normal.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

constexpr int kMostBins = 20;

} // namespace

int Histogram::total() const {
    return std::accumulate(counts.begin(), counts.end(), 0);
}

int HistogramBinCount(int n) {
    if (n <= 0)
        return 0;
    return std::min(kMostBins, 1 + static_cast<int>(std::ceil(std::log2(n))));
}

Histogram MakeHistogram(std::span<const double> values, int bins) {
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -lowest;
    for (double v : values) {
        if (std::isfinite(v)) {
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    }
    Histogram histogram;
    if (bins < 1 || lowest > highest)
        return histogram;
    if (lowest == highest) {
        bins = 1;
        lowest -= 0.5;
        highest += 0.5;
    }
    histogram.start = lowest;
    histogram.width = (highest - lowest) / bins;
    histogram.counts.fill(0, bins);
    for (double v : values) {
        if (!std::isfinite(v))
            continue;
        const int i = static_cast<int>(std::floor((v - lowest) / histogram.width));
        histogram.counts[std::clamp(i, 0, bins - 1)] += 1;
    }
    return histogram;
}

double NormalDensity(double x, double mean, double sd) {
    if (!(sd > 0) || !std::isfinite(x) || !std::isfinite(mean))
        return 0;
    return boost::math::pdf(boost::math::normal(mean, sd), x);
}
