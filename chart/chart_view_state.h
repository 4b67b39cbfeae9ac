// The chart view's navigation state and the bar width measured for it, changed only through its operations.
#pragma once

// How the user reached the shot-axis view, and the bar width the chart was given for it. Anything that moves
// the shot axis calls RemeasureBars(), so the next UpdateBarWidth() sets the width even when it looks
// unchanged.
struct ChartViewState {
    bool navigated = false; // the user chose the view; new shots leave it alone
    int anchor = 0;         // 0 free (or the whole series), 1 the start, 2 the newest shot
    int zoomDepth = 0;      // zoom-in steps not yet undone
    int barPixelWidth = -1; // the width last given to the bar series; -1 until measured for this view

    // The view nobody chose: the whole series, or the newest shots with `newAnchor` 2.
    void Reset(int newAnchor = 0) {
        navigated = false;
        anchor = newAnchor;
        zoomDepth = 0;
    }
    // Puts back a navigation remembered earlier; the bars belong to a view that has changed since.
    void Restore(const ChartViewState& remembered) {
        navigated = remembered.navigated;
        anchor = remembered.anchor;
        zoomDepth = remembered.zoomDepth;
        RemeasureBars();
    }
    // A band drawn with the mouse: one zoom step more, chosen by the user.
    void ZoomedByBand() {
        navigated = true;
        anchor = 0;
        zoomDepth += 1;
        RemeasureBars();
    }
    void RemeasureBars() { barPixelWidth = -1; }
    bool IsDefault() const { return !navigated && anchor == 0 && zoomDepth <= 0; }
};
