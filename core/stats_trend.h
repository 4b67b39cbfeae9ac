// The input of the statistics window and the points of its velocity-over-time chart.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// What the statistics window shows, already in the display unit.
struct StatsViewInput {
    QList<double> values;
    QList<double> shotNumbers; // x of each value when the shots have no times (shot number or chart x)
    QList<QDateTime> times;    // empty, or one per value; an invalid time means the shot has none
    QString unit;              // "m/s", "ft/s", ...
    QString caption;           // "Whole series" or "A-B range"
};

// The points of the small chart: seconds since the first shot when every shot has a time, else the shot
// numbers (1, 2, ... where they are missing).
struct StatsTrend {
    QList<double> x;
    QList<double> y;
    QDateTime origin; // valid when x counts seconds from this time

    bool overTime() const { return origin.isValid(); }
};
StatsTrend MakeStatsTrend(const StatsViewInput& input);
