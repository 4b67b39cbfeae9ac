// How legible a text colour is on its background: WCAG relative luminance and contrast ratio of sRGB colours.
#pragma once

struct Srgb {
    int red = 0;
    int green = 0;
    int blue = 0;

    bool operator==(const Srgb&) const = default;
};

// The ratio WCAG asks of normal-sized text.
constexpr double kMinimumTextContrast = 4.5;

// 0 for black up to 1 for white; channels outside 0..255 count as their nearest end.
double RelativeLuminance(const Srgb& color);
// (lighter + 0.05) / (darker + 0.05): 1 for equal luminances up to 21 for black on white.
double ContrastRatio(const Srgb& a, const Srgb& b);
// `text` unchanged when it reaches `ratio` on `background`; otherwise mixed towards white on a dark
// background or black on a light one by the least amount that reaches it (or as far as that end when nothing
// does).
Srgb LegibleOn(const Srgb& text, const Srgb& background, double ratio = kMinimumTextContrast);
