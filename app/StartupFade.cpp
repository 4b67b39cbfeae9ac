// The start-up fade's steps.
#include "app/StartupFade.h"

#include <QWidget>

StartupFade::StartupFade(QWidget* window) : window(window) {
    timer.setInterval(10);
    connect(&timer, &QTimer::timeout, this, [this] { Tick(); });
}

void StartupFade::Start() {
    window->setWindowOpacity(1.0 / 255.0);
    steps = 2;
    timer.start();
}

void StartupFade::Tick() {
    if (steps < 1)
        return;
    steps -= 1;
    window->setWindowOpacity(steps == 0 ? 1.0 : 80.0 / 255.0);
    if (steps > 0)
        return;
    timer.stop();
    emit finished();
}
