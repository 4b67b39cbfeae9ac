// The window's proportional layout: controls and fonts follow the client size; the BLE panel changes the
// height.
#include "FormFixture.h"
#include "app/MemoBox.h"
#include "chart/ChartWidget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int DesignWidth = 1002;
constexpr int DesignHeight = 560;
constexpr int MinimumClientHeight = 296;

// A shown window at design size.
class WindowLayout : public ::testing::Test {
protected:
    void SetUp() override {
        form().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
        QCoreApplication::processEvents();
        ASSERT_EQ(form().client->size(), QSize(DesignWidth, DesignHeight));
    }
    TForm1& form() { return fixture.form(); }
    void resizeClient(int width, int height) {
        form().resize(form().size() + QSize(width, height) - form().client->size());
        QCoreApplication::processEvents();
        ASSERT_EQ(form().client->size(), QSize(width, height));
    }

    FormFixture fixture;
};

int PointSize(const QWidget* widget) {
    return widget->font().pointSize();
}

// Counts resize events of one widget and runs an action at the first.
class ResizeWatch : public QObject {
public:
    ResizeWatch(QWidget* widget, std::function<void()> first) : action(std::move(first)) {
        widget->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Resize)
            return false;
        if (++count == 1 && action)
            action();
        return false;
    }

private:
    std::function<void()> action;
};

} // namespace

TEST_F(WindowLayout, TwiceTheSizeDoublesControlsAndFonts) {
    const int velocityFont = form().layoutFigures().baseVelocityFont.pointSize();
    resizeClient(2 * DesignWidth, 2 * DesignHeight);
    EXPECT_EQ(form().Chart1->geometry(), QRect(492, 616, 1492, 414));
    EXPECT_EQ(form().Memo1->geometry(), QRect(16, 88, 440, 942));
    EXPECT_EQ(form().Panel1->geometry(), QRect(0, 1040, 2004, 80));
    EXPECT_EQ(form().Edit2->geometry(), QRect(16, 14, 300, 52)); // inside Panel1
    EXPECT_EQ(form().GridPanel1->geometry(), QRect(1344, 88, 640, 408));
    EXPECT_EQ(PointSize(form().Label20), 18);
    EXPECT_EQ(PointSize(form().Memo1), 22);
    EXPECT_EQ(PointSize(form().Label9), 30); // a caption the grid places
    EXPECT_EQ(PointSize(form().Label3), 32);
    EXPECT_EQ(PointSize(form().Label2), 2 * velocityFont);

    resizeClient(DesignWidth, DesignHeight);
    EXPECT_EQ(form().Chart1->geometry(), QRect(246, 308, 746, 207));
    EXPECT_EQ(PointSize(form().Label20), 9);
    EXPECT_EQ(PointSize(form().Label2), velocityFont);
}

TEST_F(WindowLayout, ThreeTimesAsWideKeepsHeightsAndControlFonts) {
    const int velocityFont = form().layoutFigures().baseVelocityFont.pointSize();
    resizeClient(3 * DesignWidth, DesignHeight);
    EXPECT_EQ(form().Chart1->geometry(), QRect(738, 308, 2238, 207));
    EXPECT_EQ(form().Memo1->geometry(), QRect(24, 44, 660, 471));
    EXPECT_EQ(form().Label2->geometry(), QRect(738, 40, 990, 106));
    EXPECT_EQ(PointSize(form().Label20), 9);
    EXPECT_EQ(PointSize(form().Memo1), 11);
    EXPECT_EQ(PointSize(form().Label9), 15);
    // The big read-out may grow (up to twice), as far as its unchanged height lets its text fit.
    EXPECT_GE(PointSize(form().Label2), velocityFont);
    EXPECT_LE(PointSize(form().Label2), 2 * velocityFont);
}

// Half the design height lies below the window's minimum, so the shrinking is checked at the minimum.
TEST_F(WindowLayout, TheMinimumHeightShrinksFontsToSixPointsAtLeast) {
    resizeClient(DesignWidth, MinimumClientHeight);
    EXPECT_EQ(form().Chart1->geometry(), QRect(246, 163, 746, 109)); // 162.8 and 109.4 round
    EXPECT_EQ(PointSize(form().Label20), 6);                         // 4.8 -> 5 -> 6
    EXPECT_EQ(PointSize(form().Memo1), 6);                           // 5.8 -> 6
    EXPECT_EQ(PointSize(form().Label9), 8);                          // 7.9 -> 8
}

TEST_F(WindowLayout, TheClientStopsAtTheMinimumHeight) {
    for (const QSize asked : {QSize(DesignWidth, DesignHeight / 2), QSize(800, 100)}) {
        form().resize(form().size() + asked - form().client->size());
        QCoreApplication::processEvents();
        EXPECT_EQ(form().client->size(), QSize(asked.width(), MinimumClientHeight));
        EXPECT_EQ(form().Chart1->height(), 109);
        EXPECT_GE(PointSize(form().Label20), 6);
        EXPECT_GE(PointSize(form().Label9), 8);
    }
}

TEST_F(WindowLayout, TheChartTextsFollowTheWindowSize) {
    const auto labelHeight = [this] {
        const QVector<ChartAxisLabel> labels = form().Chart1->axisLabels(ChartAxisId::Left);
        return labels.isEmpty() ? 0 : labels.front().rect.height();
    };
    const int design = labelHeight();
    ASSERT_GT(design, 0);
    EXPECT_EQ(form().Chart1->textScale(), 1);

    resizeClient(2 * DesignWidth, 2 * DesignHeight);
    EXPECT_DOUBLE_EQ(form().Chart1->textScale(), 2);
    EXPECT_GE(labelHeight(), 2 * design - 2);

    resizeClient(DesignWidth, MinimumClientHeight); // like the captions: shrunk, but not below six points
    EXPECT_LT(form().Chart1->textScale(), 1);
    EXPECT_GE(form().Chart1->textScale() * form().Chart1->font().pointSize(), 6);

    resizeClient(DesignWidth, DesignHeight);
    EXPECT_EQ(labelHeight(), design);
}

TEST_F(WindowLayout, HidingTheBlePanelTakesItsHeightOffTheWindow) {
    EXPECT_EQ(form().layoutFigures().heightWithPanel, 560);
    EXPECT_EQ(form().layoutFigures().heightWithoutPanel, 525);

    form().Panel1->hide();
    form().SetLayoutBaseHeight(false);
    EXPECT_EQ(form().client->height(), 525);
    EXPECT_EQ(form().layoutFigures().baseClientHeight, 525);
    EXPECT_EQ(form().Chart1->geometry(), QRect(246, 308, 746, 207));

    form().Panel1->show();
    form().SetLayoutBaseHeight(true);
    EXPECT_EQ(form().client->height(), 560);
    EXPECT_EQ(form().Chart1->geometry(), QRect(246, 308, 746, 207));
    EXPECT_EQ(form().Panel1->geometry(), QRect(0, 520, 1002, 40));

    // On a window twice the size the panel's share goes in proportion.
    resizeClient(2 * DesignWidth, 2 * DesignHeight);
    form().Panel1->hide();
    form().SetLayoutBaseHeight(false);
    EXPECT_EQ(form().client->height(), 1050);
    EXPECT_EQ(form().Chart1->geometry(), QRect(492, 616, 1492, 414));
}

TEST(WindowLayoutAtStart, AWindowCreatedWithoutTheBlePanelStartsWithoutItsHeight) {
    FormFixture fixture([](const QString& dir) { WriteIni(dir + "/velora.ini", "[BLE]\r\nBLEP=0\r\n"); });
    TForm1& form = fixture.form();
    EXPECT_TRUE(form.Panel1->isHidden());
    EXPECT_EQ(form.client->size(), QSize(DesignWidth, 525));
    EXPECT_EQ(form.layoutFigures().baseClientWidth, DesignWidth);
    EXPECT_EQ(form.layoutFigures().heightWithPanel, 560);
    EXPECT_EQ(form.layoutFigures().baseClientHeight, 525);
    EXPECT_EQ(form.Chart1->geometry(), QRect(246, 308, 746, 207));
}

TEST_F(WindowLayout, ASizeChangeDuringAPassStartsNoNestedPass) {
    // Memo1 is laid out before the chart; a size change at that moment must not lay the chart out in between.
    ResizeWatch memo(form().Memo1, [this] { form().resize(3 * DesignWidth, 3 * DesignHeight); });
    ResizeWatch chart(form().Chart1, {});
    form().resize(2 * DesignWidth, 2 * DesignHeight);
    EXPECT_EQ(chart.count, 1);
    EXPECT_EQ(form().Chart1->geometry(), QRect(492, 616, 1492, 414));
    EXPECT_FALSE(form().layoutFigures().busy);

    // The next change lays the window out again.
    resizeClient(DesignWidth, DesignHeight);
    EXPECT_EQ(form().Chart1->geometry(), QRect(246, 308, 746, 207));
}

TEST_F(WindowLayout, MaximizeAndRestoreLayTheWindowOut) {
    form().showMaximized();
    QCoreApplication::processEvents();
    const QSize client = form().client->size();
    ASSERT_NE(client, QSize(DesignWidth, DesignHeight));
    const double sx = double(client.width()) / DesignWidth;
    const double sy = double(client.height()) / DesignHeight;
    EXPECT_EQ(form().Chart1->geometry(), QRect(int(std::lround(246 * sx)), int(std::lround(308 * sy)),
                                               int(std::lround(746 * sx)), int(std::lround(207 * sy))));
    form().showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(form().client->size(), QSize(DesignWidth, DesignHeight));
    EXPECT_EQ(form().Chart1->geometry(), QRect(246, 308, 746, 207));
}

// Writes pictures of the window for a person to look at; runs only when VELORA_SCREENSHOTS names a folder.
TEST_F(WindowLayout, WritesPicturesWhenAsked) {
    const QString folder = qEnvironmentVariable("VELORA_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "VELORA_SCREENSHOTS not set";
    QDir().mkpath(folder);
    QStringList shots;
    for (int i = 0; i < 40; ++i)
        shots.append(QString::number(300 + 8 * std::sin(i * 0.7) + (i % 5)));
    for (const QString& shot : shots)
        fixture.feed({shot});
    resizeClient(2 * DesignWidth, 2 * DesignHeight);
    EXPECT_TRUE(form().grab().save(folder + "/window-double-size.png"));
    resizeClient(DesignWidth, DesignHeight);
    form().ShowBlePanel(false, false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form().grab().save(folder + "/window-without-ble-panel.png"));
}
