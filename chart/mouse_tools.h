// The chart's right-button tools as small state objects: a marker drag and the zoom band.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <cstdlib>

// A marker (or the whole range box) dragged with the right button. While it runs the axes are held at the
// ranges they had when it began, so the markers do not slide under the pointer.
struct MarkerDrag {
    enum Target { None = 0, A = 1, B = 2, Box = 3 };
    bool active = false;
    int target = None;
    bool axesFrozen = false;
    QPoint start; // the pointer when the drag began
    QPoint grab;  // the pixel that follows the pointer: the marker's own, or the pointer for the box
    double frozenShotMin = 0;
    double frozenShotMax = 0;
    double frozenVelocityMin = 0;
    double frozenVelocityMax = 0;
    QPointF startMarkerA;
    QPointF startMarkerB;
    QRect frozenPlotRect;

    // Nothing is dragged any more; the axes stay as they are until the drag is finished.
    void Stop() {
        active = false;
        target = None;
    }
    // The button is up: nothing dragged, and the axes follow the view again.
    void Finish() {
        Stop();
        axesFrozen = false;
    }
};

// A zoom band drawn with the right button. It counts as moved once the pointer went kMinimumMove pixels away
// from where it started, on either axis; only a moved band is drawn and zooms.
class ZoomBand {
public:
    static constexpr int kMinimumMove = 4;

    void Begin(QPoint at) {
        active_ = true;
        moved_ = false;
        start_ = end_ = at;
    }
    void Update(QPoint at) {
        end_ = at;
        if (std::abs(at.x() - start_.x()) >= kMinimumMove || std::abs(at.y() - start_.y()) >= kMinimumMove)
            moved_ = true;
    }
    // Ends the band at `at` without looking at that last move; true when the band had moved and so zooms.
    bool End(QPoint at) {
        end_ = at;
        const bool zooms = moved_;
        Cancel();
        return zooms;
    }
    void Cancel() {
        active_ = false;
        moved_ = false;
    }

    bool active() const { return active_; }
    bool moved() const { return moved_; }
    QPoint start() const { return start_; }
    QPoint end() const { return end_; }

private:
    bool active_ = false;
    bool moved_ = false;
    QPoint start_;
    QPoint end_;
};
