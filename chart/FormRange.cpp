// The A-B range: markers, membership, status texts, the views the range imposes, cycling and cutting.
#include "app/MemoBox.h"
#include "app/TForm1.h"
#include "chart/ChartWidget.h"

#include <QCheckBox>
#include <QLabel>
#include <algorithm>

namespace {

constexpr double kEmptyHalfWidth = 12.5;
constexpr double kAuto50Margin = 0.5;
constexpr double kAutoMargin = 0.05;
constexpr double kRangeRefitMargin = 0.02;

bool HasPoints(const ChartSeries* series) {
    return series && series->count() > 0;
}

} // namespace

QPoint TForm1::MarkerPixel(const QPointF& marker) const {
    const QRect plot = Chart1->chartRect();
    return {std::clamp(Chart1->calcXPosValue(marker.x()), plot.left(), plot.right()),
            std::clamp(Chart1->calcYPosValue(marker.y()), plot.top(), plot.bottom())};
}

bool TForm1::ResultMode() const {
    return toolLock.listLocked || range.resultView || range.resultMarkers || session.showsResult();
}

void TForm1::ClearRangeModes() {
    drag.Finish();
    range.ClearModes();
}

void TForm1::ResetRangeState() {
    drag.Finish();
    range.Reset();
}

void TForm1::EnsureMarkers() {
    const ChartSeries* series = activeSeries;
    if (!range.markersValid) {
        range.PlaceMarkers(DefaultMarkers(), !HasPoints(series));
        return;
    }
    // The default markers of an empty chart lie far from any shot; left there, the range would count nothing.
    if (range.MarkersFollowShots() && HasPoints(series) && !ResultMode())
        range.PlaceMarkers(FitMarkers(series->minX(), series->maxX(), series->minY(), series->maxY()), true);
}

RangeRecord TForm1::DefaultMarkers() const {
    const ChartSeries* series = activeSeries;
    if (!HasPoints(series))
        return ::DefaultMarkers(0, 0, 0, false);
    return ::DefaultMarkers(series->count(), series->minY(), series->maxY(), chartType == 2);
}

void TForm1::FitMarkersToData() {
    const ChartSeries* series = activeSeries;
    if (!range.on || !HasPoints(series))
        return;
    const RangeRecord fitted = FitMarkers(series->minX(), series->maxX(), series->minY(), series->maxY());
    range.markerA = fitted.a;
    range.markerB = fitted.b;
    range.markersValid = true;
    range.resultMarkers = true;
}

bool TForm1::InRange(int index, double x, double y, const std::vector<double>& source) const {
    if (!range.on || !range.markersValid)
        return true;
    if (!range.resultMarkers && session.showsResult() && !source.empty())
        return ResultPointInRange(static_cast<int>(session.shownKind()), index, x, y, range.markerA, range.markerB, source);
    return InsideRange(range.markerA, range.markerB, x, y);
}

QString TForm1::RangeModeText() const {
    return ::RangeModeText(range.markerA, range.markerB);
}

QString TForm1::MarkerText() const {
    return ::MarkerText(range.markerA, range.markerB);
}

void TForm1::UpdateRangeRecord() {
    if (!range.resultMarkers)
        range.record = {true, range.markerA, range.markerB};
    else if (range.savedMarkers.valid)
        range.record = range.savedMarkers;
}

void TForm1::ShowRangeStatus(const QString& text) {
    EnsureMarkers();
    if (text == QLatin1String("MOVE")) {
        Label20->setText(QStringLiteral("MOVE ") + MarkerText());
        return;
    }
    Label20->setText(text + QStringLiteral("  ") + RangeModeText() + QStringLiteral("  ") + MarkerText());
}

bool TForm1::RangeReset() {
    range.resetPending = false;
    const bool hasPoints = HasPoints(activeSeries);
    range.PlaceMarkers(DefaultMarkers(), !hasPoints);
    UpdateRangeRecord();

    if (hasPoints) {
        range.velocityRefitPending = false;
        ApplyRangeView(true, true, ViewWidth());
    } else {
        range.velocityRefitPending = true;
        ResetChartAxes();
    }
    CenterViewOnRange();
    UpdateRangeReadout();
    ShowRangeStatus(QStringLiteral("RANGE RESET"));
    InvalidateChart();
    return hasPoints;
}

void TForm1::CenterViewOnRange() {
    if (!range.centerOnRange || !Chart1)
        return;
    if (AxesFrozenByDrag()) {
        RestoreFrozenAxes();
        return;
    }
    if (!range.markersValid)
        return;
    const double span = Chart1->axisMaximum(ChartAxisId::Bottom) - Chart1->axisMinimum(ChartAxisId::Bottom);
    const double half = span > 0 ? span * 0.5 : kEmptyHalfWidth;
    const double centre = (range.markerA.x() + range.markerB.x()) * 0.5;
    Chart1->setAxisMinMax(ChartAxisId::Bottom, centre - half, centre + half);
    chartView.navigated = true;
    chartView.anchor = 0;
    chartView.RemeasureBars();
    UpdateBarWidth(false);
}

void TForm1::ApplyRangeView(bool applyWidth, bool keep, double width) {
    if (AxesFrozenByDrag()) {
        RestoreFrozenAxes();
        InvalidateChart();
        return;
    }
    if (!range.on)
        return;
    EnsureMarkers();
    if (!HasPoints(activeSeries)) {
        EmptyRangeView();
        UpdateRangeReadout();
        return;
    }
    if (range.velocityRefitPending)
        RefitVelocityForRange();
    if (applyWidth)
        KeepViewWidth(keep, width);
    CenterViewOnRange();
    UpdateRangeReadout();
    InvalidateChart();
}

void TForm1::KeepViewWidth(bool keep, double width) {
    if (AxesFrozenByDrag()) {
        RestoreFrozenAxes();
        return;
    }
    const ChartSeries* series = activeSeries;
    if (!HasPoints(series)) {
        ResetChartAxes();
    } else if (width > 0 && keep) {
        const std::optional<ShotView> view =
            KeptViewRange(series->minX(), series->maxX(), Chart1->axisMinimum(ChartAxisId::Bottom), width);
        if (view)
            Chart1->setAxisMinMax(ChartAxisId::Bottom, view->start, view->end);
    }
    chartView.RemeasureBars();
    UpdateBarWidth(false);
}

void TForm1::RefitVelocityForRange() {
    if (AxesFrozenByDrag() || !range.velocityRefitPending || !HasPoints(activeSeries))
        return;
    range.velocityRefitPending = false;
    const double margin = CheckBoxAuto50->isChecked() ? kAuto50Margin
                          : CheckBoxAuto->isChecked() ? kAutoMargin
                                                      : kRangeRefitMargin;
    FitVelocityAxis(margin);
    chartView.RemeasureBars();
    UpdateBarWidth(false);
}

void TForm1::EmptyRangeView() {
    if (AxesFrozenByDrag()) {
        RestoreFrozenAxes();
        return;
    }
    if (HasPoints(activeSeries))
        return;
    if (range.on) {
        EnsureMarkers();
        range.velocityRefitPending = true;
    }
    ResetChartAxes();
    InvalidateChart();
}

void TForm1::RestoreSavedView() {
    if (Chart1) {
        if (range.savedView.shotMax > range.savedView.shotMin)
            Chart1->setAxisMinMax(ChartAxisId::Bottom, range.savedView.shotMin, range.savedView.shotMax);
        if (range.savedView.velocityMax > range.savedView.velocityMin)
            Chart1->setAxisMinMax(ChartAxisId::Left, range.savedView.velocityMin,
                                  range.savedView.velocityMax);
    }
    chartView.Restore(range.savedView.navigation);
    UpdateBarWidth(false);
    InvalidateChart();
}

void TForm1::EnterResultView() {
    const RangeRecord current{true, range.markerA, range.markerB};
    bool saveView = false;
    if (range.on) {
        range.savedOn = range.markersValid;
        range.savedCentering = range.markersValid && range.centerOnRange;
        range.savedMarkers = range.markersValid ? current : RangeRecord{};
        saveView = range.markersValid;
    } else {
        range.savedOn = false;
        range.savedCentering = false;
        range.savedMarkers = range.markersValid ? current : RangeRecord{};
    }
    if (range.savedMarkers.valid)
        range.record = range.savedMarkers;

    range.resultMarkers = false;
    range.resultView = true;
    range.savedView = {};
    if (saveView && Chart1) {
        const double shotMin = Chart1->axisMinimum(ChartAxisId::Bottom);
        const double shotMax = Chart1->axisMaximum(ChartAxisId::Bottom);
        if (shotMin < shotMax) {
            range.savedView = {true,
                               shotMin,
                               shotMax,
                               Chart1->axisMinimum(ChartAxisId::Left),
                               Chart1->axisMaximum(ChartAxisId::Left),
                               chartView};
        }
    }
    range.on = false;
    range.centerOnRange = false;
    drag.Stop();
    InvalidateChart();
}

void TForm1::CycleRange() {
    if (ResultMode()) {
        if (!range.on && !range.centerOnRange) {
            range.on = true;
            if (!range.resultMarkers || !range.markersValid)
                FitMarkersToData();
            range.centerOnRange = true;
            CenterViewOnRange();
            UpdateRangeReadout();
            ShowRangeStatus(QStringLiteral("RESULT AB CENTER"));
        } else {
            range.on = false;
            range.centerOnRange = false;
            drag.Stop();
            ShowStatsReadout();
            ShowRangeStatus(QStringLiteral("RESULT AB OFF"));
        }
        InvalidateChart();
        return;
    }

    const bool hasPoints = HasPoints(activeSeries);
    if (!range.on && !range.centerOnRange) {
        range.on = true;
        range.centerOnRange = true;
        if (!range.resetPending && range.markersValid && range.record.valid) {
            if (hasPoints) {
                range.velocityRefitPending = false;
                ApplyRangeView(true, true, ViewWidth());
                CenterViewOnRange();
            } else {
                range.velocityRefitPending = true;
                ResetChartAxes();
            }
            UpdateRangeReadout();
        } else {
            range.markersValid = false;
            range.record = {};
            RangeReset();
        }
        ShowRangeStatus(QStringLiteral("AB CENTER ON"));
        InvalidateChart();
        return;
    }

    if (hasPoints && session.stats().count >= 1 && CountNumericLines() != 0) {
        if (range.markersValid)
            UpdateRangeRecord();
        range.on = false;
        range.centerOnRange = false;
        range.resultMarkers = false;
        drag.Stop();
        range.resultView = false;
        ShowStatsReadout();
        ShowRangeStatus(QStringLiteral("AB OFF"));
        InvalidateChart();
        return;
    }

    ResetRangeState();
    InvalidateChart();
    chartView.Reset();
    ShowStatsReadout();
    ResetChartAxesToDefault();
    chartView.RemeasureBars();
    UpdateBarWidth(false);
    ShowRangeStatus(QStringLiteral("AB RESET"));
    InvalidateChart();
    RepaintChart();
}

bool TForm1::CutToRange(bool nand, bool cut) {
    if (ResultMode()) {
        Label20->setText(QStringLiteral("Use R first"));
        return false;
    }
    if (!range.on || !Memo1)
        return false;
    EnsureMarkers();
    // The markers stand on the chart's shot numbers, which go on from the oldest kept shot after the cap,
    // while the cut counts the list's shots from 1.
    const QPointF toList(session.shownCount() > 0 ? 1 - session.shownX(0) : 0, 0);
    const RangeCutResult result =
        CutLines(Memo1->shotLines(), range.markerA + toList, range.markerB + toList, nand, cut);
    if (!result.anyNumber || !ConfirmRebuild())
        return false;

    ReleaseShotList();
    drag.Stop();
    // The range goes off before the refill, so the new series gets its own shot view rather than the one
    // the range had centred.
    ResetRangeState();
    ReplaceSeriesFromTexts(result.lines, session.timesOf(result.shots));
    InvalidateChart();
    chartView.Reset();
    ShowStatsReadout();
    ShowRangeStatus(CutStatusText(nand, cut));
    chartView.RemeasureBars();
    UpdateBarWidth(false);
    InvalidateChart();
    return true;
}

bool TForm1::ConfirmRebuild() {
    RangeCutQuestion question;
    question.caption = QStringLiteral("A/B");
    question.text = QStringLiteral("Rebuild the chart ?");
    question.width = 395;
    question.height = 165;
    return prompts().confirmRangeCut(this, question);
}
