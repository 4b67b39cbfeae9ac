// The statistics window: the figures with their confidence intervals, velocity over time and the histogram.
#pragma once

#include "core/stat_histogram.h"
#include "core/stat_intervals.h"
#include "core/stats_trend.h"

#include <QList>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPainter;

// A non-modal window. setData may be called as often as shots arrive: the figures are worked out and the
// window repainted once when control returns to the event loop, however many updates came before.
class StatsView : public QWidget {
public:
    explicit StatsView(QWidget* parent = nullptr);

    void setData(const StatsViewInput& input);
    // Works out a pending update at once instead of at the next turn of the event loop.
    void refreshNow();

    const StatSummary& summary();
    // The heading and the figures, tab-separated (see SummaryClipboardText); Ctrl+C puts it on the clipboard.
    QString clipboardText();
    void copyToClipboard();

    int refreshCount() const { return refreshes; }
    // Paint events of the two charts together.
    int chartPaintCount() const { return chartPaints; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildLayout();
    void showFigures();
    void paintTrend(QPainter& painter, const QRect& area) const;
    void paintHistogram(QPainter& painter, const QRect& area) const;

    StatsViewInput input;
    StatSummary stats;
    QList<SummaryRow> rows;
    StatsTrend trend;
    Histogram histogram;

    QTimer pending;
    int refreshes = 0;
    int chartPaints = 0;

    QLabel* heading = nullptr;
    QLabel* sentence = nullptr;
    QList<QLabel*> valueLabels;
    QWidget* trendChart = nullptr;
    QWidget* histogramChart = nullptr;
};
