// The A-B range: its markers, what it remembers while a tool result is shown, and the modes it is in.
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

    // Markers the program chose; `follow`: they are to fit the shots as the shots come.
    void PlaceMarkers(const RangeRecord& markers, bool follow) {
        record = markers;
        markerA = markers.a;
        markerB = markers.b;
        markersValid = true;
        following = follow ? markers : RangeRecord{};
    }
    // True while the markers still stand where they were placed to follow the shots.
    bool MarkersFollowShots() const {
        return following.valid && markersValid && markerA == following.a && markerB == following.b;
    }

    // Drops centring, refits and everything remembered for a tool result; the markers stay.
    void ClearModes() {
        velocityRefitPending = false;
        centerOnRange = false;
        resultMarkers = false;
        resultView = false;
        savedOn = false;
        savedCentering = false;
        savedMarkers = {};
    }
    // What CLEAR, "AB RESET" and a confirmed cut return to: off, default markers, nothing remembered.
    void Reset() {
        on = false;
        markersValid = false;
        ClearModes();
        resetPending = true;
        savedView = {};
        record = {};
        following = {};
        markerA = QPointF(1, 0);
        markerB = QPointF(25, 25);
    }
};
