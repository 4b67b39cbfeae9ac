// The window's fade-in at start-up: nearly invisible, then dim, then whole, a step per tick.
#pragma once

#include <QObject>
#include <QTimer>

class QWidget;

class StartupFade : public QObject {
    Q_OBJECT

public:
    explicit StartupFade(QWidget* window);

    void Start();
    void Stop() { timer.stop(); }

signals:
    void finished();

private:
    void Tick();

    QWidget* window;
    QTimer timer;
    int steps = 2;
};
