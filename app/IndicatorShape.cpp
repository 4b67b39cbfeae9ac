#include "app/IndicatorShape.h"

#include <QPainter>

IndicatorShape::IndicatorShape(QWidget* parent) : QWidget(parent) {}

void IndicatorShape::setBrushColor(const QColor& color) {
    if (brush == color)
        return;
    brush = color;
    update();
}

void IndicatorShape::setPenColor(const QColor& color) {
    pen = color;
    update();
}

void IndicatorShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(pen, 1));
    painter.setBrush(brush);
    const int side = qMin(width(), height()) - 2;
    painter.drawEllipse(QRect((width() - side) / 2, (height() - side) / 2, side, side));
}
