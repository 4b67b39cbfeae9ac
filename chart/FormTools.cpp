// The analysis tools (REFRESH, SYM, CMP, dV, FILTER): their request and run, the shot list they lock and the
// results they show.
#include "app/MemoBox.h"
#include "app/TForm1.h"
#include "chart/tool_logic.h"
#include "core/number_format.h"
#include "files/CurrentDirectory.h"
#include "files/shot_load.h"
#include "files/text_trim.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>
#include <optional>
#include <utility>

namespace {

// Runs its action when it goes out of scope, also when a tool throws.
template <typename Action> class ScopeExit {
public:
    explicit ScopeExit(Action action) : action(std::move(action)) {}
    ~ScopeExit() { action(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    Action action;
};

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

QString ShotFileFilter(bool txt) {
    return txt ? QStringLiteral("TXT (*.txt)|*.txt|All (*.*)|*.*")
               : QStringLiteral("CSV (*.csv)|*.csv|All (*.*)|*.*");
}

// SYM, CMP and dV: each saves and locks the shot list first and puts it back when it shows nothing.
void RunResultTool(TForm1& form, int toolId) {
    if (form.Memo1->lineCount() < 1)
        return;
    if (form.listLocked) {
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
    const bool keep = form.rangeOn && form.chartType != 2;
    const double width = keep ? form.ViewWidth() : 0;
    form.LockForTool();
    const bool shown = toolId == ToolCmp ? form.CmpTool() : form.DvTool(true);
    if (shown)
        form.ApplyRangeView(keep, keep, width);
    else
        form.RestoreSourceList();
}

void RebuildChartBars(TForm1& form) {
    form.barPixelWidth = -1;
    form.UpdateBarWidth(true);
    form.RepaintChart();
}

struct ResultLines {
    QStringList lines;
    std::optional<double> last;
};

// The shots of a tool result: the series, the chart points and the statistics, emptied and refilled from the
// texts; gives the shot-list lines of the values.
ResultLines LoadResultValues(TForm1& form, const QStringList& texts) {
    form.ShotSeries.clear();
    form.memoEdited = false;
    form.refreshPending = false;
    form.ResetShotStats();
    form.ClearChartPoints();
    form.nextShotNumber = 1;
    form.nextPointX = 1;
    form.ResetChartAxesToDefault();

    const QList<double> values = LastNumberValues(texts);
    ResultLines result;
    result.lines.reserve(values.size());
    for (double v : values) {
        result.lines.append(FormatShotLine(v));
        form.AppendShotValue(v);
        form.AddChartPoint(form.nextPointX, v, result.last.has_value(), result.last.value_or(0));
        result.last = v;
        form.nextPointX += 1;
        form.AccumulateShot(v);
        form.shotStats.sumOfSquares += v * v;
    }
    return result;
}

// The read-out of the result as a rebuild of the series shows it.
void ShowResultReadout(TForm1& form, std::optional<double> last) {
    form.ShowZeroReadout();
    if (last) {
        form.shotStats.lastVelocity = *last;
        form.shotStats.hasLastVelocity = true;
        form.Label2->setText(FormatWithMask(form.maskVi, *last, false));
        form.ShowStatLabels(form.shotStats);
    }
    form.UpdateEnergyReadout();
    form.UpdateAverageEnergyReadout();
    form.FitLabelFont(form.Label2);
    form.FitLabelFont(form.Label15);
}

// Replaces the shot list's lines as the program's own change, drawn once.
void ReplaceMemoLines(TForm1& form, const QStringList& lines) {
    form.memoUpdating = true;
    form.Memo1->beginUpdate();
    const ScopeExit done([&form] {
        form.Memo1->endUpdate();
        form.memoUpdating = false;
    });
    form.Memo1->setLines(lines);
}

void FillToolResult(TForm1& form, const QStringList& texts) {
    const ResultLines result = LoadResultValues(form, texts);
    ReplaceMemoLines(form, result.lines);
    form.memoEdited = false;
    form.Memo1->verticalScrollBar()->setValue(form.Memo1->verticalScrollBar()->minimum());
    ShowResultReadout(form, result.last);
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
    if (runningTool != 0 && runningTool == hoveredTool)
        Label20->setText(ToolProcessingText(runningTool));
    else
        ClearProcessingStatus();
}

void TForm1::ClearProcessingStatus() {
    if (IsToolProcessingText(Label20->text()))
        Label20->clear();
}

void TForm1::RequestTool(int toolId) {
    if (toolBusy)
        return;
    toolBusy = true;
    runningTool = toolId;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    EnableToolButtons(*this, false);
    repaint();
    ShowProcessingStatus();
    repaint();
    // The tool runs from the event loop, after the disabled buttons and the status have been painted.
    QCoreApplication::postEvent(this, new RunToolEvent(toolId));
}

void TForm1::RunToolMessage(int toolId) {
    const ScopeExit finish([this, toolId] {
        runningTool = 0;
        ClearProcessingStatus();
        toolBusy = false;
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
    sourceSnapshot = TrimmedNonEmpty(Memo1->lines());
    listLocked = true;
    SetIntakePaused(true, true);
}

bool TForm1::RestoreSourceList() {
    bool restored = false;
    if (listLocked && !sourceSnapshot.isEmpty()) {
        ReplaceMemoLines(*this, sourceSnapshot);
        SyncSeriesFromMemo(CheckBox1->isChecked());
        refreshPending = false;
        ClearProcessingStatus();
        restored = true;
    }
    sourceSnapshot.clear();
    listLocked = false;
    SetIntakePaused(false, true);
    return restored;
}

std::vector<double> TForm1::SourceValues() const {
    if (!listLocked)
        return {};
    const QList<double> values = LastNumberValues(sourceSnapshot);
    return {values.begin(), values.end()};
}

void TForm1::ShowToolResult(const QStringList& texts, bool allowNegative) {
    negativeLabelsAllowed = allowNegative;
    zoomDepth = 0;
    viewAnchor = 0;
    viewNavigated = false;

    {
        // One repaint at the end instead of one per point.
        const bool autoRepaint = ChartAutoRepaint();
        const bool deferred = deferChartRepaint;
        deferChartRepaint = true;
        SetChartAutoRepaint(false);
        const ScopeExit restoreRepaint([this, autoRepaint, deferred] {
            SetChartAutoRepaint(autoRepaint);
            deferChartRepaint = deferred;
        });
        FillToolResult(*this, texts);
        ApplyVelocityAutoMode();
        UpdateShotAxisRange(false);
    }
    InvalidateChart();
    RepaintChart();
}

bool TForm1::PairDifferences(const QList<double>& values, int a, int b, int c, int d) {
    ShowToolResult(DifferenceTexts(PairDifferenceValues(values, a, b, c, d)), true);
    FitMarkersToData();
    UpdateRangeReadout();
    return true;
}

bool TForm1::SymTool() {
    const QList<double> values = ReadMemoValues(Memo1->lines());
    if (values.size() < 2) {
        prompts().showMessage(this, QStringLiteral(" Use min. 2 points"));
        return false;
    }
    const int n = static_cast<int>(values.size());
    EnterResultView();
    resultKind = 1;
    PairDifferences(values, 1, n, n, 1);
    Label20->setText(QStringLiteral("SYM: Mirror ") + QString::number(n));
    return true;
}

bool TForm1::CmpTool() {
    const QList<double> memoValues = ReadMemoValues(Memo1->lines());
    QString path;
    {
        const CurrentDirectoryKeeper keepFolder;
        FileDialogRequest request;
        request.filter = ShotFileFilter(txtMode);
        request.defaultSuffix = txtMode ? QStringLiteral("txt") : QStringLiteral("csv");
        path = prompts().openFileName(this, request);
    }
    if (path.isEmpty())
        return false;
    const QList<double> fileValues = ReadMemoValues(ReadShotFileValues(path));
    if (memoValues.isEmpty() && fileValues.isEmpty()) {
        prompts().showMessage(this, QStringLiteral("Both Memo and File are empty. Nothing to calculate"));
        return false;
    }
    EnterResultView();
    const QStringList texts = DifferenceTexts(MemoFileDifferences(memoValues, fileValues));
    resultKind = 2;
    ShowToolResult(texts, true);
    FitMarkersToData();
    UpdateRangeReadout();
    Label20->setText(QStringLiteral("CMP: Memo - ") + QFileInfo(path).fileName());
    return true;
}

bool TForm1::DvTool(bool absolute) {
    const QList<double> values = ReadMemoValues(Memo1->lines());
    if (values.size() < 2) {
        prompts().showMessage(this, QStringLiteral("Use minimum 2 points"));
        return false;
    }
    EnterResultView();
    const QStringList texts = DifferenceTexts(ConsecutiveDifferences(values, absolute));
    resultKind = 3;
    ShowToolResult(texts, true);
    FitMarkersToData();
    UpdateRangeReadout();
    Label20->setText(QStringLiteral("dV: ") + QString::number(texts.size()) + QStringLiteral(" points "));
    return true;
}

void TForm1::RefreshShots() {
    // 1. Leave result mode: the markers, range and centring of the time before the result come back.
    const bool resultFlags = resultView || resultMarkers;
    bool wasResult = savedView.valid || resultFlags || listLocked;
    if (!savedView.valid && !resultFlags && listLocked)
        wasResult = resultKind != 0;
    if (resultFlags) {
        if (savedMarkers.valid) {
            markerA = savedMarkers.a;
            markerB = savedMarkers.b;
            markersValid = true;
            rangeRecord = savedMarkers;
        }
        rangeOn = savedRangeOn && savedMarkers.valid;
        centerOnRange = rangeOn && savedCentering;
        resultMarkers = false;
        resultView = false;
        dragActive = false;
        dragTarget = 0;
    }

    // 2.
    const bool hadSavedView = savedView.valid;
    savedView.valid = false;
    if (rangeOn && markersValid)
        rangeRecord = RangeRecord{true, markerA, markerB};

    // 3. What of the shots' own view survives the rebuild.
    bool keep = false;
    double width = 0;
    std::optional<std::pair<double, double>> centredView;
    if (!wasResult) {
        keep = rangeOn && chartType != 2;
        width = keep ? ViewWidth() : 0;
        double lo = 0;
        double hi = 0;
        if (centerOnRange && rangeOn && GetShotAxisRange(lo, hi) && hi > lo)
            centredView.emplace(lo, hi);
    }
    const bool navigated = viewNavigated;
    const int anchor = viewAnchor;
    const int depth = zoomDepth;

    // 4.
    negativeLabelsAllowed = false;
    resultKind = 0;
    dragActive = false;
    dragTarget = 0;

    // 5. and 6.
    if (listLocked && !sourceSnapshot.isEmpty()) {
        const QStringList snapshot = std::exchange(sourceSnapshot, QStringList());
        listLocked = false;
        SetIntakePaused(false, true);
        ReplaceSeriesFromTexts(snapshot, true);
    } else {
        if (listLocked)
            RestoreSourceList();
        LoadShotFilter();
        if (cnvMode && !memoEdited && ShotSeries.size() == static_cast<std::size_t>(CountNumericLines()))
            RebuildFromSeries();
        else
            ReplaceSeriesFromTexts(TrimmedNonEmpty(Memo1->lines()), true);
    }

    // 7.
    if (rangeOn) {
        ApplyRangeView(!wasResult, keep, width);
    } else {
        dragActive = false;
        dragTarget = 0;
    }
    const bool hasPoints = ChartPointCount() > 0;
    if (centredView && hasPoints) {
        SetShotAxisManualRange(centredView->first, centredView->second);
        viewNavigated = navigated;
        viewAnchor = anchor;
        zoomDepth = depth;
        barPixelWidth = -1;
        UpdateBarWidth(false);
        InvalidateChart();
    } else if (hadSavedView && hasPoints) {
        RestoreSavedView();
    }
    ClearProcessingStatus();
}
