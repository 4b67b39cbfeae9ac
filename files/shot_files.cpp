#include "files/shot_files.h"

#include "files/shot_file.h"
#include "files/shot_load.h"

void ShotFiles::LoadFileFormat(const IniFile& ini) {
    txt = ReadTxtMode(ini);
}

void ShotFiles::LoadShotFilter(const IniFile& ini) {
    rules = ::LoadShotFilter(ini);
}

bool ShotFiles::LiveFilterRejects(int shotNumber, double v) const {
    return LiveFilterOn(rules) && !FilterAccepts(rules, shotNumber, v);
}

LoadMerge ShotFiles::MergeLoaded(const QStringList& listed, const QList<QDateTime>& listedTimes,
                                 const QStringList& loaded, const QList<QDateTime>& loadedTimes) const {
    LoadMerge merge;
    merge.filtered = LoadAppliesFilter(rules);
    // The loaded shots continue the numbering of the listed ones.
    merge.accepted = merge.filtered ? FilterTexts(loaded, rules, static_cast<int>(listed.size()) + 1) : loaded;
    merge.merged = listed + merge.accepted;
    // A filter drops rows, after which the file's times no longer pair with the accepted texts.
    const QList<QDateTime> acceptedTimes = merge.accepted.size() == loadedTimes.size()
                                               ? loadedTimes
                                               : QList<QDateTime>(merge.accepted.size());
    const QList<QDateTime> kept = listedTimes.size() == listed.size() ? listedTimes : QList<QDateTime>(listed.size());
    merge.times = kept + acceptedTimes;
    return merge;
}

FilterKeep ShotFiles::FilterListed(const QStringList& listed) const {
    FilterKeep keep;
    keep.positions = FilterPositions(listed, rules, 1);
    for (qsizetype i : keep.positions)
        keep.texts.append(listed[i]);
    return keep;
}

QString ShotFiles::AutosaveShot(const QString& text, IniFile& ini, const ShotFileView& view,
                                const QDateTime& time) {
    return AutosaveAfterShot(queue, text, ini, where, txt, view, time);
}

QString ShotFiles::AutosaveWaitingShots(IniFile& ini, const ShotFileView& view) {
    return ::AutosaveWaitingShots(queue, ini, where, txt, view);
}

void ShotFiles::ResetAutosave(bool clearBase) {
    queue.pending.clear();
    queue.pendingTimes.clear();
    if (!clearBase)
        return;
    queue.base.clear();
    queue.baseTimes.clear();
}

void ShotFiles::StartAutosaveFrom(const QStringList& texts, const QList<QDateTime>& times) {
    queue.pending.clear();
    queue.base = texts;
    queue.baseTimes = times;
}

QString UnsavedShotsText(int count, bool closing) {
    const QString when = closing ? QStringLiteral(" before closing?") : QStringLiteral(" before clearing?");
    if (count == 1)
        return QStringLiteral("1 new shot is not saved.\nSave it") + when;
    return QString::number(count) + QStringLiteral(" new shots are not saved.\nSave them") + when;
}
