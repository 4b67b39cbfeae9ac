// One shot as VELORA keeps it: its velocity in m/s and when its line arrived, as one record so that values
// and times never drift apart.
#pragma once

#include <QDateTime>

struct ShotRecord {
    double mps = 0;
    QDateTime time; // invalid where the source gave none

    friend bool operator==(const ShotRecord&, const ShotRecord&) = default;
};
