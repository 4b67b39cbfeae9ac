// Speed of the shot chart with a full series of 10000 points: repaints, adding a point, the hit test.
#include "chart/ChartWidget.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int FullSeries = 10000;
constexpr int TrimAbove = 10100;

const QColor CyclePalette[8] = {QColor(255, 0, 0),   QColor(0, 0, 255),   QColor(0, 128, 0),
                                QColor(128, 0, 128), QColor(0, 128, 128), QColor(128, 128, 0),
                                QColor(0, 0, 128),   QColor(128, 0, 0)};

double Velocity(int shot) {
    return 300 + 8 * std::sin(shot * 0.37) + (shot % 5) * 0.7;
}

void AddShots(ChartSeries& series, int first, int count) {
    for (int shot = first; shot < first + count; ++shot)
        series.addPoint(shot, Velocity(shot), CyclePalette[shot % 8]);
}

enum class Look { Circles, Crosses, Bars };

// A chart at design size holding a full series in the given look, the whole series in view.
void Prepare(ChartWidget& chart, Look look) {
    chart.resize(746, 207);
    ChartSeries& series = look == Look::Bars ? chart.barSeries() : chart.lineSeries();
    chart.lineSeries().setActive(look != Look::Bars);
    chart.barSeries().setActive(look == Look::Bars);
    if (look == Look::Crosses)
        series.setPointerStyle(ChartSeries::PointerStyle::DiagonalCross);
    if (look == Look::Bars)
        series.setCustomBarWidth(1);
    AddShots(series, 1, FullSeries);
    chart.setAxisMinMax(ChartAxisId::Bottom, 0, FullSeries + (look == Look::Bars ? 0.5 : 0));
    chart.setAxisAutomatic(ChartAxisId::Left, true);
}

void BM_DrawToImage(benchmark::State& state, Look look) {
    ChartWidget chart;
    Prepare(chart, look);
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        chart.drawTo(image, image.rect());
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK_CAPTURE(BM_DrawToImage, line_circles_10000, Look::Circles)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawToImage, line_crosses_10000, Look::Crosses)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawToImage, bars_10000, Look::Bars)->Unit(benchmark::kMillisecond);

// The widget's own paint path (cached geometry), as a repaint of the window runs it.
void BM_WidgetRender(benchmark::State& state, Look look) {
    ChartWidget chart;
    Prepare(chart, look);
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        chart.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK_CAPTURE(BM_WidgetRender, line_circles_10000, Look::Circles)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WidgetRender, bars_10000, Look::Bars)->Unit(benchmark::kMillisecond);

// The following view: the newest 25 shots of a full series.
void BM_DrawToImageFollowing(benchmark::State& state) {
    ChartWidget chart;
    Prepare(chart, Look::Circles);
    chart.setAxisMinMax(ChartAxisId::Bottom, FullSeries - 25, FullSeries);
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        chart.drawTo(image, image.rect());
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_DrawToImageFollowing)->Unit(benchmark::kMillisecond);

// One live shot on a full series, trimmed back to 10000 once it passes 10100.
void BM_AddPointToFullSeries(benchmark::State& state) {
    ChartWidget chart;
    Prepare(chart, Look::Circles);
    ChartSeries& series = chart.lineSeries();
    int shot = FullSeries + 1;
    for (auto _ : state) {
        series.addPoint(shot, Velocity(shot), CyclePalette[shot % 8]);
        ++shot;
        if (series.count() > TrimAbove)
            series.deleteOldest(series.count() - FullSeries);
    }
    benchmark::DoNotOptimize(series.count());
}
BENCHMARK(BM_AddPointToFullSeries);

// The hover read-out asks for the point under the pointer at every mouse move.
void BM_ClickedOnFullSeries(benchmark::State& state) {
    ChartWidget chart;
    Prepare(chart, Look::Circles);
    const QRect plot = chart.chartRect();
    int x = plot.left();
    for (auto _ : state) {
        benchmark::DoNotOptimize(chart.lineSeries().clicked(x, plot.center().y()));
        x = x < plot.right() ? x + 1 : plot.left();
    }
}
BENCHMARK(BM_ClickedOnFullSeries);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
