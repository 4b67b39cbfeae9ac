// Holds the chart's repaints while a series is refilled and gives them back as they were, also on an
// exception, so the refill costs one repaint instead of one per point.
#pragma once

#include "app/TForm1.h"

class ChartRepaintHold {
public:
    explicit ChartRepaintHold(TForm1& form)
        : form(form), autoRepaint(form.ChartAutoRepaint()), deferred(form.deferChartRepaint) {
        form.deferChartRepaint = true;
        form.SetChartAutoRepaint(false);
    }
    ~ChartRepaintHold() {
        form.deferChartRepaint = deferred;
        form.SetChartAutoRepaint(autoRepaint);
    }
    ChartRepaintHold(const ChartRepaintHold&) = delete;
    ChartRepaintHold& operator=(const ChartRepaintHold&) = delete;

private:
    TForm1& form;
    const bool autoRepaint;
    const bool deferred;
};
