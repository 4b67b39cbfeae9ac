// The A-B range's own reset routines: what each drops and what each keeps.
#include "chart/range_state.h"

#include <gtest/gtest.h>

namespace {

RangeState Busy() {
    RangeState range;
    range.on = true;
    range.markersValid = true;
    range.markerA = {3, 290};
    range.markerB = {9, 310};
    range.record = {true, range.markerA, range.markerB};
    range.savedMarkers = {true, {1, 1}, {2, 2}};
    range.savedView.valid = true;
    range.centerOnRange = range.velocityRefitPending = range.resultMarkers = range.resultView = true;
    range.savedOn = range.savedCentering = true;
    return range;
}

} // namespace

TEST(RangeState, ClearModesDropsTheModesButKeepsTheMarkers) {
    RangeState range = Busy();
    range.ClearModes();
    EXPECT_FALSE(range.centerOnRange || range.velocityRefitPending || range.resultMarkers ||
                 range.resultView || range.savedOn || range.savedCentering || range.savedMarkers.valid);
    EXPECT_TRUE(range.on);
    EXPECT_TRUE(range.markersValid);
    EXPECT_EQ(range.markerA, QPointF(3, 290));
    EXPECT_TRUE(range.record.valid);
    EXPECT_TRUE(range.savedView.valid);
    EXPECT_FALSE(range.resetPending);
}

TEST(RangeState, PlacedMarkersFollowTheShotsOnlyUntilMoved) {
    RangeState range;
    const RangeRecord empty{true, {1, 0}, {25, 25}};
    range.PlaceMarkers(empty, false);
    EXPECT_TRUE(range.markersValid);
    EXPECT_EQ(range.markerB, QPointF(25, 25));
    EXPECT_EQ(range.record.b, QPointF(25, 25));
    EXPECT_FALSE(range.MarkersFollowShots());

    range.PlaceMarkers(empty, true);
    EXPECT_TRUE(range.MarkersFollowShots());
    range.markerB = {20, 25}; // moved by hand
    EXPECT_FALSE(range.MarkersFollowShots());

    range.PlaceMarkers(empty, true);
    range.Reset();
    EXPECT_FALSE(range.MarkersFollowShots());
    range.markersValid = true; // the default markers after a reset are placed again before they follow
    EXPECT_FALSE(range.MarkersFollowShots());
}

TEST(RangeState, ResetReturnsToTheDefaultMarkersWithNothingRemembered) {
    RangeState range = Busy();
    range.Reset();
    EXPECT_FALSE(range.on);
    EXPECT_FALSE(range.markersValid);
    EXPECT_EQ(range.markerA, QPointF(1, 0));
    EXPECT_EQ(range.markerB, QPointF(25, 25));
    EXPECT_FALSE(range.record.valid);
    EXPECT_FALSE(range.savedView.valid);
    EXPECT_FALSE(range.savedMarkers.valid || range.resultView || range.centerOnRange);
    EXPECT_TRUE(range.resetPending);
}
