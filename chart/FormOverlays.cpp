// What is drawn over the chart: filter bands, the range region, markers, the zoom band and the watermark.
#include "app/TForm1.h"

void TForm1::Chart1BeforeDrawSeries(QPainter&) {}
void TForm1::Chart1AfterDraw(QPainter&) {}
