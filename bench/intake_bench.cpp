// The add sequence per shot at small and full series, a 1000-line burst, a flood drained in slices, and the
// memory of a full window.
#include "FormFixture.h"
#include "bench_main.h"
#include "chart/ChartWidget.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

QStringList NumberedLines(int count, int first = 0) {
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines.append(
            QStringLiteral("%1 m/s nr %2").arg(300.0 + ((first + i) % 97) * 0.31, 0, 'f', 2).arg(first + i));
    return lines;
}

// One shot added through the queue and the drain, with `preload` shots already in the series.
void BM_AddShot(benchmark::State& state) {
    FormFixture fixture;
    fixture.form().show();
    fixture.feed(NumberedLines(static_cast<int>(state.range(0))));
    int next = 0;
    for (auto _ : state) {
        fixture.feed({QStringLiteral("%1 nr %2").arg(301.0 + (next % 7)).arg(next)});
        ++next;
    }
    state.counters["shots"] = static_cast<double>(fixture.form().shotSession().shownMps().size());
}
BENCHMARK(BM_AddShot)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Counts the paints of one widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The drain of a 1000-line burst into an empty window, slice by slice, with the chart's paints counted.
void BM_DrainBurst(benchmark::State& state) {
    const QStringList burst = NumberedLines(1000);
    for (auto _ : state) {
        state.PauseTiming();
        FormFixture fixture;
        fixture.form().show();
        QCoreApplication::processEvents();
        PaintCounter counter;
        fixture.form().Chart1->installEventFilter(&counter);
        state.ResumeTiming();
        fixture.feed(burst);
        state.PauseTiming();
        state.counters["chart_paints"] = counter.paints;
        benchmark::DoNotOptimize(fixture.form().shotSession().shownMps().size());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DrainBurst)->Unit(benchmark::kMillisecond)->Iterations(5);

// A faulty meter's flood of 10000 lines drained slice by slice into a window that already holds 10000 shots;
// the chart repaints once per slice.
void BM_DrainFlood(benchmark::State& state) {
    FormFixture fixture;
    fixture.form().show();
    fixture.feed(NumberedLines(10000));
    QCoreApplication::processEvents();
    const QStringList flood = NumberedLines(10000, 10000);
    PaintCounter counter;
    fixture.form().Chart1->installEventFilter(&counter);
    for (auto _ : state)
        fixture.feed(flood);
    state.counters["chart_paints_per_10k"] =
        benchmark::Counter(static_cast<double>(counter.paints), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * flood.size());
}
BENCHMARK(BM_DrainFlood)->Unit(benchmark::kMillisecond)->Iterations(5);

// Peak resident memory with a window holding 10000 shots.
void BM_WindowWithTenThousandShots(benchmark::State& state) {
    for (auto _ : state) {
        FormFixture fixture;
        fixture.form().show();
        fixture.feed(NumberedLines(10000));
        QCoreApplication::processEvents();
        state.counters["peak_rss_mb"] = static_cast<double>(PeakRssKb()) / 1024.0;
    }
}
BENCHMARK(BM_WindowWithTenThousandShots)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

VELORA_BENCHMARK_MAIN()
