// A meter stand-in: a thread that pushes numbered velocity lines into a window at a chosen rate.
#pragma once

#include "app/TForm1.h"

#include <QThread>

class MeterSimulator : public QThread {
public:
    MeterSimulator(TForm1& form, int lines, int linesPerSecond);
    static double VelocityOf(int index) { return 300.0 + (index % 100) * 0.25; }

protected:
    void run() override;

private:
    TForm1& form;
    int lines;
    int linesPerSecond;
};
