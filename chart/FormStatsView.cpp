// The statistics window beside the main window: opening it and handing it the shots the grid counts.
#include "app/TForm1.h"
#include "chart/StatsView.h"
#include "core/units.h"

#include <QFrame>

void TForm1::OpenStatsView() {
    if (!statsView) {
        // A window of its own that the main window still owns, so it closes and goes away with it.
        statsView = new StatsView(this);
        statsView->setWindowFlag(Qt::Window);
        statsView->setAttribute(Qt::WA_DeleteOnClose);
        statsView->setWindowTitle(QStringLiteral("VELORA statistics"));
    }
    statsView->setData(CurrentStatsViewInput());
    statsView->show();
    statsView->raise();
    statsView->activateWindow();
}

StatsView* TForm1::OpenedStatsView() const {
    return statsView;
}

void TForm1::UpdateStatsView() {
    if (!statsView || statsViewUpdateQueued)
        return;
    // A drain shows every shot on the grid; gathering the points once afterwards keeps a burst linear.
    statsViewUpdateQueued = true;
    Queue([this] {
        statsViewUpdateQueued = false;
        if (statsView)
            statsView->setData(CurrentStatsViewInput());
    });
}

StatsViewInput TForm1::CurrentStatsViewInput() const {
    StatsViewInput input;
    input.unit = VelocityCaption(Units());
    const bool rangeShown = range.selects();
    input.caption = rangeShown ? QStringLiteral("A-B range") : QStringLiteral("Whole series");
    const ShownSelection shown = rangeShown ? RangeSelection() : session.select();
    input.values = QList<double>(shown.values.begin(), shown.values.end());
    input.shotNumbers = shown.shotNumbers;
    input.times = shown.times;
    return input;
}

bool TForm1::InsideStatsGrid(const QObject* watched) const {
    const auto* widget = qobject_cast<const QWidget*>(watched);
    return widget && GridPanel1 && (widget == GridPanel1 || GridPanel1->isAncestorOf(widget));
}
