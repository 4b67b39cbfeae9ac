// The analysis tools and the statistics image on a full series of 10000 shots, in a shown window.
#include "FormFixture.h"
#include "chart/ChartWidget.h"
#include "bench_main.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <cmath>

namespace {

constexpr int FullSeries = 10000;

QStringList ShotLines(int count) {
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines.append(QString::number(300 + 8 * std::sin(i * 0.37) + (i % 5) * 0.7, 'f', 2));
    return lines;
}

// A shown window holding a full series: line with circles or bars, the newest 25 shots or the whole series.
struct FullWindow {
    explicit FullWindow(int chartType = 0, bool wholeSeries = false)
        : fixture([chartType, wholeSeries](const QString& dir) {
              WriteIni(dir + "/velora.ini",
                       QStringLiteral("[Settings]\r\nChartType=%1\r\nCheckBoxScroll=%2\r\n")
                           .arg(chartType)
                           .arg(wholeSeries ? 0 : 1));
          }) {
        form().show();
        fixture.feed(ShotLines(FullSeries));
        QCoreApplication::processEvents();
    }
    TForm1& form() { return fixture.form(); }
    void run(int toolId) {
        form().RequestTool(toolId);
        QCoreApplication::sendPostedEvents(&form());
    }
    FormFixture fixture;
};

// SYM, CMP and dV lock the list, so each timed run starts from the shots brought back untimed.
void BM_ResultTool(benchmark::State& state) {
    const int toolId = static_cast<int>(state.range(0));
    FullWindow window;
    const QString file = window.fixture.dir() + "/other.txt";
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(ShotLines(FullSeries).join("\r\n").toUtf8());
    out.close();
    for (auto _ : state) {
        state.PauseTiming();
        window.form().RefreshShots();
        if (toolId == 3)
            window.fixture.prompts().openAnswers.push_back(file);
        state.ResumeTiming();
        window.run(toolId);
    }
    state.counters["results"] = window.form().shotChart().series()->count();
}
BENCHMARK(BM_ResultTool)->ArgName("tool")->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

// REFRESH of the shot list as it stands, and REFRESH that brings the shots back after a SYM result.
void BM_Refresh(benchmark::State& state) {
    const bool afterSym = state.range(0) != 0;
    FullWindow window;
    for (auto _ : state) {
        if (afterSym) {
            state.PauseTiming();
            window.run(2);
            state.ResumeTiming();
        }
        window.run(1);
    }
    state.counters["shots"] = window.form().shotChart().series()->count();
}
BENCHMARK(BM_Refresh)->ArgName("after_sym")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Filter(benchmark::State& state) {
    FullWindow window;
    for (auto _ : state)
        window.run(5);
    state.counters["shots"] = window.form().shotChart().series()->count();
}
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond);

// The saved shots behind a result, as the range read-out asks for them on every change while a result is
// shown.
void BM_SourceValues(benchmark::State& state) {
    FullWindow window;
    window.run(2);
    for (auto _ : state) {
        const std::vector<double> values = window.form().toolRunner().SourceValues();
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["values"] = static_cast<double>(window.form().toolRunner().SourceValues().size());
}
BENCHMARK(BM_SourceValues)->Unit(benchmark::kMillisecond);

// The statistics image: drawing, encoding and writing the file; the dialog answers at once.
void BM_ExportStatsImage(benchmark::State& state) {
    FullWindow window(static_cast<int>(state.range(0)), state.range(1) != 0);
    const QString target = window.fixture.dir() + "/bench.jpg";
    for (auto _ : state) {
        state.PauseTiming();
        window.fixture.prompts().saveAnswers.push_back(target);
        state.ResumeTiming();
        window.form().ExportStatsImage();
    }
    state.counters["file_kb"] = static_cast<double>(QFile(target).size()) / 1024.0;
}
BENCHMARK(BM_ExportStatsImage)
    ->ArgNames({"chart_type", "whole_series"})
    ->ArgsProduct({{0, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The drawing alone, of the whole series.
void BM_RenderStatsImage(benchmark::State& state) {
    FullWindow window(0, true);
    for (auto _ : state) {
        const QImage image = window.form().RenderStatsImage();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_RenderStatsImage)->Unit(benchmark::kMillisecond);

} // namespace

VELORA_BENCHMARK_MAIN();
