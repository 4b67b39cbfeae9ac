// Serial link figures on socat pseudo-terminals: meter-to-series latency, a flood of lines, the idle reader's
// CPU, and an unplug and replug.
#include "ScriptedPrompts.h"
#include "app/TForm1.h"
#include "app/VeloraApplication.h"
#include "support/socat_pty.h"
#include "thread_text.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <time.h>

namespace {

// A window reading the meter's pseudo-terminal.
struct SerialBench {
    SerialBench() {
        QDir().mkpath(dir.filePath(QStringLiteral("dev")));
        pty = std::make_unique<SocatPty>(dir.filePath(QStringLiteral("dev")));
        FormOptions options;
        options.executableDir = dir.path();
        options.serialDeviceDir = dir.filePath(QStringLiteral("dev"));
        // The close at the end must not wait for an answer about the unsaved shots: it discards them.
        options.prompts = std::make_shared<ScriptedPrompts>();
        form = std::make_unique<TForm1>(options);
        opened = pty->ready() && form->OpenSerialPort(false);
        // Wakes the waits below now and then, so a lost line ends the run instead of hanging it.
        watchdog.start(100);
    }
    ~SerialBench() {
        form->close();
        form.reset();
        pty.reset();
    }

    // Handles the window's events until `done` holds; false after `timeoutMs`.
    template <typename Predicate> bool pumpUntil(Predicate done, int timeoutMs) {
        const QDeadlineTimer deadline(timeoutMs);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    }
    int shotsSeen() const { return form->shotSession().peekShotNumber() - 1; }

    QTemporaryDir dir;
    std::unique_ptr<SocatPty> pty;
    std::unique_ptr<TForm1> form;
    QTimer watchdog;
    bool opened = false;
};

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const std::size_t index =
        std::min(values.size() - 1, static_cast<std::size_t>(p * (values.size() - 1) + 0.5));
    return values[index];
}

// From the write at the meter's end to the shot in the session's series, one line at a time.
void BM_SerialLineLatency(benchmark::State& state) {
    constexpr int kLines = 1000;
    for (auto _ : state) {
        SerialBench bench;
        if (!bench.opened) {
            state.SkipWithError("no pseudo-terminal");
            return;
        }
        std::vector<double> micros;
        micros.reserve(kLines);
        for (int i = 1; i <= kLines; ++i) {
            const QByteArray line =
                QByteArray::number(300 + i % 50) + " m/s nr " + QByteArray::number(i) + "\r\n";
            const auto start = std::chrono::steady_clock::now();
            bench.pty->send(line);
            if (!bench.pumpUntil([&] { return bench.form->shotSession().shownMps().size() == std::size_t(i); }, 5000)) {
                state.SkipWithError("a line did not arrive");
                return;
            }
            micros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        state.counters["median_us"] = Percentile(micros, 0.5);
        state.counters["p99_us"] = Percentile(micros, 0.99);
        state.counters["max_us"] = Percentile(micros, 1.0);
    }
}
BENCHMARK(BM_SerialLineLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

// 20000 lines written as fast as the pseudo-terminal takes them; every one must reach the series, in order.
void BM_SerialFlood(benchmark::State& state) {
    constexpr int kLines = 20000;
    for (auto _ : state) {
        SerialBench bench;
        if (!bench.opened) {
            state.SkipWithError("no pseudo-terminal");
            return;
        }
        QByteArray text;
        for (int i = 1; i <= kLines; ++i)
            text += QByteArray::number(i) + "\r\n";
        const double readerBefore = ThreadCpuSeconds(bench.form->serial().readerHandle());
        const auto start = std::chrono::steady_clock::now();
        std::thread writer([&] { bench.pty->send(text); });
        const bool all = bench.pumpUntil([&] { return bench.shotsSeen() >= kLines; }, 120000);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double readerSeconds = ThreadCpuSeconds(bench.form->serial().readerHandle()) - readerBefore;
        writer.join();

        const std::vector<double>& series = bench.form->shotSession().shownMps();
        bool inOrder = !series.empty();
        for (std::size_t k = 0; k < series.size(); ++k)
            inOrder = inOrder && series[k] == double(kLines - series.size() + 1 + k);
        state.counters["written"] = kLines;
        state.counters["seen"] = bench.shotsSeen();
        state.counters["in_order"] = inOrder ? 1 : 0;
        state.counters["lines_per_s"] = kLines / seconds;
        state.counters["reader_cpu_ms"] = readerSeconds * 1000;
        if (!all || !inOrder)
            state.SkipWithError("lines lost or out of order");
    }
}
BENCHMARK(BM_SerialFlood)->Iterations(1)->Unit(benchmark::kMillisecond);

// The reader thread's own CPU time while the meter says nothing for 10 s.
void BM_SerialIdleReaderCpu(benchmark::State& state) {
    constexpr int kSeconds = 10;
    for (auto _ : state) {
        SerialBench bench;
        if (!bench.opened) {
            state.SkipWithError("no pseudo-terminal");
            return;
        }
        const double before = ThreadCpuSeconds(bench.form->serial().readerHandle());
        bench.pumpUntil([] { return false; }, kSeconds * 1000);
        const double used = ThreadCpuSeconds(bench.form->serial().readerHandle()) - before;
        state.counters["cpu_ms"] = used * 1000;
        state.counters["cpu_percent"] = used * 100 / kSeconds;
    }
}
BENCHMARK(BM_SerialIdleReaderCpu)->Iterations(1)->Unit(benchmark::kSecond);

// Unplug and replug of the meter's device, ten times: how long until the window notices the unplug, and from
// the device being back (the meter sending at once) until that line is in the series; no line may be lost.
void BM_SerialReplug(benchmark::State& state) {
    constexpr int kRounds = 10;
    for (auto _ : state) {
        SerialBench bench;
        if (!bench.opened) {
            state.SkipWithError("no pseudo-terminal");
            return;
        }
        const QString devDir = bench.dir.filePath(QStringLiteral("dev"));
        std::vector<double> noticedMs;
        std::vector<double> backMs;
        for (int round = 1; round <= kRounds; ++round) {
            auto start = std::chrono::steady_clock::now();
            bench.pty->vanish();
            if (!bench.pumpUntil([&] { return bench.form->serial().state() == SerialLink::State::Waiting; },
                                 5000)) {
                state.SkipWithError("the unplug was not noticed");
                return;
            }
            noticedMs.push_back(MillisecondsSince(start));
            bench.pty = std::make_unique<SocatPty>(devDir);
            start = std::chrono::steady_clock::now();
            bench.pty->send(QByteArray::number(300 + round) + " m/s nr " + QByteArray::number(round) +
                            "\r\n");
            if (!bench.pumpUntil([&] { return bench.form->shotSession().shownMps().size() == std::size_t(round); }, 5000)) {
                state.SkipWithError("a line sent after the replug was lost");
                return;
            }
            backMs.push_back(MillisecondsSince(start));
        }
        state.counters["noticed_median_ms"] = Percentile(noticedMs, 0.5);
        state.counters["noticed_max_ms"] = Percentile(noticedMs, 1.0);
        state.counters["back_median_ms"] = Percentile(backMs, 0.5);
        state.counters["back_max_ms"] = Percentile(backMs, 1.0);
        state.counters["shots"] = double(bench.form->shotSession().shownMps().size());
    }
}
BENCHMARK(BM_SerialReplug)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    VeloraApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
