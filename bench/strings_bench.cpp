// Cost of the strings window and of the folder reports: a folder of 1000 report files listed into rows, the
// graph of 50 strings of 30 shots redrawn and saved as PDF, and 1000 small device files through --stats.
#include "app/command_line.h"
#include "bench_main.h"
#include "chart/strings_graph.h"
#include "core/strings_model.h"
#include "files/string_sources.h"
#include "support/device_folder.h"
#include "support/saved_shot_file.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>
#include <cmath>

namespace {

constexpr int kFiles = 1000;

// Distinct for every seed, so that no string is recognised as one already listed.
QList<QByteArray> FeetPerSecond(int count, int seed) {
    QList<QByteArray> values;
    for (int i = 0; i < count; ++i)
        values.append(QByteArray::number(2780 + (i * 13) % 40 + seed * 0.01, 'f', 2));
    return values;
}

// 1000 files of three families in card-like folders: LabRadar reports, MagnetoSpeed logs, VELORA CSVs.
void WriteReports(const QString& root) {
    for (int i = 0; i < kFiles; ++i) {
        const QString series = QString::number(i + 1).rightJustified(4, '0');
        switch (i % 3) {
        case 0:
            WriteUnder(root, QString("LBR/SR%1/SR%1 Report.csv").arg(series),
                       LabRadarReport(series.toLatin1(), FeetPerSecond(10, i)));
            break;
        case 1:
            WriteUnder(root, QString("MAGNETO/%1/LOG.CSV").arg(series), MagnetoSpeedLog(2000 + i));
            break;
        default: {
            QStringList texts;
            for (const QByteArray& v : FeetPerSecond(10, i))
                texts.append(QString::fromLatin1(v));
            WriteUnder(root, QString("MYSHOTS/Velora_%1.csv").arg(series),
                       SavedCsvBytes(texts, {false, false, 0}));
        }
        }
    }
}

void BM_ListFolderOfReports(benchmark::State& state) {
    QTemporaryDir dir;
    WriteReports(dir.path());
    qsizetype rows = 0;
    for (auto _ : state) {
        StringsModel model;
        const FolderListing listing = ListShotFiles(dir.path());
        for (const QString& file : listing.files)
            model.addRows(ReadStringSource(file, SpeedUnit::FeetPerSecond).rows);
        rows = model.rowCount();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ListFolderOfReports)->Unit(benchmark::kMillisecond)->Iterations(3);

StringsGraphData FiftyStrings(StringsGraphMode mode) {
    QList<LadderPoint> points;
    for (int s = 0; s < 50; ++s) {
        QList<double> velocities;
        for (int i = 0; i < 30; ++i)
            velocities.append(2700 + s * 6 + 8 * std::sin(i * 1.7 + s));
        points.append(MakeLadderPoint(QString::number(s), 40 + s * 0.2, velocities));
    }
    StringsGraphData data;
    data.unit = QStringLiteral("ft/s");
    data.variableName = QStringLiteral("Charge weight");
    data.variableUnit = QStringLiteral("gr");
    data.details = {{"rifle", "Bench rifle"}, {"powder", "H4350"}};
    data.choices.mode = mode;
    data.analysis = AnalyseLadder(points, data.unit, data.variableUnit);
    return data;
}

// The window's redraw: the ladder analysed again and the graph painted at a window's size.
void BM_StringsGraphRedraw(benchmark::State& state) {
    const StringsGraphData shape = FiftyStrings(StringsGraphMode(state.range(0)));
    QList<LadderPoint> points = shape.analysis.points;
    QImage image(1100, 520, QImage::Format_ARGB32_Premultiplied);
    const PlotStyle style = PlotStyle::Paper();
    for (auto _ : state) {
        StringsGraphData data = shape;
        data.analysis = AnalyseLadder(points, data.unit, data.variableUnit);
        image.fill(Qt::white);
        QPainter painter(&image);
        PaintStringsGraph(painter, image.rect(), data, style);
    }
}
BENCHMARK(BM_StringsGraphRedraw)->ArgName("mode")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_StringsGraphPdf(benchmark::State& state) {
    QTemporaryDir dir;
    const StringsGraphData data = FiftyStrings(StringsGraphMode::Shots);
    for (auto _ : state) {
        const QString error = ExportStringsGraph(data, dir.filePath("g.pdf"), QSize(1200, 800));
        if (!error.isEmpty())
            state.SkipWithError(error.toStdString().c_str());
    }
}
BENCHMARK(BM_StringsGraphPdf)->Unit(benchmark::kMillisecond);

// `velora --stats DIR` over 1000 small device files (LabRadar reports and MagnetoSpeed logs).
void BM_StatsFolderOfDeviceFiles(benchmark::State& state) {
    QTemporaryDir dir;
    for (int i = 0; i < kFiles; ++i) {
        const QString series = QString::number(i + 1).rightJustified(4, '0');
        if (i % 2 == 0)
            WriteUnder(dir.path(), QString("LBR/SR%1/SR%1 Report.csv").arg(series),
                       LabRadarReport(series.toLatin1(), FeetPerSecond(5, i)));
        else
            WriteUnder(dir.path(), QString("MAGNETO/%1/LOG.CSV").arg(series), MagnetoSpeedLog(2000 + i));
    }
    CommandLine command = ParseCommandLine({"velora", "--stats", dir.path()});
    qsizetype lines = 0;
    for (auto _ : state) {
        QString outText;
        QString errText;
        QTextStream out(&outText);
        QTextStream err(&errText);
        if (RunWithoutWindow(command, out, err) != 0)
            state.SkipWithError(errText.toStdString().c_str());
        lines = outText.count(u'\n');
    }
    state.counters["rows"] = double(lines - 1);
}
BENCHMARK(BM_StatsFolderOfDeviceFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

VELORA_BENCHMARK_MAIN();
