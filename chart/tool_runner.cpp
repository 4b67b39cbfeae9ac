#include "chart/tool_runner.h"

#include "chart/tool_logic.h"
#include "core/number_format.h"
#include "core/shot_limits.h"

void ToolRunner::Hover(int toolId, bool entered) {
    if (entered)
        hovered = toolId;
    else if (hovered == toolId)
        hovered = 0;
}

void ToolRunner::HoldNewShot(const QString& line, const QDateTime& time) {
    QStringList& lines = lock.sourceSnapshot;
    QList<QDateTime>& times = lock.sourceTimes;
    const bool paired = times.size() == lines.size();
    lines.append(line);
    if (paired)
        times.append(time);
    ++lock.newShots;
    if (lines.size() <= kShotCutThreshold)
        return;
    const qsizetype cut = lines.size() - kKeptShots;
    lines.remove(0, cut);
    if (paired)
        times.remove(0, cut);
}

std::vector<double> ToolRunner::SourceValues() const {
    if (!lock.listLocked)
        return {};
    const QList<double> values = LastNumberValues(lock.sourceSnapshot);
    return {values.begin(), values.end()};
}

void ToolRunner::RescaleSourceSnapshot(double ratio) {
    if (ratio == 1)
        return;
    QStringList rescaled;
    double value = 0;
    for (const QString& text : lock.sourceSnapshot) {
        if (ParseNumberLenient(text, value))
            rescaled.append(FormatShotLine(value * ratio));
    }
    lock.sourceSnapshot = rescaled;
}

ToolOutcome ToolRunner::Sym(const QList<double>& listValues) {
    if (listValues.size() < 2)
        return {{}, ShownKind::Shots, {}, QStringLiteral(" Use min. 2 points")};
    const int n = static_cast<int>(listValues.size());
    return {DifferenceTexts(PairDifferenceValues(listValues, 1, n, n, 1)), ShownKind::Sym,
            QStringLiteral("SYM: Mirror ") + QString::number(n), {}};
}

ToolOutcome ToolRunner::Cmp(const QList<double>& listValues, const QList<double>& fileValues,
                            const QString& fileName) {
    if (listValues.isEmpty() && fileValues.isEmpty())
        return {{}, ShownKind::Shots, {}, QStringLiteral("Both Memo and File are empty. Nothing to calculate")};
    return {DifferenceTexts(MemoFileDifferences(listValues, fileValues)), ShownKind::Cmp,
            QStringLiteral("CMP: Memo - ") + fileName, {}};
}

ToolOutcome ToolRunner::Dv(const QList<double>& listValues, bool absolute) {
    if (listValues.size() < 2)
        return {{}, ShownKind::Shots, {}, QStringLiteral("Use minimum 2 points")};
    const QStringList texts = DifferenceTexts(ConsecutiveDifferences(listValues, absolute));
    return {texts, ShownKind::Dv, QStringLiteral("dV: ") + QString::number(texts.size()) + QStringLiteral(" points "),
            {}};
}
