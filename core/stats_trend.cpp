// The input of the statistics window and the points of its velocity-over-time chart.
#include "core/stats_trend.h"

#include <algorithm>

namespace {

bool EveryShotHasATime(const StatsViewInput& input) {
    return !input.values.isEmpty() && input.times.size() == input.values.size() &&
           std::all_of(input.times.begin(), input.times.end(),
                       [](const QDateTime& t) { return t.isValid(); });
}

} // namespace

StatsTrend MakeStatsTrend(const StatsViewInput& input) {
    StatsTrend trend;
    trend.y = input.values;
    trend.x.reserve(input.values.size());
    if (EveryShotHasATime(input)) {
        trend.origin = *std::min_element(input.times.begin(), input.times.end());
        for (const QDateTime& t : input.times)
            trend.x.append(static_cast<double>(trend.origin.msecsTo(t)) / 1000.0);
        return trend;
    }
    const bool numbered = input.shotNumbers.size() == input.values.size();
    for (qsizetype i = 0; i < input.values.size(); ++i)
        trend.x.append(numbered ? input.shotNumbers[i] : static_cast<double>(i + 1));
    return trend;
}
