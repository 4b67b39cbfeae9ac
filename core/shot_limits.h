// How many shots the series, the list and the chart keep: the newest kKeptShots once kShotCutThreshold is
// passed. Cutting in steps of a hundred keeps the trim off the path of almost every new shot.
#pragma once

inline constexpr int kKeptShots = 10000;
inline constexpr int kShotCutThreshold = 10100;
