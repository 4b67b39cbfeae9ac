// The shot filter of the window: its rules, the live filter and the FILTER command.
#include "app/MemoBox.h"
#include "app/TForm1.h"
#include "files/shot_load.h"

#include <QLabel>

void TForm1::NormalizeFilterSettings() {
    IniFile ini = Settings();
    ::NormalizeFilterSettings(ini);
}

void TForm1::LoadShotFilter() {
    ShotFilter = ::LoadShotFilter(Settings());
}

bool TForm1::LiveFilterRejects(int shotNumber, double v) {
    return LiveFilterOn(ShotFilter) && !FilterAccepts(ShotFilter, shotNumber, v);
}

void TForm1::FilterMemo() {
    // A tool result holds differences, not shots: the filter works on the shots it stands in for.
    if (ResultMode())
        RefreshShots();
    const QStringList lines = NumericTexts(Memo1->shotLines());
    if (lines.isEmpty())
        return;
    if (range.selects())
        UpdateRangeRecord(); // the range outlives the rebuild

    ReleaseShotList();

    LoadShotFilter();
    const QList<qsizetype> kept = FilterPositions(lines, ShotFilter, 1);
    if (kept.isEmpty()) {
        prompts().showMessage(this, FilterToolRejectedMessage());
        return;
    }
    QStringList result;
    for (qsizetype i : kept)
        result.append(lines[i]);
    // The listed shots pair with the series' times only while they are as many.
    const bool paired = lines.size() == session.shotCount();
    ReplaceSeriesFromTexts(result, paired ? session.timesOf(kept) : QList<QDateTime>());
    Label20->setText(FilterToolStatusText(result.size(), ShotFilter));
    if (range.on())
        UpdateRangeReadout();
}
