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

} // namespace

QPoint TForm1::MarkerPixel(const QPointF& marker) const {
    const QRect plot = Chart1->chartRect();
    return {std::clamp(Chart1->calcXPosValue(marker.x()), plot.left(), plot.right()),
            std::clamp(Chart1->calcYPosValue(marker.y()), plot.top(), plot.bottom())};
}

bool TForm1::ResultMode() const {
    const RangeState& state = range.state();
    return tools.listLocked() || state.resultView || state.resultMarkers || session.showsResult();
}

void TForm1::EnsureMarkers() {
    range.EnsureMarkers(session.shownExtent(), chart.bars(), ResultMode());
}

void TForm1::FitMarkersToData() {
    range.FitMarkersToData(session.shownExtent());
}

bool TForm1::InRange(int index, double x, double y, const std::vector<double>& source) const {
    return range.InRange(index, x, y, source, session.shownKind());
}

QString TForm1::RangeModeText() const {
    return range.RangeModeText();
}

QString TForm1::MarkerText() const {
    return range.MarkerText();
}

// After a marker change.
void TForm1::UpdateRangeRecord() {
    range.UpdateRangeRecord();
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
    const bool hasPoints = range.ResetMarkers(session.shownExtent(), chart.bars());
    if (hasPoints)
        ApplyRangeView(true, true, ViewWidth());
    else
        ResetChartAxes();
    CenterViewOnRange();
    UpdateRangeReadout();
    ShowRangeStatus(QStringLiteral("RANGE RESET"));
    chart.Invalidate();
    return hasPoints;
}

void TForm1::CenterViewOnRange() {
    if (!range.state().centerOnRange || !Chart1)
        return;
    if (range.axesFrozenByDrag()) {
        RestoreFrozenAxes();
        return;
    }
    if (!range.state().markersValid)
        return;
    const double span = Chart1->axisMaximum(kShotAxis) - Chart1->axisMinimum(kShotAxis);
    const double half = span > 0 ? span * 0.5 : kEmptyHalfWidth;
    const double centre = (range.markerA().x() + range.markerB().x()) * 0.5;
    Chart1->setAxisMinMax(kShotAxis, centre - half, centre + half);
    chart.view().navigated = true;
    chart.view().anchor = 0;
    chart.view().RemeasureBars();
    UpdateBarWidth(false);
}

void TForm1::ApplyRangeView(bool applyWidth, bool keep, double width) {
    if (range.axesFrozenByDrag()) {
        RestoreFrozenAxes();
        chart.Invalidate();
        return;
    }
    if (!range.on())
        return;
    EnsureMarkers();
    if (!chart.hasPoints()) {
        EmptyRangeView();
        UpdateRangeReadout();
        return;
    }
    if (range.state().velocityRefitPending)
        RefitVelocityForRange();
    if (applyWidth)
        KeepViewWidth(keep, width);
    CenterViewOnRange();
    UpdateRangeReadout();
    chart.Invalidate();
}

void TForm1::KeepViewWidth(bool keep, double width) {
    if (range.axesFrozenByDrag()) {
        RestoreFrozenAxes();
        return;
    }
    const ChartSeries* series = chart.series();
    if (!chart.hasPoints()) {
        ResetChartAxes();
    } else if (width > 0 && keep) {
        const std::optional<ShotView> view =
            KeptViewRange(series->minX(), series->maxX(), Chart1->axisMinimum(kShotAxis), width);
        if (view)
            Chart1->setAxisMinMax(kShotAxis, view->start, view->end);
    }
    chart.view().RemeasureBars();
    UpdateBarWidth(false);
}

void TForm1::RefitVelocityForRange() {
    if (range.axesFrozenByDrag() || !range.state().velocityRefitPending || !chart.hasPoints())
        return;
    range.TakeVelocityRefit();
    const double margin = CheckBoxAuto50->isChecked() ? kAuto50Margin
                          : CheckBoxAuto->isChecked() ? kAutoMargin
                                                      : kRangeRefitMargin;
    FitVelocityAxis(margin);
    chart.view().RemeasureBars();
    UpdateBarWidth(false);
}

void TForm1::EmptyRangeView() {
    if (range.axesFrozenByDrag()) {
        RestoreFrozenAxes();
        return;
    }
    if (chart.hasPoints())
        return;
    if (range.on()) {
        EnsureMarkers();
        range.RequestVelocityRefit();
    }
    ResetChartAxes();
    chart.Invalidate();
}

void TForm1::RestoreSavedView(const SavedView& saved) {
    if (Chart1) {
        if (saved.shotMax > saved.shotMin)
            Chart1->setAxisMinMax(kShotAxis, saved.shotMin, saved.shotMax);
        if (saved.velocityMax > saved.velocityMin)
            Chart1->setAxisMinMax(kVelocityAxis, saved.velocityMin, saved.velocityMax);
    }
    chart.view().Restore(saved.navigation);
    UpdateBarWidth(false);
    chart.Invalidate();
}

void TForm1::EnterResultView() {
    std::optional<SavedView> view;
    if (Chart1) {
        const double shotMin = Chart1->axisMinimum(kShotAxis);
        const double shotMax = Chart1->axisMaximum(kShotAxis);
        if (shotMin < shotMax)
            view = SavedView{true,
                             shotMin,
                             shotMax,
                             Chart1->axisMinimum(kVelocityAxis),
                             Chart1->axisMaximum(kVelocityAxis),
                             chart.view()};
    }
    range.EnterResultView(view);
    chart.Invalidate();
}

void TForm1::CycleRange() {
    if (ResultMode()) {
        if (!range.on() && !range.state().centerOnRange) {
            range.ShowOverResult(session.shownExtent());
            CenterViewOnRange();
            UpdateRangeReadout();
            ShowRangeStatus(QStringLiteral("RESULT AB CENTER"));
        } else {
            range.HideOverResult();
            ShowStatsReadout();
            ShowRangeStatus(QStringLiteral("RESULT AB OFF"));
        }
        chart.Invalidate();
        return;
    }

    const bool hasPoints = chart.hasPoints();
    if (!range.on() && !range.state().centerOnRange) {
        if (range.SwitchOn(hasPoints)) {
            if (hasPoints) {
                ApplyRangeView(true, true, ViewWidth());
                CenterViewOnRange();
            } else {
                ResetChartAxes();
            }
            UpdateRangeReadout();
        } else {
            RangeReset();
        }
        ShowRangeStatus(QStringLiteral("AB CENTER ON"));
        chart.Invalidate();
        return;
    }

    if (hasPoints && session.stats().count >= 1 && CountNumericLines() != 0) {
        range.SwitchOff();
        ShowStatsReadout();
        ShowRangeStatus(QStringLiteral("AB OFF"));
        chart.Invalidate();
        return;
    }

    range.Reset();
    chart.Invalidate();
    chart.view().Reset();
    ShowStatsReadout();
    chart.ResetAxesToDefault();
    chart.view().RemeasureBars();
    UpdateBarWidth(false);
    ShowRangeStatus(QStringLiteral("AB RESET"));
    chart.Invalidate();
    chart.Repaint();
}

bool TForm1::CutToRange(bool nand, bool cut) {
    if (ResultMode()) {
        Label20->setText(QStringLiteral("Use R first"));
        return false;
    }
    if (!range.on() || !Memo1)
        return false;
    EnsureMarkers();
    // The markers stand on the chart's shot numbers, which go on from the oldest kept shot after the cap,
    // while the cut counts the list's shots from 1.
    const QPointF toList(session.shownCount() > 0 ? 1 - session.shownX(0) : 0, 0);
    const RangeCutResult result =
        CutLines(Memo1->shotLines(), range.markerA() + toList, range.markerB() + toList, nand, cut);
    if (!result.anyNumber || !ConfirmRebuild(CutQuestionText(result, cut)))
        return false;

    ReleaseShotList();
    // The range goes off before the refill, so the new series gets its own shot view rather than the one
    // the range had centred.
    range.Reset();
    ReplaceSeriesFromTexts(result.lines, session.timesOf(result.shots));
    chart.Invalidate();
    chart.view().Reset();
    ShowStatsReadout();
    ShowRangeStatus(CutStatusText(nand, cut));
    chart.view().RemeasureBars();
    UpdateBarWidth(false);
    chart.Invalidate();
    return true;
}

bool TForm1::ConfirmRebuild(const QString& text) {
    RangeCutQuestion question;
    question.caption = QStringLiteral("A/B");
    question.text = text;
    question.width = 395;
    question.height = 165;
    return prompts().confirmRangeCut(this, question);
}
