// The statistics window beside the main window: opening it and handing it the shots the grid counts.
#include "app/TForm1.h"
#include "app/owned_window.h"
#include "chart/StatsView.h"
#include "core/units.h"

#include <QFrame>

void TForm1::OpenStatsView() {
    StatsView* view = OpenedStatsView();
    if (!view) {
        view = new StatsView(this);
        MakeOwnedWindow(view, QStringLiteral("VELORA statistics"));
        view->setSource([this] { return CurrentStatsViewInput(); });
    }
    view->sourceChanged();
    BringToFront(view);
}

StatsView* TForm1::OpenedStatsView() const {
    return findChild<StatsView*>(QString(), Qt::FindDirectChildrenOnly);
}

void TForm1::UpdateStatsView() {
    if (ShuttingDown())
        return; // no window is worth gathering the shots for once closing has begun
    // A drain shows every shot on the grid; the view gathers the points once afterwards, so a burst stays
    // linear.
    if (StatsView* view = OpenedStatsView())
        view->sourceChanged();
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
