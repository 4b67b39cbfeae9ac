// The shot series, its mirror in the shot list, the running statistics and their read-out.
#include "app/MemoBox.h"
#include "app/TForm1.h"
#include "chart/ChartRepaintHold.h"
#include "core/number_format.h"
#include "core/shot_limits.h"
#include "files/shot_load.h"

#include <QCheckBox>
#include <QLabel>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <optional>

void TForm1::ResetShotStats() {
    ResetAccumulated(shotStats);
    nextPointX = 1;
}

void TForm1::RecountShotStats() {
    ResetAccumulated(shotStats);
    const int points = ChartPointCount();
    for (int i = 0; i < points; ++i) {
        const double y = ChartPointY(i);
        AccumulateShot(y);
        shotStats.sumOfSquares += y * y;
    }
}

void TForm1::AppendShotValue(double displayValue, const QDateTime& time) {
    PushShot(FromDisplayVelocity(displayValue), time);
}

qsizetype TForm1::PushShot(double mps, const QDateTime& time) {
    // Every refill empties the series first, so times beyond it belong to shots that are gone.
    ShotTimes.resize(static_cast<qsizetype>(ShotSeries.size()));
    ShotSeries.push_back(mps);
    ShotTimes.append(time);
    if (ShotSeries.size() <= std::size_t(kShotCutThreshold))
        return 0;
    const qsizetype cut = static_cast<qsizetype>(ShotSeries.size()) - kKeptShots;
    DropOldestShots(cut);
    return cut;
}

void TForm1::DropOldestShots(qsizetype n) {
    if (n <= 0 || ShotSeries.empty())
        return;
    ShotTimes.remove(0, std::min(n, ShotTimes.size()));
    if (static_cast<std::size_t>(n) >= ShotSeries.size()) {
        ShotSeries.clear();
        return;
    }
    ShotSeries.erase(ShotSeries.begin(), ShotSeries.begin() + n);
}

QList<QDateTime> TForm1::AlignedShotTimes() const {
    const auto count = static_cast<qsizetype>(ShotSeries.size());
    return ShotTimes.size() == count ? ShotTimes : QList<QDateTime>(count);
}

QList<QDateTime> TForm1::TimesOfShots(const QList<qsizetype>& shots) const {
    const QList<QDateTime> aligned = AlignedShotTimes();
    QList<QDateTime> times;
    times.reserve(shots.size());
    for (qsizetype shot : shots)
        times.append(aligned.value(shot));
    return times;
}

QDateTime TForm1::ChartPointTime(int index) const {
    const bool chartShowsSeries =
        toolLock.resultKind == 0 && static_cast<std::size_t>(ChartPointCount()) == ShotSeries.size();
    if (!chartShowsSeries || ShotTimes.size() != static_cast<qsizetype>(ShotSeries.size()))
        return {};
    return ShotTimes.value(index);
}

int TForm1::CountNumericLines() const {
    int count = 0;
    double value = 0;
    for (const QString& line : Memo1->shotLines()) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && ParseNumberLenient(trimmed, value))
            ++count;
    }
    return count;
}

void TForm1::SyncSeriesFromMemo(bool metric) {
    ShotSeries.clear();
    ShotSeries.reserve(kKeptShots);
    const double factor = VelocityFactor(metric, readout.largeUnits());
    double value = 0;
    for (const QString& line : Memo1->shotLines()) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && ParseNumberLenient(trimmed, value))
            ShotSeries.push_back(value * factor);
    }
    // A hand edit may have added, dropped or moved lines: the times stay only while the count is unchanged.
    if (ShotTimes.size() != static_cast<qsizetype>(ShotSeries.size()))
        ShotTimes = QList<QDateTime>(static_cast<qsizetype>(ShotSeries.size()));
    memoEdited = false;
}

void TForm1::ShowZeroStatLabels() {
    const QString zero = FormatFitted(readout.maskVG, 0);
    for (QLabel* label : {Label3, Label4, Label5, Label6, Label7})
        label->setText(zero);
    Label8->setText(QStringLiteral("0"));
    UpdateStatsView();
}

void TForm1::ShowStatLabels(const ShotStats& stats) {
    Label3->setText(FormatFitted(readout.maskVG, stats.mean));
    Label4->setText(FormatFitted(readout.maskVG, stats.maximum));
    Label5->setText(FormatFitted(readout.maskVG, stats.minimum));
    Label6->setText(FormatFitted(readout.maskVG, stats.spread()));
    Label7->setText(FormatFitted(readout.maskVG, stats.deviation()));
    Label8->setText(FormatCount(stats.count));
    UpdateStatsView();
}

void TForm1::RebuildFromSeries() {
    std::vector<double> series = ShotSeries;
    QList<double> display;
    display.reserve(static_cast<qsizetype>(series.size()));
    for (double mps : series)
        display.append(ToDisplayVelocity(mps));
    ReplaceShots(display, std::move(series), AlignedShotTimes());
}

void TForm1::ReplaceSeriesFromTexts(const QStringList& texts, const QList<QDateTime>& times) {
    negativeLabelsAllowed = false;
    const TimedValues read = SeriesValuesWithTimes(texts, times);
    ReplaceShots(read.values, SeriesOf(read.values), read.times);
    if (range.on)
        UpdateRangeReadout();
}

std::vector<double> TForm1::SeriesOf(const QList<double>& displayValues) const {
    std::vector<double> series;
    series.reserve(static_cast<std::size_t>(displayValues.size()));
    for (double v : displayValues)
        series.push_back(FromDisplayVelocity(v));
    return series;
}

void TForm1::ReplaceShots(const QList<double>& display, std::vector<double> series,
                          const QList<QDateTime>& times) {
    chartView.Reset();
    {
        const ChartRepaintHold hold(*this);
        ShowShotLines(display);
        ShotSeries = std::move(series);
        ShotTimes = times.size() == display.size() ? times : QList<QDateTime>(display.size());
        ResetShotStats();
        ClearChartPoints();
        for (double v : display)
            PlotAndAccumulate(v);
        nextShotNumber = static_cast<int>(display.size()) + 1;
        ShowNewestAndStats(display.isEmpty() ? std::nullopt : std::optional<double>(display.last()));

        UpdateShotAxisRange(false);
        ApplyVelocityAutoMode();
        chartView.RemeasureBars();
        UpdateBarWidth(false);
    }
    InvalidateChart();
    RepaintChart();
}

void TForm1::ShowShotLines(const QList<double>& display) {
    QStringList lines;
    lines.reserve(display.size());
    for (double v : display)
        lines.append(FormatShotLine(v));
    {
        const QScopedValueRollback replacing(memoUpdating, true);
        Memo1->beginUpdate();
        const auto endUpdate = qScopeGuard([this] { Memo1->endUpdate(); });
        Memo1->setLines(lines);
        Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->minimum());
    }
    MarkListInStep();
}

void TForm1::ShowNewestAndStats(std::optional<double> newest) {
    ShowZeroReadout();
    if (newest) {
        shotStats.lastVelocity = *newest;
        shotStats.hasLastVelocity = true;
        Label2->setText(FormatWithMask(readout.maskVi, *newest, false));
        ShowStatLabels(shotStats);
    }
    UpdateEnergyReadout();
    UpdateAverageEnergyReadout();
    FitLabelFont(Label2);
    FitLabelFont(Label15);
}

void TForm1::AddNextChartPoint(double v) {
    const int points = ChartPointCount();
    AddChartPoint(nextPointX, v, points > 0, points > 0 ? ChartPointY(points - 1) : 0);
    nextPointX += 1;
}

void TForm1::PlotAndAccumulate(double v) {
    AddNextChartPoint(v);
    AccumulateShot(v);
    shotStats.sumOfSquares += v * v;
}

void TForm1::ShowStatsReadout() {
    if (shotStats.count < 1) {
        ShowZeroStatLabels();
        Label19->setText(EnergyZeroText());
        UpdateEnergyReadout();
        return;
    }
    ShowStatLabels(shotStats);
    UpdateEnergyReadout();
    UpdateAverageEnergyReadout();
}

void TForm1::ButtonClearClick() {
    {
        const QScopedValueRollback clearing(memoUpdating, true);
        Memo1->clearLines();
    }
    ShotSeries.clear();
    ShotTimes.clear();
    MarkListInStep();

    ResetShotStats();
    ClearChartPoints();
    nextShotNumber = 1;

    ResetAutosave(true);
    ReleaseShotList();
    chartView.zoomDepth = 0;
    chartView.anchor = 0;
    ResetRangeState();
    RepaintChart();
    Label20->clear();

    ResetChartAxesToDefault();
    chartView.RemeasureBars();
    UpdateBarWidth(true);

    shotStats.lastVelocity = 0;
    shotStats.hasLastVelocity = false;
    Label2->setText(FormatWithMask(readout.maskVi, 0, true));
    Label15->setText(FormatFitted(readout.maskE, 0));
    FitLabelFont(Label2);
    FitLabelFont(Label15);
    ShowZeroStatLabels();
    Label19->setText(FormatFitted(readout.maskE, 0));

    FormResize();
    RepaintChart();
}

void TForm1::UpdateRangeReadout() {
    if (!range.on) {
        ShowStatsReadout();
        return;
    }
    EnsureMarkers();
    const int points = ChartPointCount();
    if (!Chart1 || points == 0) {
        ShowStatsReadout();
        Label20->setText(QStringLiteral("RANGE: no data  ") + MarkerText());
        return;
    }

    const std::vector<double> source = SourceValues();
    const bool seriesMatches =
        toolLock.resultKind == 0 && static_cast<std::size_t>(points) == ShotSeries.size();
    ShotStats range;
    double sumY2 = 0;
    double sumStored2 = 0;
    int stored = 0;
    for (int i = 0; i < points; ++i) {
        const double x = ChartPointX(i);
        const double y = ChartPointY(i);
        if (!InRange(i, x, y, source))
            continue;
        ::AccumulateShot(range, y);
        sumY2 += y * y;
        if (seriesMatches) {
            sumStored2 += ShotSeries[i] * ShotSeries[i];
            ++stored;
        }
    }

    if (range.count == 0) {
        ShowZeroStatLabels();
        Label19->setText(EnergyZeroText());
        Label20->setText(QStringLiteral("RANGE: no points  ") + RangeModeText() + QStringLiteral("  ") +
                         MarkerText());
        RepaintChart();
        return;
    }
    ShowStatLabels(range);

    if (readout.pfMode) {
        Label19->setText(
            FormatPowerFactorAverage(PowerFactor(range.mean, Units(), Edit1->text()), readout.pfPlain));
    } else if (stored >= 1 && readout.cnvMode) {
        Label19->setText(
            FormatFitted(readout.maskE, EnergyUnitStep((sumStored2 / stored) * readout.weightGrams / 2000)));
    } else {
        Label19->setText(
            FormatFitted(readout.maskE, EnergyUnitStep(ScreenEnergyJoules(sumY2 / range.count))));
    }
    Label20->setText(QStringLiteral("RANGE: ") + QString::number(range.count) + QLatin1Char('/') +
                     QString::number(points) + QStringLiteral("  ") + RangeModeText() + QStringLiteral("  ") +
                     MarkerText());
    RepaintChart();
}

void TForm1::Memo1Change() {
    if (memoUpdating)
        return;
    memoEdited = true;
    refreshPending = true;
}
