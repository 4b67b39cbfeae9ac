#include "MeterSimulator.h"

#include <chrono>
#include <thread>

MeterSimulator::MeterSimulator(TForm1& form, int lines, int linesPerSecond)
    : form(form), lines(lines), linesPerSecond(linesPerSecond) {}

void MeterSimulator::run() {
    const auto period = std::chrono::microseconds(1000000 / std::max(1, linesPerSecond));
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < lines; ++i) {
        const QString line = QStringLiteral("%1 m/s nr %2").arg(VelocityOf(i), 0, 'f', 2).arg(i + 1);
        if (form.shotIntake().Enqueue(line))
            form.shotIntake().NotifyLinesWaiting();
        next += period;
        std::this_thread::sleep_until(next);
    }
}
