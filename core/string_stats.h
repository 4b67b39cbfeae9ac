// Summary statistics of one shot string: count, mean, sample deviation, spread, extremes, median and CV.
#pragma once

#include <span>

struct StringStatistics {
    int shots = 0;
    double mean = 0;
    double sd = 0; // sample deviation (n - 1); 0 for a single shot
    double es = 0; // extreme spread, max - min
    double min = 0;
    double max = 0;
    double median = 0;
    double cv = 0; // sd / mean in percent; 0 when the mean is 0
};

// The middle value, or the mean of the two middle values; 0 for no values.
double Median(std::span<const double> values);

// All zero for no values.
StringStatistics ComputeStringStatistics(std::span<const double> values);
