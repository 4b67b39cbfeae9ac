// Contrast of text colours on their backgrounds, and the least change that makes a colour legible.
#include "core/text_contrast.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr Srgb Black{0, 0, 0};
constexpr Srgb White{255, 255, 255};

int LargestChannelChange(const Srgb& a, const Srgb& b) {
    return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

} // namespace

TEST(ContrastRatio, MatchesTheKnownRatios) {
    const struct {
        Srgb a, b;
        double ratio;
    } cases[] = {
        {Black, White, 21},
        {White, White, 1},
        {{0x77, 0x77, 0x77}, White, 4.48}, // the grey just short of 4.5 on white
        {{0x76, 0x76, 0x76}, White, 4.54},
        {{0, 0, 0xff}, White, 8.59},
        {{0xff, 0, 0}, Black, 5.25},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.01) << c.ratio;
        EXPECT_DOUBLE_EQ(ContrastRatio(c.a, c.b), ContrastRatio(c.b, c.a));
    }
    EXPECT_DOUBLE_EQ(RelativeLuminance({-5, 300, 0}), RelativeLuminance({0, 255, 0})); // clamped channels
}

TEST(LegibleOn, KeepsColoursThatPassAndMovesOthersTheLeast) {
    const struct {
        Srgb text, background;
        bool changes;
    } cases[] = {
        {{0, 0, 0xc0}, {0x2b, 0x2d, 0x33}, true},        // navy lifted on a dark grey: near invisible
        {{0xc0, 0, 0}, {0x1c, 0x2a, 0x44}, true},        // dark red on navy
        {{0, 0x80, 0x80}, {0xef, 0xef, 0xef}, true},     // teal on a light grey, just short
        {{0x2f, 0x8f, 0xd8}, White, true},               // a highlight behind white text
        {{0xe8, 0xec, 0xf1}, {0x2b, 0x2d, 0x33}, false}, // light text on a dark window
        {{0, 0, 0x80}, {0xef, 0xef, 0xef}, false},       // navy on a light window
    };
    for (const auto& c : cases) {
        const Srgb legible = LegibleOn(c.text, c.background);
        EXPECT_GE(ContrastRatio(legible, c.background), kMinimumTextContrast);
        EXPECT_EQ(legible != c.text, c.changes);
        if (!c.changes)
            continue;
        // One step less of the same mix would not be enough: the change is the least that reads.
        const bool dark = RelativeLuminance(c.background) < RelativeLuminance(legible);
        const int end = dark ? 255 : 0;
        const int change = LargestChannelChange(legible, c.text);
        ASSERT_GT(change, 0);
        const auto back = [&](int from, int now) {
            return now == from ? now : now - (end - from > 0 ? 1 : -1);
        };
        const Srgb lessMixed{back(c.text.red, legible.red), back(c.text.green, legible.green),
                             back(c.text.blue, legible.blue)};
        EXPECT_LT(ContrastRatio(lessMixed, c.background), kMinimumTextContrast);
    }
}

TEST(LegibleOn, GoesAsFarAsTheEndWhenNothingReaches) {
    const Srgb grey{0x77, 0x77, 0x77};
    EXPECT_EQ(LegibleOn(grey, grey, 25), Black); // a light-enough grey background: towards black
    EXPECT_EQ(LegibleOn(White, {0x20, 0x20, 0x20}, 25), White);
}
