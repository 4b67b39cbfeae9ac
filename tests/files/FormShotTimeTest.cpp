// Shot times in the window: stamped on arrival, kept through the cap, written to CSV on request and loaded
// back.
#include "FormFixture.h"
#include "app/MemoBox.h"
#include "chart/ChartWidget.h"
#include "decimal_separator_guard.h"
#include "files/shot_time.h"

#include <QFile>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

QStringList FileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString SaveCsv(FormFixture& fixture, const QString& name) {
    const QString path = fixture.dir() + '/' + name;
    fixture.prompts().saveAnswers.push_back(path);
    fixture.form().ButtonSaveClick();
    return path;
}

void UseShotTime(const QString& dir, const QString& value) {
    WriteIni(dir + "/velora.ini", "[Settings]\r\nMU=10\r\nTXT=0\r\nShotTime=" + value + "\r\n");
}

QDateTime Seconds(QDateTime time) {
    time.setTime(QTime(time.time().hour(), time.time().minute(), time.time().second()));
    return time;
}

} // namespace

TEST(ShotTimes, LiveShotsCarryTheirArrivalTime) {
    FormFixture fixture;
    TForm1& form = fixture.form();
    const QDateTime before = QDateTime::currentDateTime();
    fixture.feed({"300", "junk", "301"});
    const QDateTime after = QDateTime::currentDateTime();

    ASSERT_EQ(form.ShotTimes.size(), 2);
    ASSERT_EQ(form.ShotSeries.size(), 2u);
    for (const QDateTime& time : form.ShotTimes) {
        EXPECT_GE(time, before);
        EXPECT_LE(time, after);
    }
    EXPECT_EQ(form.ChartPointTime(1), form.ShotTimes[1]);

    form.ButtonClearClick();
    EXPECT_TRUE(form.ShotTimes.isEmpty());
    EXPECT_FALSE(form.ChartPointTime(0).isValid());
}

TEST(ShotTimes, TheCapCutsValuesAndTimesTogether) {
    FormFixture fixture;
    TForm1& form = fixture.form();
    const QDateTime start(QDate(2026, 12, 15), QTime(8, 0, 0));
    for (int i = 0; i < 10101; ++i)
        form.AppendShotValue(300 + i % 7, start.addSecs(i));

    ASSERT_EQ(form.ShotSeries.size(), 10000u);
    ASSERT_EQ(form.ShotTimes.size(), 10000);
    EXPECT_EQ(form.ShotTimes.front(), start.addSecs(101)); // shot 102 is the oldest kept
    EXPECT_EQ(form.ShotTimes.back(), start.addSecs(10100));
    EXPECT_NEAR(form.ToDisplayVelocity(form.ShotSeries.front()), 300 + 101 % 7, 1e-9);
}

TEST(ShotTimes, CsvHasNoTimeColumnByDefault) {
    for (const QString& setting : {QString(), QStringLiteral("0")}) {
        FormFixture fixture([&](const QString& dir) {
            if (!setting.isEmpty())
                UseShotTime(dir, setting);
        });
        fixture.feed({"300", "301"});
        const QStringList lines = FileLines(SaveCsv(fixture, "plain.csv"));
        ASSERT_GE(lines.size(), 5) << setting.toStdString();
        EXPECT_EQ(CsvTimeColumn(lines[0]), -1);
        EXPECT_FALSE(lines.join('\n').contains(QDate::currentDate().toString(Qt::ISODate)));
    }
}

TEST(ShotTimes, CsvTimeColumnRoundTripsThroughLoad) {
    const DecimalSeparatorGuard point('.');
    FormFixture fixture([](const QString& dir) { UseShotTime(dir, "1"); });
    TForm1& form = fixture.form();
    fixture.feed({"300", "305"});
    const QDateTime stamp(QDate(2026, 12, 15), QTime(8, 7, 4));
    form.ShotTimes[0] = stamp; // a known first time, the second one stays the arrival time
    const QList<QDateTime> saved = form.ShotTimes;

    const QStringList lines = FileLines(SaveCsv(fixture, "timed.csv"));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(CsvTimeColumn(lines[0]), 12);
    EXPECT_EQ(lines[3].split('\t').value(12), "2026-12-15T08:07:04");
    EXPECT_EQ(CsvRowTime(lines[4], 12), Seconds(saved[1]));

    form.ButtonClearClick();
    fixture.prompts().openAnswers.push_back(fixture.dir() + "/timed.csv");
    form.Button2Click();
    ASSERT_EQ(form.ShotSeries.size(), 2u);
    ASSERT_EQ(form.ShotTimes.size(), 2);
    EXPECT_EQ(form.ShotTimes[0], stamp);
    EXPECT_EQ(form.ShotTimes[1], Seconds(saved[1]));

    // Loading once more appends: the shots already listed keep their times beside the new ones.
    fixture.prompts().openAnswers.push_back(fixture.dir() + "/timed.csv");
    form.Button2Click();
    ASSERT_EQ(form.ShotTimes.size(), 4);
    EXPECT_EQ(form.ShotTimes[0], stamp);
    EXPECT_EQ(form.ShotTimes[2], stamp);
}

TEST(ShotTimes, HoverReadOutShowsTheTimeOnlyWhenTheShotHasOne) {
    const DecimalSeparatorGuard point('.');
    FormFixture fixture;
    TForm1& form = fixture.form();
    fixture.feed({"300", "310"});
    form.ShotTimes[0] = QDateTime(QDate(2026, 12, 15), QTime(9, 41, 7));
    form.ShotTimes[1] = QDateTime();

    form.ShowHoverReadout(form.Chart1->calcXPosValue(1), form.Chart1->calcYPosValue(300));
    EXPECT_TRUE(form.Label20->text().startsWith("Shot = 1 ")) << form.Label20->text().toStdString();
    EXPECT_TRUE(form.Label20->text().endsWith("     Time = 09:41:07")) << form.Label20->text().toStdString();

    form.ShowHoverReadout(form.Chart1->calcXPosValue(2), form.Chart1->calcYPosValue(310));
    EXPECT_TRUE(form.Label20->text().startsWith("Shot = 2 ")) << form.Label20->text().toStdString();
    EXPECT_FALSE(form.Label20->text().contains("Time")) << form.Label20->text().toStdString();
}
