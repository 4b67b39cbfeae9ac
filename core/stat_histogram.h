// Histogram bins of a shot string and the normal curve laid over them.
#pragma once

#include <QList>
#include <span>

struct Histogram {
    double start = 0; // left edge of the first bin
    double width = 0; // every bin is as wide; 0 without values
    QList<int> counts;

    double edge(int i) const { return start + i * width; }
    int total() const;
};

// Sturges' rule (1 + log2 n bins, rounded up), at most 20 bins so that each stays readable; 0 without values.
int HistogramBinCount(int n);
// `bins` equal bins from the smallest to the largest finite value, the largest counted in the last bin. Equal
// values get one bin of width 1 around them; no values (or bins < 1) give an empty histogram.
Histogram MakeHistogram(std::span<const double> values, int bins);

// The normal density with that mean and SD; 0 for an SD that is not positive.
double NormalDensity(double x, double mean, double sd);
