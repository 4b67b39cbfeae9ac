// Mouse and keyboard commands on the chart.
#include "app/TForm1.h"

#include <QKeyEvent>

void TForm1::FormKeyDown(QKeyEvent* event) {
    event->ignore();
}
