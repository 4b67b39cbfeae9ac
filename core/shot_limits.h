// How many shots the series, the list and the chart keep: the newest kKeptShots once kShotCutThreshold is
// passed. Cutting in steps of a hundred keeps the trim off the path of almost every new shot.
#pragma once

#include <cstddef>

inline constexpr int kKeptShots = 10000;
inline constexpr int kShotCutThreshold = 10100;

// Meter lines waiting for the window: far beyond what any meter sends while the window is busy (a 19200 baud
// line brings about a hundred a second), so only a faulty device reaches it; the lines past it are dropped
// rather than let memory grow without end.
inline constexpr std::size_t kMaxUnreadMeterLines = 1'000'000;
