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
    const QStringList lines = NumericTexts(Memo1->lines());
    if (lines.isEmpty())
        return;
    if (range.on && range.markersValid)
        UpdateRangeRecord(); // the range outlives the rebuild

    ReleaseShotList();
    negativeLabelsAllowed = false;

    LoadShotFilter();
    const QStringList result = FilterTexts(lines, ShotFilter, 1);
    if (result.isEmpty()) {
        prompts().showMessage(this, FilterToolRejectedMessage());
        return;
    }
    ReplaceSeriesFromTexts(result, true);
    Label20->setText(FilterToolStatusText(result.size(), ShotFilter));
    if (range.on)
        UpdateRangeReadout();
}
