// The analysis tools (REFRESH, SYM, CMP, dV, FILTER): their request and run, the shot list they lock and the
// results they show.
#include "app/MemoBox.h"
#include "app/TForm1.h"
#include "chart/ChartRepaintHold.h"
#include "chart/tool_logic.h"
#include "core/number_format.h"
#include "files/CurrentDirectory.h"
#include "files/shot_file.h"
#include "files/shot_load.h"
#include "files/text_trim.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QToolButton>
#include <optional>
#include <utility>

namespace {

// Tells the window when the pointer enters or leaves one tool button.
class ToolHoverFilter : public QObject {
public:
    ToolHoverFilter(QObject* button, std::function<void(bool entered)> handler)
        : QObject(button), handler(std::move(handler)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Enter)
            handler(true);
        else if (event->type() == QEvent::Leave)
            handler(false);
        return false;
    }

private:
    std::function<void(bool)> handler;
};

// The tool buttons in the order of their ids 1..4.
std::array<QToolButton*, 4> ToolButtons(const TForm1& form) {
    return {form.SpeedButton3, form.SpeedButton5, form.SpeedButton6, form.SpeedButton7};
}

void EnableToolButtons(const TForm1& form, bool enabled) {
    for (QToolButton* button : ToolButtons(form))
        button->setEnabled(enabled);
}

QStringList TrimmedNonEmpty(const QStringList& lines) {
    QStringList result;
    result.reserve(lines.size());
    for (const QString& line : lines) {
        QString text = TrimText(line);
        if (!text.isEmpty())
            result.append(std::move(text));
    }
    return result;
}

// SYM, CMP and dV: each saves and locks the shot list first and puts it back when it shows nothing.
void RunResultTool(TForm1& form, int toolId) {
    if (form.Memo1->lineCount() < 1)
        return;
    if (form.toolLock.listLocked) {
        form.Label20->setText(ToolLockedText(toolId));
        return;
    }
    if (toolId == ToolSym) {
        form.LockForTool();
        if (form.SymTool())
            form.ApplyRangeView(false, false, 0);
        else
            form.RestoreSourceList();
        return;
    }
    // The view width of the shots is kept for the result, taken before anything changes.
    const bool keep = form.range.on() && form.chartType != 2;
    const double width = keep ? form.ViewWidth() : 0;
    form.LockForTool();
    const bool shown = toolId == ToolCmp ? form.CmpTool() : form.DvTool(true);
    if (shown)
        form.ApplyRangeView(keep, keep, width);
    else
        form.RestoreSourceList();
}

void RebuildChartBars(TForm1& form) {
    form.chartView.RemeasureBars();
    form.UpdateBarWidth(true);
    form.RepaintChart();
}

// Replaces the shot list's lines as the program's own change, drawn once.
void ReplaceMemoLines(TForm1& form, const QStringList& lines) {
    const QScopedValueRollback replacing(form.memoUpdating, true);
    form.Memo1->beginUpdate();
    const auto endUpdate = qScopeGuard([&form] { form.Memo1->endUpdate(); });
    form.Memo1->setLines(lines);
}

} // namespace

void TForm1::ConnectToolButtonHovers() {
    int id = 1;
    for (QToolButton* button : ToolButtons(*this)) {
        button->installEventFilter(new ToolHoverFilter(button, [this, id](bool entered) {
            if (entered) {
                hoveredTool = id;
                ShowProcessingStatus();
                return;
            }
            if (hoveredTool == id)
                hoveredTool = 0;
            ClearProcessingStatus();
        }));
        ++id;
    }
}

void TForm1::ShowProcessingStatus() {
    if (toolLock.runningTool != 0 && toolLock.runningTool == hoveredTool)
        Label20->setText(ToolProcessingText(toolLock.runningTool));
    else
        ClearProcessingStatus();
}

void TForm1::ClearProcessingStatus() {
    if (IsToolProcessingText(Label20->text()))
        Label20->clear();
}

void TForm1::RequestTool(int toolId) {
    if (!toolLock.TryBegin(toolId))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    EnableToolButtons(*this, false);
    repaint();
    ShowProcessingStatus();
    repaint();
    // The tool runs from the event loop, after the disabled buttons and the status have been painted.
    QCoreApplication::postEvent(this, new RunToolEvent(toolId));
}

void TForm1::RunToolMessage(int toolId) {
    const auto finish = qScopeGuard([this, toolId] {
        toolLock.Finish();
        ClearProcessingStatus();
        QApplication::restoreOverrideCursor();
        EnableToolButtons(*this, true);
        repaint();
        if (toolId == ToolRefresh)
            ClearProcessingStatus();
    });
    // A request that arrives after closing began only gives the cursor and the buttons back.
    if (shuttingDown)
        return;
    switch (toolId) {
    case ToolRefresh:
        RefreshShots();
        RebuildChartBars(*this);
        break;
    case ToolSym:
    case ToolCmp:
    case ToolDv:
        RunResultTool(*this, toolId);
        break;
    case ToolFilter:
        FilterMemo();
        RebuildChartBars(*this);
        break;
    default:
        break;
    }
}

void TForm1::LockForTool() {
    toolLock.LockList(TrimmedNonEmpty(Memo1->shotLines()), session.shotTimes());
    SetIntakePaused(true, true);
}

bool TForm1::RestoreSourceList() {
    const bool restored = toolLock.listLocked && !toolLock.sourceSnapshot.isEmpty();
    if (restored) {
        // The list stays locked while it refills, so the refill still sees the shots as the source.
        ReplaceMemoLines(*this, toolLock.sourceSnapshot);
        SyncSeriesFromMemo(CheckBox1->isChecked());
        // A hand edit from before the tool is still not counted in the statistics and the chart; the refresh
        // that counts it stays due.
        ClearProcessingStatus();
    }
    toolLock.TakeSnapshot();
    SetIntakePaused(false, true);
    return restored;
}

void TForm1::ReleaseShotList() {
    toolLock.Release();
    SetIntakePaused(false, false);
    ClearToolLockStatus();
}

void TForm1::ClearToolLockStatus() {
    if (IsToolLockStatusText(Label20->text()))
        Label20->clear();
}

std::vector<double> TForm1::SourceValues() const {
    if (!toolLock.listLocked)
        return {};
    const QList<double> values = LastNumberValues(toolLock.sourceSnapshot);
    return {values.begin(), values.end()};
}

void TForm1::ShowToolResult(const QStringList& texts, ShownKind kind) {
    negativeLabelsAllowed = true;
    // The result's values are differences, not shots: the series stays as it is behind them.
    const QList<double> values = LastNumberValues(texts);
    chartView.Reset();
    session.showResult(kind, values, SeriesOf(values));
    ShowReplacedShots();
}

bool TForm1::PairDifferences(const QList<double>& values, int a, int b, int c, int d) {
    ShowToolResult(DifferenceTexts(PairDifferenceValues(values, a, b, c, d)), ShownKind::Sym);
    FitMarkersToData();
    UpdateRangeReadout();
    return true;
}

bool TForm1::SymTool() {
    const QList<double> values = ReadMemoValues(Memo1->shotLines());
    if (values.size() < 2) {
        prompts().showMessage(this, QStringLiteral(" Use min. 2 points"));
        return false;
    }
    const int n = static_cast<int>(values.size());
    EnterResultView();
    PairDifferences(values, 1, n, n, 1);
    Label20->setText(QStringLiteral("SYM: Mirror ") + QString::number(n));
    return true;
}

bool TForm1::CmpTool() {
    const QList<double> memoValues = ReadMemoValues(Memo1->shotLines());
    QString path;
    {
        const CurrentDirectoryKeeper keepFolder;
        FileDialogRequest request;
        request.filter = ShotFileOpenFilter(txtMode);
        request.defaultSuffix = ShotFileDefaultSuffix(txtMode);
        path = prompts().openFileName(this, request);
    }
    if (path.isEmpty())
        return false;
    const DeviceStrings device = ChooseDeviceStrings(path, QStringLiteral("CMP"));
    if (device.deviceFile && !device.chosen)
        return false;
    const QList<double> fileValues = device.deviceFile ? DisplayVelocities(*device.chosen, Units())
                                                       : ReadMemoValues(ReadShotFileValues(path));
    if (memoValues.isEmpty() && fileValues.isEmpty()) {
        prompts().showMessage(this, QStringLiteral("Both Memo and File are empty. Nothing to calculate"));
        return false;
    }
    EnterResultView();
    const QStringList texts = DifferenceTexts(MemoFileDifferences(memoValues, fileValues));
    ShowToolResult(texts, ShownKind::Cmp);
    FitMarkersToData();
    UpdateRangeReadout();
    Label20->setText(QStringLiteral("CMP: Memo - ") + QFileInfo(path).fileName());
    return true;
}

bool TForm1::DvTool(bool absolute) {
    const QList<double> values = ReadMemoValues(Memo1->shotLines());
    if (values.size() < 2) {
        prompts().showMessage(this, QStringLiteral("Use minimum 2 points"));
        return false;
    }
    EnterResultView();
    const QStringList texts = DifferenceTexts(ConsecutiveDifferences(values, absolute));
    ShowToolResult(texts, ShownKind::Dv);
    FitMarkersToData();
    UpdateRangeReadout();
    Label20->setText(QStringLiteral("dV: ") + QString::number(texts.size()) + QStringLiteral(" points "));
    return true;
}

void TForm1::ApplyPendingRefresh() {
    if (!session.refreshPending())
        return;
    RefreshShots();
    MarkListInStep();
}

void TForm1::RefreshShots() {
    // 1. and 2. Leave result mode: the markers, range and centring of the time before the result come back.
    const LeftResult left = range.LeaveResultView(toolLock.listLocked, session.showsResult());
    const bool wasResult = left.wasResult;

    // 3. What of the shots' own view survives the rebuild.
    bool keep = false;
    double width = 0;
    std::optional<std::pair<double, double>> centredView;
    if (!wasResult) {
        keep = range.on() && chartType != 2;
        width = keep ? ViewWidth() : 0;
        double lo = 0;
        double hi = 0;
        if (range.state().centerOnRange && range.on() && GetShotAxisRange(lo, hi) && hi > lo)
            centredView.emplace(lo, hi);
    }
    const ChartViewState navigation = chartView;

    // 4.
    negativeLabelsAllowed = false;
    range.StopDrag();

    // 5. and 6.
    if (toolLock.listLocked && !toolLock.sourceSnapshot.isEmpty()) {
        const ShotSnapshot snapshot = toolLock.TakeSnapshot();
        SetIntakePaused(false, true);
        ReplaceSeriesFromTexts(snapshot.lines, snapshot.times);
    } else {
        if (toolLock.listLocked)
            RestoreSourceList();
        LoadShotFilter();
        if (readout.cnvMode && !session.showsResult() && !ListOutOfStep())
            RebuildFromSeries();
        else
            ReplaceSeriesFromTexts(TrimmedNonEmpty(Memo1->shotLines()), session.shotTimes());
    }

    // 7.
    if (range.on())
        ApplyRangeView(!wasResult, keep, width);
    else
        range.StopDrag();
    const bool hasPoints = session.shownCount() > 0;
    if (centredView && hasPoints) {
        SetShotAxisManualRange(centredView->first, centredView->second);
        chartView.Restore(navigation);
        UpdateBarWidth(false);
        InvalidateChart();
    } else if (left.savedView && hasPoints) {
        RestoreSavedView(*left.savedView);
    }
    // "Use refresh to unlock" has done its job once the shots are back.
    ClearToolLockStatus();
}
