// Colours given as the design's colour values, which keep red in the low byte (0x00BBGGRR).
#pragma once

#include <QColor>

inline QColor DesignColor(unsigned value) {
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}
