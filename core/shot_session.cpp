#include "core/shot_session.h"

#include "core/shot_limits.h"

#include <algorithm>
#include <cmath>

namespace {

// The newest kKeptShots of a list that has passed kShotCutThreshold; gives how many went.
template <typename List> qsizetype CutPastCap(List& list) {
    if (list.size() <= kShotCutThreshold)
        return 0;
    const qsizetype cut = list.size() - kKeptShots;
    list.remove(0, cut);
    return cut;
}

} // namespace

ShotSession::ShotSession(QObject* parent) : QObject(parent) {
    series.reserve(kKeptShots);
}

std::vector<double> ShotSession::seriesMps() const {
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(series.size()));
    for (const ShotRecord& shot : series)
        values.push_back(shot.mps);
    return values;
}

QList<QDateTime> ShotSession::shotTimes() const {
    QList<QDateTime> times;
    times.reserve(series.size());
    for (const ShotRecord& shot : series)
        times.append(shot.time);
    return times;
}

QList<QDateTime> ShotSession::timesOf(const QList<qsizetype>& places) const {
    QList<QDateTime> times;
    times.reserve(places.size());
    for (qsizetype place : places)
        times.append(place >= 0 && place < series.size() ? series[place].time : QDateTime());
    return times;
}

QDateTime ShotSession::newestTime() const {
    return series.isEmpty() ? QDateTime() : series.constLast().time;
}

bool ShotSession::shownPairsWithSeries() const {
    return kind == ShownKind::Shots && shown.size() == series.size();
}

QDateTime ShotSession::shownTime(int index) const {
    if (!shownPairsWithSeries() || index < 0 || index >= series.size())
        return {};
    return series[index].time;
}

std::vector<double> ShotSession::shownMps() const {
    return showsResult() ? resultMps : seriesMps();
}

std::optional<double> ShotSession::newestShownMps() const {
    if (showsResult())
        return resultMps.empty() ? std::nullopt : std::optional(resultMps.back());
    return series.isEmpty() ? std::nullopt : std::optional(series.last().mps);
}

std::optional<double> ShotSession::shownMpsMeanSquare() const {
    double sum = 0;
    qsizetype count = 0;
    const auto add = [&sum, &count](double mps) {
        sum += mps * mps;
        ++count;
    };
    if (showsResult())
        std::for_each(resultMps.begin(), resultMps.end(), add);
    else
        for (const ShotRecord& shot : series)
            add(shot.mps);
    if (count == 0)
        return std::nullopt;
    return sum / static_cast<double>(count);
}

ShownExtent ShotSession::shownExtent() const {
    ShownExtent extent;
    extent.count = shownCount();
    bool any = false;
    for (int i = 0; i < shownCount(); ++i) {
        const double x = shownX(i);
        const double y = shown[i];
        if (!std::isfinite(y))
            continue;
        extent.minX = any ? std::min(extent.minX, x) : x;
        extent.maxX = any ? std::max(extent.maxX, x) : x;
        extent.minY = any ? std::min(extent.minY, y) : y;
        extent.maxY = any ? std::max(extent.maxY, y) : y;
        any = true;
    }
    return extent;
}

ShownSelection ShotSession::select(const Membership& inside) const {
    ShownSelection selection;
    selection.shown = shownCount();
    const bool paired = shownPairsWithSeries();
    for (int i = 0; i < shownCount(); ++i) {
        const double x = shownX(i);
        const double y = shown[i];
        if (inside && !inside(i, x, y))
            continue;
        AccumulateShot(selection.stats, y);
        selection.displaySquares += y * y;
        if (paired) {
            selection.storedSquares += series[i].mps * series[i].mps;
            ++selection.stored;
        }
        selection.values.push_back(y);
        selection.shotNumbers.append(x);
        selection.times.append(shownTime(i));
    }
    return selection;
}

void ShotSession::markListEdited() {
    memoEdited = true;
    refreshDue = true;
}

void ShotSession::markListInStep() {
    memoEdited = false;
    refreshDue = false;
}

qsizetype ShotSession::addShot(double display, double mps, const QDateTime& time) {
    const ShotRecord shot{mps, time};
    series.append(shot);
    const qsizetype seriesCut = CutPastCap(series);

    const bool joinsShown = !showsResult();
    int shownCut = 0;
    if (joinsShown) {
        shown.append(display);
        shownCut = static_cast<int>(CutPastCap(shown));
        firstPointX += shownCut;
        // Past the cap the statistics are counted again over the kept values, so the dropped ones leave them.
        if (shownCut > 0) {
            recount();
        } else {
            AccumulateShot(running, display);
            running.sumOfSquares += display * display;
        }
        setNewest(display);
    }
    emit shotAdded(shot, joinsShown);
    if (shownCut > 0)
        emit oldestDropped(shownCut);
    return seriesCut;
}

void ShotSession::replaceShots(const QList<double>& display, const std::vector<double>& mps,
                               const QList<QDateTime>& times) {
    series.clear();
    const bool paired = times.size() == static_cast<qsizetype>(mps.size());
    for (std::size_t i = 0; i < mps.size(); ++i)
        series.append({mps[i], paired ? times[static_cast<qsizetype>(i)] : QDateTime()});
    kind = ShownKind::Shots;
    resultMps.clear();
    rescaleShown(display, {});
}

void ShotSession::showResult(ShownKind result, const QList<double>& display, const std::vector<double>& mps) {
    kind = result;
    rescaleShown(display, mps);
}

void ShotSession::rescaleShown(const QList<double>& display, const std::vector<double>& mps) {
    if (showsResult())
        resultMps = mps;
    shown = display;
    firstPointX = 1;
    nextShotNumber = static_cast<int>(display.size()) + 1;
    recount();
    running.lastVelocity = 0;
    running.hasLastVelocity = false;
    if (!display.isEmpty())
        setNewest(display.constLast());
    emit shotsReplaced();
}

void ShotSession::clear() {
    series.clear();
    kind = ShownKind::Shots;
    resultMps.clear();
    shown.clear();
    firstPointX = 1;
    nextShotNumber = 1;
    ResetAccumulated(running);
    running.lastVelocity = 0;
    running.hasLastVelocity = false;
    markListInStep();
    emit shotsReplaced();
}

void ShotSession::dropOldestShots(qsizetype n) {
    if (n > 0)
        series.remove(0, std::min(n, series.size()));
}

void ShotSession::readSeriesFromList(const std::vector<double>& mps) {
    memoEdited = false;
    if (showsResult()) {
        resultMps = mps;
        return;
    }
    const bool keepTimes = static_cast<qsizetype>(mps.size()) == series.size();
    for (std::size_t i = 0; i < mps.size(); ++i) {
        const auto place = static_cast<qsizetype>(i);
        if (keepTimes)
            series[place].mps = mps[i];
        else if (place < series.size())
            series[place] = {mps[i], QDateTime()};
        else
            series.append({mps[i], QDateTime()});
    }
    series.resize(static_cast<qsizetype>(mps.size()));
}

void ShotSession::setNewest(double display) {
    running.lastVelocity = display;
    running.hasLastVelocity = true;
}

void ShotSession::recount() {
    ResetAccumulated(running);
    for (double y : shown) {
        AccumulateShot(running, y);
        running.sumOfSquares += y * y;
    }
}
