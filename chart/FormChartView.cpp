// The chart view: series configuration, points, the shot-number view and the velocity-axis scaling.
#include "app/DesignColor.h"
#include "app/TForm1.h"
#include "app/VeloraApplication.h"
#include "app/settings_keys.h"
#include "chart/ChartWidget.h"
#include "chart/shot_view.h"
#include "core/shot_limits.h"

#include <QCheckBox>
#include <QToolButton>

namespace {

constexpr ChartAxisId ShotAxis = ChartAxisId::Bottom;
constexpr ChartAxisId VelocityAxis = ChartAxisId::Left;
constexpr double AutoMargin = 0.05;
constexpr double Auto50Margin = 0.5;
constexpr int DesignPlotSlack = 80; // what the axes take from the control's width when there is no plot yet

bool HasPoints(const ChartSeries* series) {
    return series && series->count() > 0;
}

// "Auto" and "Auto50" refit the velocity axis after a change of the shot view.
void FitForAutoBoxes(TForm1& form) {
    if (form.CheckBoxAuto->isChecked())
        form.FitVelocityAxis(AutoMargin);
    else if (form.CheckBoxAuto50->isChecked())
        form.FitVelocityAxis(Auto50Margin);
}

// An automatic axis counts as the default view in every view step, so its fitted range (which takes a layout
// of the chart to know) is not read.
ShotAxisView CurrentShotAxisView(const TForm1& form) {
    ShotAxisView view;
    if (form.Chart1 && !form.Chart1->axisAutomatic(ShotAxis))
        form.GetShotAxisRange(view.range.minimum, view.range.maximum);
    view.navigated = form.chartView.navigated;
    view.anchor = form.chartView.anchor;
    view.zoomDepth = form.chartView.zoomDepth;
    return view;
}

ShotViewContext CurrentContext(const TForm1& form) {
    ShotViewContext context;
    context.largestX = form.activeSeries ? form.activeSeries->maxX() : 0;
    context.follow = form.CheckBoxScroll->isChecked();
    context.bars = form.chartType == 2;
    context.automatic = form.Chart1 && form.Chart1->axisAutomatic(ShotAxis);
    return context;
}

void ApplyShotAxisView(TForm1& form, const ShotAxisView& view) {
    form.SetShotAxisManualRange(view.range.minimum, view.range.maximum);
    form.chartView.navigated = view.navigated;
    form.chartView.anchor = view.anchor;
    form.chartView.zoomDepth = view.zoomDepth;
}

// The series keys applied to the two series of the chart; the bar series shows the points for chart type 2.
void ConfigureSeries(TForm1& form) {
    if (!form.Chart1)
        return;
    ChartSeries& line = form.Chart1->lineSeries();
    ChartSeries& bars = form.Chart1->barSeries();
    form.activeSeries = &line;
    line.setActive(false);
    line.setLineVisible(true);
    line.setLinePenWidth(form.chartLineWidth);
    line.setPointerVisible(true);
    line.setPointerSize(form.chartMarkerSize, form.chartMarkerSize);
    line.setPointerStyle(form.chartType == 1 ? ChartSeries::PointerStyle::DiagonalCross
                                             : ChartSeries::PointerStyle::Circle);
    bars.setActive(false);
    if (form.chartType == 2) {
        bars.setActive(true);
        form.activeSeries = &bars;
    } else {
        line.setActive(true);
    }
}

// The shot-axis width that decides the bar width.
double VisibleShots(const TForm1& form) {
    const double width = form.Chart1->axisMaximum(ShotAxis) - form.Chart1->axisMinimum(ShotAxis);
    if (form.CheckBoxScroll->isChecked())
        return width;
    if (!form.Chart1->axisAutomatic(ShotAxis) && width > 0)
        return width;
    const ChartSeries* series = form.activeSeries;
    if (series->count() >= 2)
        return series->maxX() - series->minX();
    return 0;
}

// The navigation buttons end alike: bar width, velocity refit for the ticked box, the range's centring.
void FinishNavigation(TForm1& form, bool repaint) {
    form.chartView.RemeasureBars();
    form.UpdateBarWidth(true);
    if (repaint)
        form.RepaintChart();
    FitForAutoBoxes(form);
    form.CenterViewOnRange();
}

} // namespace

void TForm1::SetupChart() {
    Chart1 = new ChartWidget(client);
    Chart1->setGeometry(246, 308, 746, 207);
    // Bars are made to measure by UpdateBarWidth; the percent only matters before the first measure.
    Chart1->barSeries().setBarWidthPercent(100);
    Chart1->barSeries().setCustomBarWidth(0);
    Chart1->setScrollEnabled(true);
    Chart1->setZoomEnabled(true);
    ConfigureSeries(*this);

    Chart1->setOnGetAxisLabel(
        [this](ChartAxisId axis, double value, QString& text) { Chart1GetAxisLabel(axis, value, text); });
    Chart1->setOnMouseDown([this](const ChartMouseEvent& e) { Chart1MouseDown(e); });
    Chart1->setOnMouseMove([this](const ChartMouseEvent& e) { Chart1MouseMove(e); });
    Chart1->setOnMouseUp([this](const ChartMouseEvent& e) { Chart1MouseUp(e); });
    Chart1->setOnBeforeDrawSeries([this](QPainter& painter) { Chart1BeforeDrawSeries(painter); });
    Chart1->setOnAfterDraw([this](QPainter& painter) { Chart1AfterDraw(painter); });

    connect(SpeedButton1, &QToolButton::clicked, this, ReportingErrors([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QToolButton::clicked, this, ReportingErrors([this] { SpeedButton2Click(); }));
    connect(SpeedButton4, &QToolButton::clicked, this, ReportingErrors([this] { SpeedButton4Click(); }));
    connect(SpeedButton9, &QToolButton::clicked, this, ReportingErrors([this] { SppeButton3Click(); }));
    // Like the boxes' click events of the design, these also run when the program ticks a box.
    connect(CheckBoxScroll, &QCheckBox::toggled, this, ReportingErrors([this] { CheckBoxScrollClick(); }));
    connect(CheckBoxAuto, &QCheckBox::toggled, this, ReportingErrors([this] { CheckBoxAutoClick(); }));
    connect(CheckBoxAuto50, &QCheckBox::toggled, this, ReportingErrors([this] { CheckBoxAuto50Click(); }));

    ResetChartAxesToDefault();
    chartView.RemeasureBars();
    UpdateBarWidth(true);
    InvalidateChart();
}

void TForm1::LoadChartSettings() {
    const IniFile ini = Settings();
    const QString section = IniSection::Settings;
    ChartSettings raw;
    raw.type = ini.readInteger(section, IniKey::ChartType, 0);
    raw.lineWidth = ini.readInteger(section, IniKey::ChartLineWidth, 1);
    raw.markerSize = ini.readInteger(section, IniKey::ChartMarkerSize, 5);
    raw.barWidth = ini.readInteger(section, IniKey::ChartBarWidth, 35);
    raw.color = ini.readInteger(section, IniKey::ChartColor, 1);
    const ChartSettings s = CorrectChartSettings(raw);
    chartType = s.type;
    chartLineWidth = s.lineWidth;
    chartMarkerSize = s.markerSize;
    chartBarWidth = s.barWidth;
    chartColor = s.color;
    ConfigureSeries(*this);
}

void TForm1::AddChartPoint(double x, double y, bool hasPrevious, double previousY) {
    if (!activeSeries)
        return;
    const std::optional<unsigned> color =
        ChartPointColor(chartColor, activeSeries->count(), hasPrevious, previousY, y);
    activeSeries->addPoint(x, y, color ? DesignColor(*color) : QColor());
}

void TForm1::ClearChartPoints() {
    if (activeSeries)
        activeSeries->clear();
}

void TForm1::ShowAllShots() {
    if (!Chart1 || !activeSeries)
        return;
    if (activeSeries->count() == 0) {
        ResetChartAxesToDefault();
        return;
    }
    if (!chartView.IsDefault())
        return;
    SetShotAxisManualRange(0, WholeSeriesEnd(activeSeries->maxX(), chartType == 2));
}

void TForm1::UpdateShotAxisRange(bool repaint) {
    if (!Chart1 || !HasPoints(activeSeries)) {
        ResetChartAxesToDefault();
        chartView.Reset();
    } else if (!range.on()) { // while the range is on, it owns the view
        ApplyShotAxisView(*this, FitShotView(CurrentShotAxisView(*this), CurrentContext(*this)));
    }
    chartView.RemeasureBars();
    UpdateBarWidth(repaint);
}

void TForm1::UpdateBarWidth(bool repaint) {
    if (chartType != 2 || !Chart1 || !activeSeries || !Chart1->barSeries().isActive())
        return;
    const QRect plot = Chart1->chartRect();
    const int plotWidth = plot.left() < plot.right() && plot.width() <= Chart1->width()
                              ? plot.width()
                              : Chart1->width() - DesignPlotSlack;
    const std::optional<int> width = BarPixelWidthFor(plotWidth, VisibleShots(*this), chartBarWidth);
    if (!width || *width == chartView.barPixelWidth)
        return;
    Chart1->barSeries().setCustomBarWidth(*width);
    chartView.barPixelWidth = *width;
    if (repaint)
        RepaintChart();
}

void TForm1::FitVelocityAxis(double margin) {
    if (AxesFrozenByDrag()) {
        RestoreFrozenAxes();
        return;
    }
    if (!Chart1 || !HasPoints(activeSeries)) {
        ResetChartAxes();
        return;
    }
    const ViewSpan range = FitVelocityRange(activeSeries->minY(), activeSeries->maxY(), margin);
    Chart1->setAxisMinMax(VelocityAxis, range.minimum, range.maximum);
}

void TForm1::ApplyVelocityAutoMode() {
    if (!Chart1)
        return;
    if (CheckBoxAuto->isChecked())
        FitVelocityAxis(AutoMargin);
    else if (CheckBoxAuto50->isChecked())
        FitVelocityAxis(Auto50Margin);
    else if (!HasPoints(activeSeries))
        ResetChartAxes();
    else
        SetVelocityAxisAutomatic();
}

void TForm1::ResetChartAxes() {
    if (AxesFrozenByDrag()) {
        RestoreFrozenAxes();
        return;
    }
    if (Chart1 && HasPoints(activeSeries))
        return;
    ResetChartAxesToDefault();
    chartView.RemeasureBars();
    UpdateBarWidth(false);
}

void TForm1::RestoreFrozenAxes() {
    const std::optional<FrozenAxes> frozen = range.frozenAxes();
    if (!Chart1 || !frozen)
        return;
    Chart1->setAxisMinMax(ShotAxis, frozen->shotMin, frozen->shotMax);
    Chart1->setAxisMinMax(VelocityAxis, frozen->velocityMin, frozen->velocityMax);
    chartView.RemeasureBars();
    UpdateBarWidth(false);
}

double TForm1::ViewWidth() const {
    double minimum = 0;
    double maximum = 0;
    if (!GetShotAxisRange(minimum, maximum))
        return 0;
    const double width = maximum - minimum;
    return width > 0 ? width : 0;
}

void TForm1::SetVelocityAxisAutomatic() {
    if (Chart1)
        Chart1->setAxisAutomatic(VelocityAxis, true);
}

void TForm1::SetShotAxisAutomatic(bool automatic) {
    if (Chart1)
        Chart1->setAxisAutomatic(ShotAxis, automatic);
}

void TForm1::ResetChartAxesToDefault() {
    if (!Chart1)
        return;
    Chart1->setAxisMinMax(ShotAxis, 1, 25);
    Chart1->setAxisMinMax(VelocityAxis, 1, 25);
}

void TForm1::RepaintChart() {
    if (Chart1 && !deferChartRepaint)
        Chart1->repaint();
}

bool TForm1::GetShotAxisRange(double& minimum, double& maximum) const {
    if (!Chart1)
        return false;
    minimum = Chart1->axisMinimum(ShotAxis);
    maximum = Chart1->axisMaximum(ShotAxis);
    return true;
}

void TForm1::SetShotAxisManualRange(double minimum, double maximum) {
    if (Chart1)
        Chart1->setAxisMinMax(ShotAxis, minimum, maximum);
}

void TForm1::InvalidateChart() {
    if (Chart1)
        Chart1->invalidate();
}

bool TForm1::ChartAutoRepaint() const {
    return Chart1 ? Chart1->autoRepaint() : true;
}

void TForm1::SetChartAutoRepaint(bool on) {
    if (Chart1)
        Chart1->setAutoRepaint(on);
}

void TForm1::SpeedButton1Click() {
    if (!Chart1 || !HasPoints(activeSeries)) {
        ResetChartAxes();
        return;
    }
    ApplyShotAxisView(*this, ViewAtStart(CurrentShotAxisView(*this), CurrentContext(*this)));
    FinishNavigation(*this, false);
}

void TForm1::SpeedButton2Click() {
    if (!Chart1 || !HasPoints(activeSeries)) {
        ResetChartAxes();
        return;
    }
    ApplyShotAxisView(*this, ViewAtEnd(CurrentShotAxisView(*this), CurrentContext(*this)));
    FinishNavigation(*this, false);
}

void TForm1::SpeedButton4Click() {
    if (!Chart1 || !HasPoints(activeSeries)) {
        ResetChartAxes();
        return;
    }
    ShotAxisView view = CurrentShotAxisView(*this);
    if (Chart1->axisAutomatic(ShotAxis) || view.range.maximum <= view.range.minimum) {
        UpdateShotAxisRange(false);
        view = CurrentShotAxisView(*this);
    }
    ApplyShotAxisView(*this, ZoomIn(view, CurrentContext(*this)));
    FinishNavigation(*this, true);
}

void TForm1::SppeButton3Click() {
    if (!Chart1 || !HasPoints(activeSeries)) {
        ResetChartAxes();
        return;
    }
    ShotAxisView view = CurrentShotAxisView(*this);
    const bool follow = CheckBoxScroll->isChecked();
    if (follow && (Chart1->axisAutomatic(ShotAxis) || view.range.maximum <= view.range.minimum)) {
        UpdateShotAxisRange(false);
        view = CurrentShotAxisView(*this);
    }
    const ShotAxisView next = ZoomOut(view, CurrentContext(*this));
    ApplyShotAxisView(*this, next);
    FinishNavigation(*this, next.navigated);
}

void TForm1::CheckBoxScrollClick() {
    const bool follow = CheckBoxScroll->isChecked();
    const bool keep = range.on() && chartType != 2;
    const double width = keep ? ViewWidth() : 0;
    const bool points = Chart1 && HasPoints(activeSeries);
    if (points) {
        const bool userView = chartView.navigated && !Chart1->axisAutomatic(ShotAxis);
        if (follow || !userView)
            chartView.Reset(follow ? 2 : 0);
        if (follow)
            SetShotAxisAutomatic(true);
        UpdateShotAxisRange(false);
        FitForAutoBoxes(*this);
    } else {
        chartView.Reset();
        ResetChartAxes();
    }
    chartView.RemeasureBars();
    UpdateBarWidth(true);
    ApplyRangeView(true, keep, width);
    if (points) {
        InvalidateChart();
        RepaintChart();
    }
}

void TForm1::CheckBoxAutoClick() {
    if (CheckBoxAuto->isChecked()) {
        CheckBoxAuto50->setChecked(false);
        FitVelocityAxis(AutoMargin);
    }
    if (!CheckBoxAuto->isChecked() && !CheckBoxAuto50->isChecked())
        ApplyVelocityAutoMode();
}

void TForm1::CheckBoxAuto50Click() {
    if (CheckBoxAuto50->isChecked()) {
        CheckBoxAuto->setChecked(false);
        FitVelocityAxis(Auto50Margin);
    }
    if (!CheckBoxAuto->isChecked() && !CheckBoxAuto50->isChecked())
        ApplyVelocityAutoMode();
}

void TForm1::Chart1GetAxisLabel(ChartAxisId, double, QString& text) {
    const bool points = HasPoints(activeSeries);
    if (BlankNegativeLabel(text, negativeLabelsAllowed, points, points ? activeSeries->minY() : 0))
        text.clear();
}
