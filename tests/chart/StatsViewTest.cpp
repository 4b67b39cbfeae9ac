#include "chart/StatsView.h"
#include "support/decimal_separator_guard.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace {

const QList<double> kFive{301.2, 298.7, 305.4, 299.9, 302.3};

StatsViewInput Input(const QList<double>& values, const QString& caption = "Whole series") {
    StatsViewInput input;
    input.values = values;
    for (qsizetype i = 0; i < values.size(); ++i)
        input.shotNumbers.append(i + 1);
    input.unit = "m/s";
    input.caption = caption;
    return input;
}

class StatsViewTest : public ::testing::Test {
protected:
    QString shown(const char* caption) const {
        const auto* label = view.findChild<QLabel*>(caption);
        return label ? label->text() : QString("<no label %1>").arg(caption);
    }

    // The sentence is the only word-wrapped label.
    const QLabel* sentence() const {
        for (const QLabel* label : view.findChildren<QLabel*>()) {
            if (label->wordWrap())
                return label;
        }
        return nullptr;
    }

    // Lets the view's deferred refresh run and delivers the repaint it asked for.
    static void settle() {
        QApplication::processEvents();
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }

    const QLabel* heading() const { return view.findChildren<QLabel*>().value(0); }

    // Hands the view these figures, as the main window's source does.
    void hand(const StatsViewInput& input) {
        view.setSource([input] { return input; });
    }

    DecimalSeparatorGuard point{'.'};
    StatsView view;
};

TEST_F(StatsViewTest, ShowsTheFiguresOfTheWholeSeriesAndOfARange) {
    const struct {
        QList<double> values;
        const char* caption;
        const char* heading;
        const char* mean;
        const char* sd;
        const char* meanCi;
        const char* sdCi;
    } cases[] = {
        {kFive, "Whole series", "Whole series (5 shots, m/s)", "301.50 m/s", "2.57 m/s",
         "298.31 .. 304.69 m/s", "1.54 .. 7.37 m/s"},
        {kFive.mid(1, 3), "A-B range", "A-B range (3 shots, m/s)", "301.33 m/s", "3.57 m/s",
         "292.46 .. 310.21 m/s", "1.86 .. 22.45 m/s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        hand(Input(c.values, c.caption));
        view.refreshNow();
        EXPECT_EQ(heading()->text(), c.heading);
        EXPECT_EQ(shown("Count"), QString::number(c.values.size()));
        EXPECT_EQ(shown("Mean"), c.mean);
        EXPECT_EQ(shown("SD"), c.sd);
        EXPECT_EQ(shown("Mean 95 % CI"), c.meanCi);
        EXPECT_EQ(shown("SD 95 % CI"), c.sdCi);
        ASSERT_TRUE(sentence());
        EXPECT_TRUE(sentence()->text().startsWith(QString("With %1 shots the true SD").arg(c.values.size())));
    }
}

TEST_F(StatsViewTest, OneShotShowsDashesAndSaysWhy) {
    hand(Input({300.0}));
    view.refreshNow();
    EXPECT_EQ(shown("Mean"), "300.00 m/s");
    for (const char* caption : {"SD", "CV", "Mean 95 % CI", "SD 95 % CI"})
        EXPECT_EQ(shown(caption), "-") << caption;
    EXPECT_EQ(sentence()->text(), "With 1 shot there is no SD yet; it takes at least 2 shots.");
}

TEST_F(StatsViewTest, TenShotsOrMoreNeedNoSentence) {
    view.show();
    hand(Input(QList<double>(12, 300.0)));
    view.refreshNow();
    EXPECT_FALSE(sentence()->isVisible());
    EXPECT_EQ(shown("SD 95 % CI"), "0.00 .. 0.00 m/s");
}

TEST_F(StatsViewTest, CtrlCCopiesTheFiguresAsATable) {
    view.show();
    hand(Input(kFive));
    QApplication::clipboard()->clear();
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QApplication::clipboard()->text();
    const QStringList lines = copied.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 10) << copied.toStdString();
    EXPECT_EQ(lines[0], "Whole series (5 shots, m/s)");
    EXPECT_EQ(lines[8], "Mean 95 % CI\t298.31\t304.69\tm/s");
    EXPECT_EQ(lines[9], "SD 95 % CI\t1.54\t7.37\tm/s");
}

TEST_F(StatsViewTest, ManyUpdatesBeforeTheEventLoopRunsCostOneRefreshAndOneRepaint) {
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QList<double> values;
    view.setSource([&values] { return Input(values); });
    settle();
    // Ten drains of 100 lines each; every line tells the view that the series grew.
    for (int drain = 0; drain < 10; ++drain) {
        const int refreshes = view.refreshCount();
        const int paints = view.chartPaintCount();
        for (int line = 0; line < 100; ++line) {
            values.append(300 + 5 * std::sin(values.size()));
            view.sourceChanged();
        }
        EXPECT_EQ(view.refreshCount(), refreshes) << drain; // nothing worked out while the lines come in
        settle();
        settle();
        EXPECT_EQ(view.refreshCount(), refreshes + 1) << drain;
        EXPECT_EQ(view.chartPaintCount(), paints + 2)
            << drain; // the trend chart and the histogram, once each
    }
    EXPECT_EQ(view.summary().count, 1000);
    EXPECT_EQ(shown("Count"), "1000");
}

TEST_F(StatsViewTest, ReadingTheFiguresRightAfterAnUpdateSeesTheUpdate) {
    hand(Input(kFive));
    EXPECT_EQ(view.summary().count, 5);
    EXPECT_TRUE(view.clipboardText().contains("Count\t5\t"));
}

TEST_F(StatsViewTest, HistogramBarsAppearWithShots) {
    const auto accentPixels = [&] {
        auto* histogram = view.findChild<QWidget*>("histogram");
        const QImage image = histogram->grab().toImage();
        QColor accent = histogram->palette().color(QPalette::Highlight);
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Bars are the accent at 150/255 over the base; any pixel near that blend counts.
                const QColor base = histogram->palette().color(QPalette::Base);
                const auto blend = [](int a, int b) { return (a * 150 + b * 105) / 255; };
                count += std::abs(c.red() - blend(accent.red(), base.red())) < 4 &&
                         std::abs(c.green() - blend(accent.green(), base.green())) < 4 &&
                         std::abs(c.blue() - blend(accent.blue(), base.blue())) < 4;
            }
        }
        return count;
    };
    view.show();
    view.refreshNow();
    EXPECT_EQ(accentPixels(), 0);
    hand(Input(kFive));
    view.refreshNow();
    EXPECT_GT(accentPixels(), 500);
}

TEST_F(StatsViewTest, WritesPicturesWhenAsked) {
    const QString folder = qEnvironmentVariable("VELORA_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "VELORA_SCREENSHOTS not set";
    QDir().mkpath(folder);
    StatsViewInput timed = Input({301.2, 298.7, 305.4, 299.9, 302.3, 300.8, 303.1});
    const QDateTime start(QDate(2026, 12, 15), QTime(8, 0, 0));
    for (int i = 0; i < timed.values.size(); ++i)
        timed.times.append(start.addSecs(i * i * 7 + 3 * i));
    QList<double> many;
    for (int i = 0; i < 1000; ++i)
        many.append(900 + 8 * std::sin(i * 0.7) + 0.01 * i + 5 * std::cos(i * 1.3));
    const struct {
        const char* name;
        StatsViewInput input;
    } pictures[] = {
        {"stats-seven-timed.png", timed},
        {"stats-range-1000.png", Input(many, "A-B range")},
        {"stats-empty.png", Input({})},
    };
    view.show();
    for (const auto& p : pictures) {
        hand(p.input);
        settle();
        EXPECT_TRUE(view.grab().save(folder + "/" + p.name)) << p.name;
    }
}

} // namespace
