// The strings window beside the main window: opening it, the main window's shots as its snapshot source, and
// the live shots its ladder takes.
#include "app/TForm1.h"
#include "app/VeloraApplication.h"
#include "app/owned_window.h"
#include "chart/StringsWindow.h"
#include "files/stats_report.h"

#include <QToolButton>

namespace {

// The shots of the series that the shown values inside the range stand for; none while a tool's result is
// shown, whose values are differences and not shots.
QList<ShotRecord> ShotsAt(const ShotSession& session, const QList<double>& chartX) {
    QList<ShotRecord> shots;
    if (session.showsResult() || session.shownCount() != session.shotCount())
        return shots;
    const double first = session.shownX(0);
    for (double x : chartX) {
        const qsizetype index = static_cast<qsizetype>(x - first);
        if (index >= 0 && index < session.shotCount())
            shots.append(session.shots()[index]);
    }
    return shots;
}

} // namespace

// In the free place of the chart's row, so that no control of the design moves.
void TForm1::CreateStringsButton() {
    auto* button = new QToolButton(client);
    button->setObjectName(QStringLiteral("StringsButton"));
    button->setText(QStringLiteral("STRINGS"));
    button->setGeometry(640, 278, 90, 24);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(QStringLiteral("Strings side by side (Ctrl+L): compare loads, shoot a ladder, graph "
                                      "velocity against charge"));
    connect(button, &QToolButton::clicked, this, ReportingErrors([this] { OpenStringsWindow(); }));
}

void TForm1::OpenStringsWindow() {
    StringsWindow* window = findChild<StringsWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window) {
        window = new StringsWindow(this);
        MakeOwnedWindow(window, QStringLiteral("VELORA strings"));
        window->setSeriesSource([this] { return CurrentSeriesSnapshot(); });
        connect(&session, &ShotSession::shotAdded, window,
                [window](const ShotRecord& shot, bool) { window->addLiveShot(shot); });
    }
    window->setUnit(SpeedUnitOf(Units()));
    BringToFront(window);
}

void TForm1::UpdateStringsWindowUnit() {
    if (StringsWindow* window = findChild<StringsWindow*>(QString(), Qt::FindDirectChildrenOnly))
        window->setUnit(SpeedUnitOf(Units()));
}

SeriesSnapshot TForm1::CurrentSeriesSnapshot() const {
    if (!range.selects())
        return {session.shots(), QStringLiteral("Whole series")};
    return {ShotsAt(session, RangeSelection().shotNumbers), QStringLiteral("A-B range")};
}
