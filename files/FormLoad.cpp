// LOAD: reading shot files back into the series.
#include "app/MemoBox.h"
#include "app/TForm1.h"
#include "core/number_format.h"
#include "files/CurrentDirectory.h"
#include "files/shot_file.h"
#include "files/shot_load.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QProgressDialog>

void TForm1::Button2Click() {
    const CurrentDirectoryKeeper keepCurrentDirectory;
    const QString path = prompts().openFileName(this, {QStringLiteral("Open"), ShotFileOpenFilter(txtMode),
                                                       ShotFileDefaultSuffix(txtMode), QString(),
                                                       LoadProposedFileName(txtMode)});
    if (path.isEmpty())
        return;
    LoadReadFile(path, ReadWithProgress(path));
}

void TForm1::AddLoadedTexts(const QStringList& loaded, const QList<QDateTime>& loadedTimes,
                            const std::function<QString(bool, qsizetype, qsizetype)>& status) {
    ApplyPendingRefresh();
    const QStringList existing = NumericTexts(Memo1->shotLines());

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
    // A filter drops rows, after which the file's times no longer pair with the accepted texts.
    const QList<QDateTime> acceptedTimes =
        accepted.size() == loadedTimes.size() ? loadedTimes : QList<QDateTime>(accepted.size());
    const QList<QDateTime> existingTimes = existing.size() == static_cast<qsizetype>(ShotSeries.size())
                                               ? AlignedShotTimes()
                                               : QList<QDateTime>(existing.size());
    const QList<QDateTime> mergedTimes = existingTimes + acceptedTimes;

    autosavePending.clear();
    autosaveBase = merged;
    autosave.baseTimes = mergedTimes;
    if (range.on && range.markersValid)
        UpdateRangeRecord();
    ReleaseShotList();

    ReplaceSeriesFromTexts(merged, mergedTimes);
    Label20->setText(status(filtered, accepted.size(), merged.size()));
    ShowLoadedRange();
}

// A big file takes a while: the dialog shows only then, and cancelling it leaves the series untouched.
LoadedShotFile TForm1::ReadWithProgress(const QString& path) {
    QProgressDialog progress(QStringLiteral("Loading %1").arg(QFileInfo(path).fileName()),
                             QStringLiteral("Cancel"), 0, 1000, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    return LoadShotFile(path, [&progress](double done) {
        progress.setValue(static_cast<int>(done * 1000));
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
}

void TForm1::ShowLoadedRange() {
    if (!range.on) {
        drag.Stop();
        range.velocityRefitPending = false;
        return;
    }
    if (range.velocityRefitPending && ChartPointCount() > 0) {
        RefitVelocityForRange();
        UpdateRangeReadout();
        RepaintChart();
        return;
    }
    ApplyRangeView(true, true, ViewWidth());
}
