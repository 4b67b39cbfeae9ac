// Mouse and keyboard commands on the chart.
#include "app/TForm1.h"

#include <QKeyEvent>

void TForm1::FormKeyDown(QKeyEvent* event) { event->ignore(); }
void TForm1::Chart1MouseDown(const ChartMouseEvent&) {}
void TForm1::Chart1MouseMove(const ChartMouseEvent&) {}
void TForm1::Chart1MouseUp(const ChartMouseEvent&) {}
