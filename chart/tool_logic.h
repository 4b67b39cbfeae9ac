// The arithmetic of the analysis tools and of the statistics image: differences, median, CV and their texts.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// Tool numbers as the tool runner carries them.
enum ToolId { ToolRefresh = 1, ToolSym = 2, ToolCmp = 3, ToolDv = 4, ToolFilter = 5 };

// "REFRESH: processing..." and the like; empty for an unknown tool.
QString ToolProcessingText(int toolId);
// Whether the text is one of the five processing texts.
bool IsToolProcessingText(const QString& text);
// "SYM: Use refresh to unlock" and the like, for the three tools that show a result; empty otherwise.
QString ToolLockedText(int toolId);
// "2 new shots: R shows them" ("1 new shot: R shows it"): live shots wait behind a shown result.
QString NewShotsText(int count);
// Whether the text is one of the processing texts, one of the locked texts or a count of waiting new shots.
bool IsToolLockStatusText(const QString& text);

// The numbers of shot texts: control characters removed, the last number (in front of "nr") of each text,
// read leniently; texts without one are left out.
QList<double> LastNumberValues(const QStringList& texts);

// Differences of the pairs walked from shot a towards shot b and from shot c towards shot d (1-based, each
// within 1..values.size()): first minus second, until the walks meet or cross.
QList<double> PairDifferenceValues(const QList<double>& values, int a, int b, int c, int d);
// Each memo value minus the file value at the same place; the shorter list counts as zeros at its end.
QList<double> MemoFileDifferences(const QList<double>& memo, const QList<double>& file);
// Each value minus the one before it, made absolute when asked.
QList<double> ConsecutiveDifferences(const QList<double>& values, bool absolute);
// A tool result as shot-list texts ("0.0##", the locale's separator).
QStringList DifferenceTexts(const QList<double>& differences);

// Median and coefficient of variation (sample deviation over |mean|, in percent; 0 for a zero mean) of a
// sample; both 0 without values.
struct MedianCv {
    double median = 0;
    double cv = 0;
};
MedianCv MedianAndCv(std::vector<double> values);

// A percentage in at most 13 characters before the "%"; negative and NaN count as 0.
QString FormatPercent(double x);

// Title of the statistics image: the tool shown (resultKind 1..3) or "STAT", then the two units.
QString StatsImageTitle(int resultKind, const QString& velocityUnit, const QString& energyUnit);
// Tag of the image's proposed name: "SYM", "CMP", "DV" for resultKind 1..3, else empty.
QString StatsImageTag(int resultKind);

// Rounds to the nearest integer, exact halves away from zero.
int RoundHalfAway(double x);

// Shots across the view for the bar width: the view's span when the view follows the shots or is set by hand,
// else the span of the points' X values (two points or more), else 0.
struct BarView {
    bool followShots = false; // "Chart" ticked
    bool automatic = true;    // the shot axis fits itself to the points
    double minimum = 0;
    double maximum = 0;
    int pointCount = 0;
    double smallestX = 0;
    double largestX = 0;
};
double VisibleBarShots(const BarView& view);

// What the bar width of a bitmap copy of the chart is computed from.
struct BitmapBarInput {
    int percent = 35;        // the chart's bar width setting
    int controlWidth = 0;    // the chart on screen
    int plotWidth = 0;       // its plot rectangle on screen
    double visibleShots = 0; // VisibleBarShots; 25 when not positive
    int bitmapWidth = 568;
};
// The bar width in pixels for a bitmap of the given width; the plot is scaled from the screen when its
// geometry is usable, else taken as the bitmap width less 80.
int BitmapBarWidth(const BitmapBarInput& in);
