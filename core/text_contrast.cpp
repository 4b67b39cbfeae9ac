#include "core/text_contrast.h"

#include <algorithm>
#include <cmath>

namespace {

// Luminance at which black and white give the same contrast: below it white text reads better.
constexpr double kMiddleLuminance = 0.179;
constexpr int kMixSteps = 255;

double LinearChannel(int channel) {
    const double c = std::clamp(channel, 0, 255) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

int Mix(int from, int to, int step) {
    return int(std::lround(from + double(to - from) * step / kMixSteps));
}

} // namespace

double RelativeLuminance(const Srgb& color) {
    return 0.2126 * LinearChannel(color.red) + 0.7152 * LinearChannel(color.green) +
           0.0722 * LinearChannel(color.blue);
}

double ContrastRatio(const Srgb& a, const Srgb& b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Srgb LegibleOn(const Srgb& text, const Srgb& background, double ratio) {
    if (ContrastRatio(text, background) >= ratio)
        return text;
    const int end = RelativeLuminance(background) < kMiddleLuminance ? 255 : 0;
    Srgb mixed = text;
    // Each step moves every channel a 255th of the way, so the first step that reaches the ratio is the
    // least.
    for (int step = 1; step <= kMixSteps; ++step) {
        mixed = {Mix(text.red, end, step), Mix(text.green, end, step), Mix(text.blue, end, step)};
        if (ContrastRatio(mixed, background) >= ratio)
            return mixed;
    }
    return mixed;
}
