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
    return listLocked || resultView || resultMarkers || resultKind != 0;
}

void TForm1::ClearRangeModes() {
    dragTarget = 0;
    axesFrozen = false;
    velocityRefitPending = false;
    centerOnRange = false;
    resultMarkers = false;
    resultView = false;
    savedRangeOn = false;
    savedCentering = false;
    savedMarkers = {};
}

void TForm1::ResetRangeState() {
    rangeOn = false;
    markersValid = false;
    dragActive = false;
    ClearRangeModes();
    rangeResetPending = true;
    savedView = {};
    rangeRecord = {};
    markerA = QPointF(1, 0);
    markerB = QPointF(25, 25);
}

void TForm1::EnsureMarkers() {
    if (markersValid)
        return;
    rangeRecord = DefaultMarkers();
    markerA = rangeRecord.a;
    markerB = rangeRecord.b;
    markersValid = true;
}

RangeRecord TForm1::DefaultMarkers() const {
    const ChartSeries* series = activeSeries;
    if (!HasPoints(series))
        return ::DefaultMarkers(0, 0, 0, false);
    return ::DefaultMarkers(series->count(), series->minY(), series->maxY(), chartType == 2);
}

void TForm1::FitMarkersToData() {
    const ChartSeries* series = activeSeries;
    if (!rangeOn || !HasPoints(series))
        return;
    const RangeRecord fitted = FitMarkers(series->minX(), series->maxX(), series->minY(), series->maxY());
    markerA = fitted.a;
    markerB = fitted.b;
    markersValid = true;
    resultMarkers = true;
}

bool TForm1::InRange(int index, double x, double y, const std::vector<double>& source) const {
    if (!rangeOn || !markersValid)
        return true;
    if (!resultMarkers && resultKind != 0 && !source.empty())
        return ResultPointInRange(resultKind, index, x, y, markerA, markerB, source);
    return InsideRange(markerA, markerB, x, y);
}

QString TForm1::RangeModeText() const {
    return ::RangeModeText(markerA, markerB);
}

QString TForm1::MarkerText() const {
    return ::MarkerText(markerA, markerB);
}

void TForm1::UpdateRangeRecord() {
    if (!resultMarkers)
        rangeRecord = {true, markerA, markerB};
    else if (savedMarkers.valid)
        rangeRecord = savedMarkers;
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
    rangeResetPending = false;
    rangeRecord = DefaultMarkers();
    markerA = rangeRecord.a;
    markerB = rangeRecord.b;
    markersValid = true;
    UpdateRangeRecord();

    const bool hasPoints = HasPoints(activeSeries);
    if (hasPoints) {
        velocityRefitPending = false;
        ApplyRangeView(true, true, ViewWidth());
    } else {
        velocityRefitPending = true;
        ResetChartAxes();
    }
    CenterViewOnRange();
    UpdateRangeReadout();
    ShowRangeStatus(QStringLiteral("RANGE RESET"));
    InvalidateChart();
    return hasPoints;
}

void TForm1::CenterViewOnRange() {
    if (!centerOnRange || !Chart1)
        return;
    if (AxesFrozenByDrag()) {
        RestoreFrozenAxes();
        return;
    }
    if (!markersValid)
        return;
    const double span = Chart1->axisMaximum(ChartAxisId::Bottom) - Chart1->axisMinimum(ChartAxisId::Bottom);
    const double half = span > 0 ? span * 0.5 : kEmptyHalfWidth;
    const double centre = (markerA.x() + markerB.x()) * 0.5;
    Chart1->setAxisMinMax(ChartAxisId::Bottom, centre - half, centre + half);
    viewNavigated = true;
    viewAnchor = 0;
    barPixelWidth = -1;
    UpdateBarWidth(false);
}

void TForm1::ApplyRangeView(bool applyWidth, bool keep, double width) {
    if (AxesFrozenByDrag()) {
        RestoreFrozenAxes();
        InvalidateChart();
        return;
    }
    if (!rangeOn)
        return;
    EnsureMarkers();
    if (!HasPoints(activeSeries)) {
        EmptyRangeView();
        UpdateRangeReadout();
        return;
    }
    if (velocityRefitPending)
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
    barPixelWidth = -1;
    UpdateBarWidth(false);
}

void TForm1::RefitVelocityForRange() {
    if (AxesFrozenByDrag() || !velocityRefitPending || !HasPoints(activeSeries))
        return;
    velocityRefitPending = false;
    const double margin = CheckBoxAuto50->isChecked() ? kAuto50Margin
                          : CheckBoxAuto->isChecked() ? kAutoMargin
                                                      : kRangeRefitMargin;
    FitVelocityAxis(margin);
    barPixelWidth = -1;
    UpdateBarWidth(false);
}

void TForm1::EmptyRangeView() {
    if (AxesFrozenByDrag()) {
        RestoreFrozenAxes();
        return;
    }
    if (HasPoints(activeSeries))
        return;
    if (rangeOn) {
        EnsureMarkers();
        velocityRefitPending = true;
    }
    ResetChartAxes();
    InvalidateChart();
}

void TForm1::RestoreSavedView() {
    if (Chart1) {
        if (savedView.shotMax > savedView.shotMin)
            Chart1->setAxisMinMax(ChartAxisId::Bottom, savedView.shotMin, savedView.shotMax);
        if (savedView.velocityMax > savedView.velocityMin)
            Chart1->setAxisMinMax(ChartAxisId::Left, savedView.velocityMin, savedView.velocityMax);
    }
    viewNavigated = savedView.viewNavigated;
    viewAnchor = savedView.viewAnchor;
    zoomDepth = savedView.zoomDepth;
    barPixelWidth = -1;
    UpdateBarWidth(false);
    InvalidateChart();
}

void TForm1::EnterResultView() {
    const RangeRecord current{true, markerA, markerB};
    bool saveView = false;
    if (rangeOn) {
        savedRangeOn = markersValid;
        savedCentering = markersValid && centerOnRange;
        savedMarkers = markersValid ? current : RangeRecord{};
        saveView = markersValid;
    } else {
        savedRangeOn = false;
        savedCentering = false;
        savedMarkers = markersValid ? current : RangeRecord{};
    }
    if (savedMarkers.valid)
        rangeRecord = savedMarkers;

    resultMarkers = false;
    resultView = true;
    savedView = {};
    if (saveView && Chart1) {
        const double shotMin = Chart1->axisMinimum(ChartAxisId::Bottom);
        const double shotMax = Chart1->axisMaximum(ChartAxisId::Bottom);
        if (shotMin < shotMax) {
            savedView = {true,
                         shotMin,
                         shotMax,
                         Chart1->axisMinimum(ChartAxisId::Left),
                         Chart1->axisMaximum(ChartAxisId::Left),
                         viewNavigated,
                         viewAnchor,
                         zoomDepth};
        }
    }
    rangeOn = false;
    centerOnRange = false;
    dragActive = false;
    dragTarget = 0;
    InvalidateChart();
}

void TForm1::CycleRange() {
    if (ResultMode()) {
        if (!rangeOn && !centerOnRange) {
            rangeOn = true;
            if (!resultMarkers || !markersValid)
                FitMarkersToData();
            centerOnRange = true;
            CenterViewOnRange();
            UpdateRangeReadout();
            ShowRangeStatus(QStringLiteral("RESULT AB CENTER"));
        } else {
            rangeOn = false;
            centerOnRange = false;
            dragActive = false;
            dragTarget = 0;
            ShowStatsReadout();
            ShowRangeStatus(QStringLiteral("RESULT AB OFF"));
        }
        InvalidateChart();
        return;
    }

    const bool hasPoints = HasPoints(activeSeries);
    if (!rangeOn && !centerOnRange) {
        rangeOn = true;
        centerOnRange = true;
        if (!rangeResetPending && markersValid && rangeRecord.valid) {
            if (hasPoints) {
                velocityRefitPending = false;
                ApplyRangeView(true, true, ViewWidth());
                CenterViewOnRange();
            } else {
                velocityRefitPending = true;
                ResetChartAxes();
            }
            UpdateRangeReadout();
        } else {
            markersValid = false;
            rangeRecord = {};
            RangeReset();
        }
        ShowRangeStatus(QStringLiteral("AB CENTER ON"));
        InvalidateChart();
        return;
    }

    if (hasPoints && shotStats.count >= 1 && CountNumericLines() != 0) {
        if (markersValid)
            UpdateRangeRecord();
        rangeOn = false;
        centerOnRange = false;
        resultMarkers = false;
        dragActive = false;
        resultView = false;
        dragTarget = 0;
        ShowStatsReadout();
        ShowRangeStatus(QStringLiteral("AB OFF"));
        InvalidateChart();
        return;
    }

    ResetRangeState();
    InvalidateChart();
    viewNavigated = false;
    viewAnchor = 0;
    zoomDepth = 0;
    ShowStatsReadout();
    ResetChartAxesToDefault();
    barPixelWidth = -1;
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
    if (!rangeOn || !Memo1)
        return false;
    EnsureMarkers();
    const RangeCutResult result = CutLines(Memo1->lines(), markerA, markerB, nand, cut);
    if (!result.anyNumber || !ConfirmRebuild())
        return false;

    sourceSnapshot.clear();
    listLocked = false;
    SetIntakePaused(false, false);
    negativeLabelsAllowed = false;
    resultKind = 0;
    dragActive = false;
    dragTarget = 0;
    // The range goes off before the refill, so the new series gets its own shot view rather than the one
    // the range had centred.
    ResetRangeState();
    ReplaceSeriesFromTexts(result.lines, true);
    InvalidateChart();
    viewNavigated = false;
    viewAnchor = 0;
    zoomDepth = 0;
    ShowStatsReadout();
    ShowRangeStatus(CutStatusText(nand, cut));
    barPixelWidth = -1;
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
