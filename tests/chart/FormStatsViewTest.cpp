// The statistics window opened from the main window: what opens it, the shots it shows and its pace.
#include "ChartInput.h"
#include "FormFixture.h"
#include "settle.h"
#include "app/MemoBox.h"
#include "chart/StatsView.h"
#include "decimal_separator_guard.h"
#include "socat_pty.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>

namespace {

StatsView& OpenedView(TForm1& form) {
    form.companionWindows().OpenStatsView();
    Settle();
    StatsView* view = form.companionWindows().OpenedStatsView();
    EXPECT_NE(view, nullptr);
    view->refreshNow();
    return *view;
}

} // namespace

TEST(FormStatsView, ShowsTheWholeSeriesInTheDisplayUnit) {
    DecimalSeparatorGuard guard('.');
    FormFixture fixture;
    TForm1& form = fixture.form();
    fixture.feed(MeterLines(12, 300)); // 300 .. 311
    StatsView& view = OpenedView(form);

    const StatSummary& s = view.summary();
    EXPECT_EQ(s.count, 12);
    EXPECT_DOUBLE_EQ(s.mean, 305.5);
    EXPECT_DOUBLE_EQ(s.median, 305.5);
    EXPECT_DOUBLE_EQ(s.extremeSpread, 11);
    EXPECT_DOUBLE_EQ(s.meanAbsDeviation, 3);
    ASSERT_TRUE(s.sd.has_value());
    EXPECT_NEAR(*s.sd, 3.6056, 1e-4);
    ASSERT_TRUE(s.meanCi.has_value());
    EXPECT_NEAR(s.meanCi->lo, 305.5 - 2.2010 * 3.6056 / std::sqrt(12.0), 1e-3);
    const QString text = view.clipboardText();
    EXPECT_TRUE(text.startsWith("Whole series")) << text.toStdString();
    EXPECT_TRUE(text.contains(form.Label16->text().trimmed())) << text.toStdString();
}

TEST(FormStatsView, FollowsTheABRangeAndItsEnd) {
    DecimalSeparatorGuard guard('.');
    FormFixture fixture;
    TForm1& form = fixture.form();
    fixture.feed(MeterLines(12, 300));
    StatsView& view = OpenedView(form);

    form.CycleRange(); // shots 4..8: 303..307, as the grid shows
    Settle();
    view.refreshNow();
    EXPECT_EQ(view.summary().count, 5);
    EXPECT_EQ(form.Label8->text(), "5");
    EXPECT_DOUBLE_EQ(view.summary().mean, 305);
    EXPECT_DOUBLE_EQ(view.summary().extremeSpread, 4);
    EXPECT_TRUE(view.clipboardText().startsWith("A-B range"));

    form.CycleRange(); // off again: the whole series
    Settle();
    view.refreshNow();
    EXPECT_FALSE(form.rangeController().on());
    EXPECT_EQ(view.summary().count, 12);
}

TEST(FormStatsView, ClearEmptiesIt) {
    DecimalSeparatorGuard guard('.');
    FormFixture fixture;
    TForm1& form = fixture.form();
    fixture.feed({"300", "310"});
    StatsView& view = OpenedView(form);
    ASSERT_EQ(view.summary().count, 2);

    form.ButtonClearClick();
    Settle();
    view.refreshNow();
    EXPECT_EQ(view.summary().count, 0);
}

TEST(FormStatsView, FollowsAUnitSwitchWithAndWithoutConversion) {
    DecimalSeparatorGuard guard('.');
    for (const bool convert : {false, true}) {
        FormFixture fixture([&](const QString& dir) {
            WriteIni(dir + "/velora.ini", convert ? "[Settings]\r\nCNV=1\r\n" : "[Settings]\r\nCNV=0\r\n");
        });
        TForm1& form = fixture.form();
        fixture.feed({"300", "310"});
        StatsView& view = OpenedView(form);
        form.CheckBox1->setChecked(false); // to ft/s
        form.CheckBox1Click();
        Settle();
        view.refreshNow();
        EXPECT_NEAR(view.summary().mean, convert ? 305 / 0.3048 : 305, 1e-9) << convert;
        EXPECT_TRUE(view.clipboardText().contains("ft/s")) << view.clipboardText().toStdString();
    }
}

TEST(FormStatsView, DoubleClickOnTheGridAndCtrlIOpenIt) {
    FormFixture fixture;
    TForm1& form = fixture.form();
    EXPECT_TRUE(form.GridPanel1->toolTip().contains("Ctrl+I"));

    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.Label3, &click);
    Settle();
    ASSERT_NE(form.companionWindows().OpenedStatsView(), nullptr);
    EXPECT_TRUE(form.companionWindows().OpenedStatsView()->isVisible());
    form.companionWindows().OpenedStatsView()->close();
    Settle();
    EXPECT_EQ(form.companionWindows().OpenedStatsView(), nullptr); // closing lets it go

    QKeyEvent key(QEvent::KeyPress, Qt::Key_I, Qt::ControlModifier);
    QApplication::sendEvent(form.Memo1, &key);
    Settle();
    ASSERT_NE(form.companionWindows().OpenedStatsView(), nullptr);
    EXPECT_TRUE(form.companionWindows().OpenedStatsView()->isVisible());
}

TEST(FormStatsView, ThousandLinesInTenDrainsRepaintItOncePerDrain) {
    DecimalSeparatorGuard guard('.');
    FormFixture fixture;
    TForm1& form = fixture.form();
    StatsView& view = OpenedView(form);
    Settle();
    for (int drain = 0; drain < 10; ++drain) {
        const int refreshes = view.refreshCount();
        const int paints = view.chartPaintCount();
        fixture.feed(MeterLines(100, 300 + drain, 0.01));
        Settle();
        Settle();
        EXPECT_EQ(view.refreshCount(), refreshes + 1) << drain;
        EXPECT_EQ(view.chartPaintCount(), paints + 2)
            << drain; // the trend chart and the histogram, once each
    }
    EXPECT_EQ(view.summary().count, 1000);
}

TEST(FormStatsView, TenShotsFromASerialMeterWithTheViewOpen) {
    DecimalSeparatorGuard guard('.');
    std::unique_ptr<SocatPty> pty;
    FormFixture fixture([&](const QString& dir) {
        QDir().mkpath(dir + "/dev");
        pty = std::make_unique<SocatPty>(dir + "/dev");
    });
    ASSERT_TRUE(pty->ready());
    TForm1& form = fixture.form();
    form.resize(1100, 640);
    form.show();
    StatsView& view = OpenedView(form);
    ASSERT_TRUE(form.OpenSerialPort(true));

    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QList<double> velocities = {301.2, 298.7, 300.4, 302.9, 299.5, 300.8, 297.9, 301.7, 300.1, 299.2};
    for (double v : velocities)
        ASSERT_TRUE(pty->send(QByteArray::number(v, 'f', 1) + "\r\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.Memo1->lineCount() >= 10; }, 10000));
    Settle();
    Settle();

    EXPECT_EQ(view.summary().count, 10);
    EXPECT_NEAR(view.summary().mean, 300.24, 1e-6);
    ASSERT_EQ(form.shotSession().shotTimes().size(), 10);
    for (const QDateTime& time : form.shotSession().shotTimes())
        EXPECT_GE(time, before);

    // VELORA_SCREENSHOT_DIR keeps pictures of the window and the view for a look by eye.
    const QString pictures = qEnvironmentVariable("VELORA_SCREENSHOT_DIR", fixture.dir());
    EXPECT_TRUE(form.grab().save(pictures + "/window-with-stats.png"));
    EXPECT_TRUE(view.grab().save(pictures + "/stats-view.png"));
    form.CloseSerialPort();
}
