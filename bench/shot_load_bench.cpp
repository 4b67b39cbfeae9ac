// LOAD's reading of a big CSV file without the window: read, detect, decode, split and pick the velocity
// column.
#include "files/shot_load.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 1000000;

// A file as Save writes it, the velocities varying so that every row is parsed for real.
QByteArray CsvRows(int rows) {
    QByteArray bytes = "\xEF\xBB\xBFNr\tV\tE\r\n\r\n\r\n";
    bytes.reserve(rows * 24);
    for (int i = 1; i <= rows; ++i)
        bytes +=
            QByteArray::number(i) + '\t' + QByteArray::number(780 + (i % 97) * 0.37, 'f', 2) + "\t40.00\r\n";
    return bytes;
}

void BM_LoadCsvMillionRows(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.filePath("million.csv");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(CsvRows(kRows)) < 0) {
        state.SkipWithError("cannot write the file");
        return;
    }
    file.close();
    qsizetype texts = 0;
    for (auto _ : state) {
        const LoadedShotFile loaded = LoadShotFile(path, [](double) { return true; });
        texts = loaded.velocities.texts.size();
    }
    state.counters["rows"] = double(texts);
    if (texts != kRows)
        state.SkipWithError("not every row was read");
}
BENCHMARK(BM_LoadCsvMillionRows)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
