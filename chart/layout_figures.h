// The window's design figures its layout scales from: the sizes at the start, the heights with and without the
// Bluetooth LE panel, the read-out fonts as designed and each control's design place.
#pragma once

#include <QFont>
#include <QPointer>
#include <QWidget>
#include <vector>

// A control's design place and font size. `placed` is false for controls that a Qt layout places: only their
// font follows the window.
struct LayoutRecord {
    QPointer<QWidget> control;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int fontSize = 0; // points; 0 for controls without a font of their own (the chart, the indicator)
    bool placed = true;
};

struct LayoutFigures {
    int startClientWidth = 0;
    int startClientHeight = 0;
    int baseClientWidth = 0;
    int baseClientHeight = 0;
    int heightWithPanel = 0;
    int heightWithoutPanel = 0;
    bool busy = false; // a layout pass or a size change of our own is under way
    QFont baseVelocityFont; // the read-out fonts as designed, before FitLabelFont shrinks them
    QFont baseEnergyFont;
    std::vector<LayoutRecord> records;
};
