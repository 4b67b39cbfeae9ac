// Running statistics of the shown shots (Welford), in the display velocity unit.
#pragma once

#include <cmath>
#include <cstdlib>

struct ShotStats {
    int count = 0;
    double mean = 0;
    double m2 = 0;
    double minimum = 0;
    double maximum = 0;
    double sumOfSquares = 0;
    double lastVelocity = 0;
    bool hasLastVelocity = false;

    double spread() const { return std::fabs(maximum - minimum); }
    // Sample standard deviation; 0 below two values.
    double deviation() const { return count >= 2 ? std::sqrt(m2 / (count - 1)) : 0.0; }
};

inline void AccumulateShot(ShotStats& stats, double v) {
    if (stats.count == 0) {
        stats.count = 1;
        stats.mean = v;
        stats.m2 = 0;
        stats.minimum = stats.maximum = v;
        return;
    }
    stats.count += 1;
    if (v < stats.minimum)
        stats.minimum = v;
    if (v > stats.maximum)
        stats.maximum = v;
    const double d = v - stats.mean;
    stats.mean += d / stats.count;
    stats.m2 += d * (v - stats.mean);
}

// Clears the accumulated values; the newest-shot fields are reset by the callers that need it.
inline void ResetAccumulated(ShotStats& stats) {
    stats.count = 0;
    stats.mean = stats.m2 = stats.minimum = stats.maximum = stats.sumOfSquares = 0;
}
