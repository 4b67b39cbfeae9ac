// Design colour values keep red in the low byte; the chart palette and the read-outs depend on that order.
#include "app/DesignColor.h"
#include "chart/shot_view.h"

#include <gtest/gtest.h>

TEST(DesignColor, RedIsTheLowByte) {
    const struct {
        unsigned value;
        QColor expected;
    } cases[] = {{0x0000FF, QColor(255, 0, 0)},
                 {0x00FF00, QColor(0, 255, 0)},
                 {0xFF0000, QColor(0, 0, 255)},
                 {0x123456, QColor(0x56, 0x34, 0x12)},
                 {0xAB000000u | 0x808080, QColor(128, 128, 128)}};
    for (const auto& c : cases)
        EXPECT_EQ(DesignColor(c.value), c.expected) << std::hex << c.value;
    EXPECT_EQ(DesignColor(RiseColor), QColor(Qt::darkGreen));
    EXPECT_EQ(DesignColor(FallColor), QColor(Qt::red));
}
