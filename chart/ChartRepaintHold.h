// Holds the chart's repaints while a series is refilled and gives them back as they were, also on an
// exception, so the refill costs one repaint instead of one per point.
#pragma once

#include "chart/ShotChart.h"

class ChartRepaintHold {
public:
    explicit ChartRepaintHold(ShotChart& chart)
        : chart(chart), autoRepaint(chart.autoRepaint()), deferred(chart.repaintDeferred()) {
        chart.DeferRepaint(true);
        chart.SetAutoRepaint(false);
    }
    ~ChartRepaintHold() {
        chart.DeferRepaint(deferred);
        chart.SetAutoRepaint(autoRepaint);
    }
    ChartRepaintHold(const ChartRepaintHold&) = delete;
    ChartRepaintHold& operator=(const ChartRepaintHold&) = delete;

private:
    ShotChart& chart;
    const bool autoRepaint;
    const bool deferred;
};
