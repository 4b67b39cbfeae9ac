// Cost of the statistics window with a full series: the figures alone, and one update with its repaint.
#include "bench_main.h"
#include "chart/StatsView.h"
#include "core/stat_intervals.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

QList<double> Velocities(int count) {
    QList<double> values;
    values.reserve(count);
    for (int shot = 0; shot < count; ++shot)
        values.append(300 + 8 * std::sin(shot * 0.37) + (shot % 5) * 0.7);
    return values;
}

void BM_Summarize(benchmark::State& state) {
    const QList<double> values = Velocities(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const StatSummary summary = Summarize(std::span<const double>(values.constData(), values.size()));
        benchmark::DoNotOptimize(summary.sdCi);
    }
}
BENCHMARK(BM_Summarize)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One drain's worth of work for the window: new data, the figures worked out, the whole window painted.
void BM_StatsViewUpdate(benchmark::State& state) {
    StatsViewInput input;
    input.values = Velocities(static_cast<int>(state.range(0)));
    for (qsizetype i = 0; i < input.values.size(); ++i)
        input.shotNumbers.append(i + 1);
    input.unit = QStringLiteral("m/s");
    input.caption = QStringLiteral("Whole series");
    StatsView view;
    view.setSource([&input] { return input; });
    QImage image(view.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        view.sourceChanged();
        view.refreshNow();
        QPainter painter(&image);
        view.render(&painter);
    }
    state.counters["chart_paints"] = view.chartPaintCount();
}
BENCHMARK(BM_StatsViewUpdate)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

VELORA_BENCHMARK_MAIN();
