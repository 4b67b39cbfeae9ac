// LOAD: reading shot files back into the series, and the rebuild of a series from shot texts.
#include "app/MemoBox.h"
#include "app/TForm1.h"
#include "core/number_format.h"
#include "files/CurrentDirectory.h"
#include "files/shot_file.h"
#include "files/shot_load.h"

#include <QLabel>
#include <QScrollBar>
#include <stdexcept>

namespace {

// Holds chart repaints back while a series is refilled and lets them go again even when the refill fails.
class ChartRefill {
public:
    explicit ChartRefill(TForm1& form)
        : form(form), autoRepaint(form.ChartAutoRepaint()), deferred(form.deferChartRepaint) {
        form.deferChartRepaint = true;
        form.SetChartAutoRepaint(false);
        form.memoUpdating = true;
    }
    ~ChartRefill() {
        form.memoUpdating = false;
        form.deferChartRepaint = deferred;
        form.SetChartAutoRepaint(autoRepaint);
    }
    ChartRefill(const ChartRefill&) = delete;
    ChartRefill& operator=(const ChartRefill&) = delete;

private:
    TForm1& form;
    bool autoRepaint;
    bool deferred;
};

} // namespace

void TForm1::Button2Click() {
    const CurrentDirectoryKeeper keepCurrentDirectory;
    const QString path = prompts().openFileName(this, {QStringLiteral("Open"), ShotFileDialogFilter(txtMode),
                                                       ShotFileDefaultSuffix(txtMode), QString(),
                                                       LoadProposedFileName(txtMode)});
    if (path.isEmpty())
        return;
    const ShotFileLines file = ReadShotFileLines(path);
    if (!file.ok)
        throw std::runtime_error(file.error.toStdString());
    const QStringList loaded = ExtractVelocityTexts(file.lines, !txtMode);
    if (loaded.isEmpty())
        return;

    if (refreshPending) {
        RefreshShots();
        memoEdited = false;
        refreshPending = false;
    }
    const QStringList existing = NumericTexts(Memo1->lines());

    LoadShotFilter();
    const bool filtered = LoadAppliesFilter(ShotFilter);
    Label20->setText(LoadFilterStatusText(ShotFilter));
    // The loaded shots continue the numbering of the listed ones.
    const QStringList accepted = filtered ? FilterTexts(loaded, ShotFilter, existing.size() + 1) : loaded;
    if (accepted.isEmpty()) {
        prompts().showMessage(this, LoadFilterRejectedMessage());
        return;
    }
    const QStringList merged = existing + accepted;

    autosavePending.clear();
    autosaveBase = merged;
    if (rangeOn && markersValid)
        UpdateRangeRecord();
    sourceSnapshot.clear();
    listLocked = false;
    SetIntakePaused(false, false);
    negativeLabelsAllowed = false;
    resultKind = 0;

    ReplaceSeriesFromTexts(merged, true);
    Label20->setText(LoadStatusText(filtered, accepted.size(), merged.size()));
    ShowLoadedRange();
}

void TForm1::ShowLoadedRange() {
    if (!rangeOn) {
        dragActive = false;
        dragTarget = 0;
        velocityRefitPending = false;
        return;
    }
    if (velocityRefitPending && ChartPointCount() > 0) {
        RefitVelocityForRange();
        UpdateRangeReadout();
        RepaintChart();
        return;
    }
    ApplyRangeView(true, true, ViewWidth());
}

void TForm1::ReplaceSeriesFromTexts(const QStringList& texts, bool rebuildMemo) {
    negativeLabelsAllowed = false;
    zoomDepth = 0;
    viewAnchor = 0;
    viewNavigated = false;
    const QList<double> values = SeriesValuesFromTexts(texts);
    {
        const ChartRefill refill(*this);
        ShotSeries.clear();
        memoEdited = false;
        ResetShotStats();
        ClearChartPoints();
        nextShotNumber = 1;
        nextPointX = 1;

        QStringList lines;
        if (rebuildMemo)
            lines.reserve(values.size());
        for (double v : values) {
            if (rebuildMemo)
                lines.append(FormatShotLine(v));
            AppendShotValue(v);
            PlotAndAccumulate(v);
        }
        nextShotNumber = static_cast<int>(values.size()) + 1;

        if (rebuildMemo) {
            Memo1->beginUpdate();
            Memo1->setLines(lines);
            Memo1->endUpdate();
            Memo1->verticalScrollBar()->setValue(0);
            refreshPending = false;
        }
        memoEdited = false;

        shotStats.hasLastVelocity = !values.isEmpty();
        shotStats.lastVelocity = values.isEmpty() ? 0 : values.last();
        if (values.isEmpty()) {
            Label2->setText(FormatWithMask(maskVi, 0, true));
            Label15->setText(FormatFitted(maskE, 0));
            ShowZeroStatLabels();
            Label19->setText(FormatFitted(maskE, 0));
        } else {
            Label2->setText(FormatWithMask(maskVi, shotStats.lastVelocity, false));
            ShowStatLabels(shotStats);
        }
        FitLabelFont(Label2);
        UpdateEnergyReadout();
        UpdateAverageEnergyReadout();

        UpdateShotAxisRange(false);
        ApplyVelocityAutoMode();
        barPixelWidth = -1;
        UpdateBarWidth(false);
    }
    RepaintChart();
    if (rangeOn)
        UpdateRangeReadout();
}
