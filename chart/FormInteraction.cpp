// Mouse and keyboard commands on the chart: picking a shot, the hover read-out, marker drags, the zoom band
// and the window's shortcut keys.
#include "app/MemoBox.h"
#include "app/TForm1.h"
#include "chart/ChartWidget.h"
#include "core/number_format.h"
#include "core/rtl_format.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kBandReach = 12; // pixels around the plot where a band may start
constexpr int kBandMinimumMove = 4;
constexpr int kBandMinimumSize = 7; // a band must be wider and higher than this to zoom

bool ValidPlot(const QRect& plot) {
    return plot.left() < plot.right() && plot.top() < plot.bottom();
}

// An axis range for freezing: 0..25 when it is not increasing.
std::pair<double, double> FreezableRange(const ChartWidget& chart, ChartAxisId id) {
    const double lo = chart.axisMinimum(id);
    const double hi = chart.axisMaximum(id);
    return lo < hi ? std::pair{lo, hi} : std::pair{0.0, 25.0};
}

qint64 SquaredDistance(const QPoint& a, int x, int y) {
    const qint64 dx = a.x() - x;
    const qint64 dy = a.y() - y;
    return dx * dx + dy * dy;
}

} // namespace

// ---- Left button and hover ----

void TForm1::SelectShotLine(int x, int y) {
    const ChartSeries* series = activeSeries;
    if (!series)
        return;
    const int i = series->clicked(x, y);
    if (i < 0)
        return;
    const double shot = series->x(i);
    if (!(shot >= 1) || shot >= double(Memo1->lineCount()) + 1)
        return;
    const int line = int(shot) - 1;
    Memo1->selectLine(line);
    const QTextBlock block = Memo1->document()->findBlockByNumber(line);
    Memo1->verticalScrollBar()->setValue(block.firstLineNumber());
    Memo1->setFocus();
}

void TForm1::ShowHoverReadout(int x, int y) {
    const ChartSeries* series = activeSeries;
    if (!series)
        return;
    const int i = series->clicked(x, y);
    if (i < 0) {
        Label20->clear();
        return;
    }
    const double v = series->y(i);
    const UnitState units = Units();
    QString text = QStringLiteral("Shot = ") + FormatFloat(QStringLiteral("0"), series->x(i)) +
                   QStringLiteral("     Velocity = ") + FormatWithMask(maskVi, v, false) + QLatin1Char(' ') +
                   Label16->text().trimmed();
    if (pfMode) {
        text += QStringLiteral("     PF=") + FormatPowerFactor(PowerFactor(v, units, Edit1->text()), pfPlain);
    } else {
        text += QStringLiteral("     Energy = ") +
                FormatFitted(maskE, EnergyUnitStep(ScreenEnergyJoules(v * v))) + QLatin1Char(' ') +
                EnergyCaption(units, false);
    }
    Label20->setText(text);
}

// ---- Markers ----

int TForm1::HitMarker(int x, int y) const {
    if (!rangeOn || !markersValid || !Chart1)
        return 0;
    return PickMarker(SquaredDistance(MarkerPixel(markerA), x, y),
                      SquaredDistance(MarkerPixel(markerB), x, y));
}

bool TForm1::InsideRangeBox(int x, int y) const {
    if (!rangeOn || !markersValid || !Chart1)
        return false;
    const QRect plot = Chart1->chartRect();
    if (!ValidPlot(plot) || !plot.contains(x, y))
        return false;
    if (!(Chart1->axisMinimum(ChartAxisId::Bottom) < Chart1->axisMaximum(ChartAxisId::Bottom)) ||
        !(Chart1->axisMinimum(ChartAxisId::Left) < Chart1->axisMaximum(ChartAxisId::Left)))
        return false;
    return InsideRange(markerA, markerB, Chart1->calcXPosPoint(x), Chart1->calcYPosPoint(y));
}

void TForm1::BeginMarkerDrag(int x, int y) {
    if (dragTarget == 0 || !Chart1)
        return;
    const QRect plot = Chart1->chartRect();
    if (!ValidPlot(plot))
        return;
    dragStart = QPoint(x, y);
    frozenPlotRect = plot;
    std::tie(frozenShotMin, frozenShotMax) = FreezableRange(*Chart1, ChartAxisId::Bottom);
    std::tie(frozenVelocityMin, frozenVelocityMax) = FreezableRange(*Chart1, ChartAxisId::Left);
    startMarkerA = markerA;
    startMarkerB = markerB;
    if (dragTarget == 3)
        dragGrab = QPoint(x, y);
    else
        dragGrab = MarkerPixel(dragTarget == 1 ? markerA : markerB);

    axesFrozen = true;
    Chart1->setAxisMinMax(ChartAxisId::Bottom, frozenShotMin, frozenShotMax);
    Chart1->setAxisMinMax(ChartAxisId::Left, frozenVelocityMin, frozenVelocityMax);
    barPixelWidth = -1;
    UpdateBarWidth(false);
}

void TForm1::UpdateMarkerDrag(int x, int y) {
    if (dragTarget == 0 || !Chart1)
        return;
    if (!ValidPlot(axesFrozen ? frozenPlotRect : Chart1->chartRect()))
        return;
    if (axesFrozen) {
        x += dragGrab.x() - dragStart.x();
        y += dragGrab.y() - dragStart.y();
    }
    const QPointF pointer(Chart1->calcXPosPoint(x), Chart1->calcYPosPoint(y));
    if (dragTarget == 3) {
        const QPointF grab(Chart1->calcXPosPoint(dragGrab.x()), Chart1->calcYPosPoint(dragGrab.y()));
        const QPointF shift = pointer - grab;
        markerA = startMarkerA + shift;
        markerB = startMarkerB + shift;
    } else if (dragTarget == 1) {
        markerA = pointer;
    } else {
        markerB = pointer;
    }
    if (markersValid)
        UpdateRangeRecord();
    InvalidateChart();
    ShowRangeStatus(dragTarget == 3 ? QStringLiteral("MASK") : QStringLiteral("MOVE"));
}

// ---- Zoom band ----

bool TForm1::ApplyBandZoom() {
    if (!Chart1)
        return false;
    const QRect plot = Chart1->chartRect();
    if (!ValidPlot(plot))
        return false;
    const QRect band = NormalizeBand(plot, bandStart, bandEnd);
    if (BandWidth(band) <= kBandMinimumSize || BandHeight(band) <= kBandMinimumSize)
        return false;

    const double velocityMin = Chart1->axisMinimum(ChartAxisId::Left);
    const double velocityMax = Chart1->axisMaximum(ChartAxisId::Left);
    double xEnd = Chart1->axisMaximum(ChartAxisId::Bottom);
    double yLo = velocityMin;
    double yHi = velocityMax;
    if (const ChartSeries* series = activeSeries; series && series->count() > 0) {
        xEnd = std::max(series->maxX(), 0.0);
        yLo = series->minY();
        yHi = series->maxY();
    }
    if (yHi < yLo) {
        yLo = velocityMin;
        yHi = velocityMax;
    }

    const double x1 = band.left() == plot.left() ? 0 : Chart1->calcXPosPoint(band.left());
    const double x2 = band.right() == plot.right() ? xEnd : Chart1->calcXPosPoint(band.right());
    const double yTop = band.top() == plot.top() ? yHi : Chart1->calcYPosPoint(band.top());
    const double yBottom = band.bottom() == plot.bottom() ? yLo : Chart1->calcYPosPoint(band.bottom());
    double u = std::min(x1, x2);
    double g = std::max(x1, x2);
    const double ylo = std::min(yTop, yBottom);
    const double yhi = std::max(yTop, yBottom);
    if (!(u < g) || !(ylo < yhi))
        return false;
    u = std::max(u, 0.0);
    if (g <= u)
        g = u + 1;

    const ShotView view = BandZoomView(u, g, xEnd);
    Chart1->setAxisMinMax(ChartAxisId::Bottom, view.start, view.end);
    Chart1->setAxisMinMax(ChartAxisId::Left, ylo, yhi);
    viewNavigated = true;
    viewAnchor = 0;
    zoomDepth += 1;
    barPixelWidth = -1;
    UpdateBarWidth(true);

    if (!rangeOn) {
        markerA = QPointF(u, ylo);
        markerB = QPointF(g, yhi);
        markersValid = true;
        rangeRecord = {true, markerA, markerB};
        ClearRangeModes();
        rangeResetPending = false;
        InvalidateChart();
    }
    Label20->setText(BandZoomStatusText(u, g, view, ylo, yhi));
    return true;
}

// ---- Mouse events ----

void TForm1::Chart1MouseDown(const ChartMouseEvent& event) {
    if (event.button == Qt::LeftButton) {
        SelectShotLine(event.x, event.y);
        return;
    }
    if (event.button != Qt::RightButton || !Chart1)
        return;
    if (rangeOn) {
        EnsureMarkers();
        const int hit = HitMarker(event.x, event.y);
        dragTarget = hit != 0 ? hit : InsideRangeBox(event.x, event.y) ? 3 : 0;
        if (dragTarget != 0) {
            dragActive = true;
            BeginMarkerDrag(event.x, event.y);
            Chart1->setCursor(Qt::SizeAllCursor);
            return;
        }
    }
    const QRect reach = Chart1->chartRect().adjusted(-kBandReach, -kBandReach, kBandReach, kBandReach);
    if (!reach.contains(event.x, event.y))
        return;
    bandActive = true;
    bandMoved = false;
    bandStart = bandEnd = QPoint(event.x, event.y);
    Chart1->setCursor(Qt::CrossCursor);
}

void TForm1::Chart1MouseMove(const ChartMouseEvent& event) {
    if (!Chart1)
        return;
    const bool rightHeld = event.buttons & Qt::RightButton;
    if (rightHeld && bandActive) {
        bandEnd = QPoint(event.x, event.y);
        if (std::abs(event.x - bandStart.x()) >= kBandMinimumMove ||
            std::abs(event.y - bandStart.y()) >= kBandMinimumMove)
            bandMoved = true;
        Chart1->setCursor(Qt::CrossCursor);
        InvalidateChart();
        return;
    }
    if (rangeOn) {
        EnsureMarkers();
        if (dragActive && rightHeld) {
            UpdateMarkerDrag(event.x, event.y);
            return;
        }
        if (!dragActive) {
            if (HitMarker(event.x, event.y) != 0 || InsideRangeBox(event.x, event.y))
                Chart1->setCursor(Qt::SizeAllCursor);
            else
                Chart1->unsetCursor();
        }
    }
    ShowHoverReadout(event.x, event.y);
}

void TForm1::Chart1MouseUp(const ChartMouseEvent& event) {
    if (event.button != Qt::RightButton || !Chart1)
        return;
    if (dragActive) {
        dragActive = false;
        dragTarget = 0;
        axesFrozen = false;
        Chart1->unsetCursor();
        if (markersValid)
            UpdateRangeRecord();
        CenterViewOnRange();
        UpdateRangeReadout();
        return;
    }
    if (!bandActive)
        return;
    bandEnd = QPoint(event.x, event.y);
    const bool moved = bandMoved;
    bandActive = false;
    bandMoved = false;
    Chart1->unsetCursor();
    if (moved)
        ApplyBandZoom();
    InvalidateChart();
    RepaintChart();
}

// ---- Keys ----

void TForm1::FormKeyDown(QKeyEvent* event) {
    switch (KeyCommand(event->key(), event->modifiers())) {
    case ChartKeyCommand::None:
        event->ignore();
        return;
    case ChartKeyCommand::CutAnd:
        CutToRange(false, true);
        break;
    case ChartKeyCommand::CutAndZeros:
        CutToRange(false, false);
        break;
    case ChartKeyCommand::CutNand:
        CutToRange(true, true);
        break;
    case ChartKeyCommand::CutNandZeros:
        CutToRange(true, false);
        break;
    case ChartKeyCommand::CycleRange:
        CycleRange();
        break;
    case ChartKeyCommand::Filter:
        RequestTool(5);
        break;
    case ChartKeyCommand::Refresh:
        RequestTool(1);
        break;
    case ChartKeyCommand::PowerFactorPlain:
        TogglePowerFactorPlain();
        break;
    case ChartKeyCommand::PowerFactorIpsc:
        TogglePowerFactorIpsc();
        break;
    case ChartKeyCommand::FileFormat:
        ToggleFileFormat();
        break;
    }
    event->accept();
}
