// The chart's right-button tools: when a zoom band counts as moved and what ending or stopping leaves behind.
#include "chart/mouse_tools.h"

#include <gtest/gtest.h>

TEST(ZoomBand, MovedOnceThePointerWentFourPixelsOnEitherAxis) {
    const struct {
        QPoint to;
        bool moved;
    } cases[] = {{{3, 3}, false}, {{4, 0}, true},  {{0, 4}, true},
                 {{-4, 1}, true}, {{1, -4}, true}, {{-3, -3}, false}};
    for (const auto& c : cases) {
        ZoomBand band;
        band.Begin({100, 50});
        band.Update(QPoint(100, 50) + c.to);
        EXPECT_TRUE(band.active());
        EXPECT_EQ(band.moved(), c.moved) << c.to.x() << "," << c.to.y();
        EXPECT_EQ(band.end(), QPoint(100, 50) + c.to);
        EXPECT_EQ(band.start(), QPoint(100, 50));
    }
}

TEST(ZoomBand, StaysMovedWhenThePointerComesBack) {
    ZoomBand band;
    band.Begin({10, 10});
    band.Update({20, 10});
    band.Update({10, 10});
    EXPECT_TRUE(band.moved());
    EXPECT_TRUE(band.End({11, 11}));
    EXPECT_EQ(band.end(), QPoint(11, 11));
    EXPECT_FALSE(band.active());
    EXPECT_FALSE(band.moved());
}

TEST(ZoomBand, EndingAnUnmovedBandDoesNotZoomEvenOnAFarRelease) {
    ZoomBand band;
    band.Begin({10, 10});
    EXPECT_FALSE(band.End({80, 80})); // only moves while the button is held count
    band.Begin({10, 10});
    band.Update({30, 30});
    band.Cancel();
    EXPECT_FALSE(band.active());
    EXPECT_FALSE(band.End({30, 30}));
}

TEST(MarkerDrag, StopKeepsTheAxesHeldAndFinishLetsThemGo) {
    MarkerDrag drag;
    drag.active = true;
    drag.target = MarkerDrag::Box;
    drag.axesFrozen = true;
    drag.Stop();
    EXPECT_FALSE(drag.active);
    EXPECT_EQ(drag.target, MarkerDrag::None);
    EXPECT_TRUE(drag.axesFrozen);
    drag.Finish();
    EXPECT_FALSE(drag.axesFrozen);
}
