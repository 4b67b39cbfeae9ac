// The round link indicator: a filled circle with an outline, coloured by the link's state.
#pragma once

#include <QColor>
#include <QWidget>

class IndicatorShape : public QWidget {
    Q_OBJECT

public:
    explicit IndicatorShape(QWidget* parent = nullptr);
    QColor brushColor() const { return brush; }
    void setBrushColor(const QColor& color);
    void setPenColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor brush = Qt::lightGray;
    QColor pen = Qt::black;
};
