// The A-B range's state: its markers, what it remembers while a tool result is shown, and the modes it is in.
// Only RangeController changes it.
#pragma once

#include "chart/range_logic.h"

#include <QPointF>

struct RangeState {
    bool on = false;
    // Markers in data coordinates (x = shot number, y = velocity in the display unit).
    bool markersValid = false;
    QPointF markerA;
    QPointF markerB;
    RangeRecord record;       // the markers as last confirmed, kept through rebuilds of the series
    RangeRecord savedMarkers; // the shots' markers while a tool result has markers of its own
    RangeRecord following;    // markers placed without shots: they fit the shots as they come, until moved
    SavedView savedView;      // the shots' view while a tool result is shown
    bool centerOnRange = false;
    bool velocityRefitPending = false;
    bool resetPending = false; // the next view change starts from the default markers
    bool resultMarkers = false;
    bool resultView = false;
    bool savedOn = false; // whether the range was on when the result replaced the shots
    bool savedCentering = false;
};
