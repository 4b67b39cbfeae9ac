// Mouse input and shot lists for chart tests: events in the chart's pixels and points found by their values.
#pragma once

#include "chart/ChartWidget.h"

#include <QKeyEvent>
#include <QStringList>

inline QPoint PixelOf(const ChartWidget& chart, double x, double y) {
    return {chart.calcXPosValue(x), chart.calcYPosValue(y)};
}

inline ChartMouseEvent Press(Qt::MouseButton button, const QPoint& at) {
    return {button, button, Qt::NoModifier, at.x(), at.y()};
}

inline ChartMouseEvent MoveTo(const QPoint& at, Qt::MouseButtons held = Qt::NoButton) {
    return {Qt::NoButton, held, Qt::NoModifier, at.x(), at.y()};
}

inline ChartMouseEvent Release(Qt::MouseButton button, const QPoint& at) {
    return {button, Qt::NoButton, Qt::NoModifier, at.x(), at.y()};
}

// Meter lines "first", "first + step", ... as the fixture feeds them.
inline QStringList MeterLines(int count, double first, double step = 1) {
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(QString::number(first + i * step));
    return lines;
}

inline QKeyEvent KeyPress(int key, Qt::KeyboardModifiers modifiers) {
    return QKeyEvent(QEvent::KeyPress, key, modifiers);
}
