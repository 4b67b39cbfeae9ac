// LOAD and CMP of other chronographs' files through the window: one string straight in, the question for
// several, the display unit, refusals, and CMP against a live series.
#include "FormFixture.h"
#include "chart/ChartWidget.h"
#include "app/MemoBox.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

QString SamplePath(const QString& name) {
    return QStringLiteral(VELORA_IMPORT_SAMPLES "/") + name;
}

#define REQUIRE_SAMPLES()                                                                                    \
    if (!QDir(QStringLiteral(VELORA_IMPORT_SAMPLES)).exists())                                               \
    GTEST_SKIP() << "sample folder " VELORA_IMPORT_SAMPLES " is missing"

void LoadSample(FormFixture& fixture, const QString& name) {
    fixture.prompts().openAnswers.push_back(SamplePath(name));
    fixture.form().Button2Click();
}

} // namespace

TEST(LoadDeviceFile, OneStringLoadsWithoutAQuestionInTheDisplayUnit) {
    REQUIRE_SAMPLES();
    const struct {
        bool metric;
        QStringList lines;
        double mean;
    } cases[] = {
        {true, {"801.93", "809.24", "803.45"}, (2631 + 2655 + 2636) / 3.0 * 0.3048},
        {false, {"2631", "2655", "2636"}, (2631 + 2655 + 2636) / 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.metric);
        FormFixture fixture;
        TForm1& form = fixture.form();
        form.CheckBox1->setChecked(c.metric);
        LoadSample(fixture, "labradar_SR0004_Report.csv");

        EXPECT_TRUE(fixture.prompts().stringQuestions.isEmpty());
        EXPECT_TRUE(fixture.prompts().messages.isEmpty());
        EXPECT_EQ(form.Memo1->lines(), c.lines);
        EXPECT_EQ(form.shotSession().stats().count, 3);
        EXPECT_NEAR(form.shotSession().stats().mean, c.mean, 1e-9);
        EXPECT_EQ(form.activeSeries->count(), 3);
        EXPECT_EQ(form.shotSession().peekShotNumber(), 4);
        EXPECT_EQ(form.Label20->text(), "LOAD: LabRadar report, 3 added");
    }
}

TEST(LoadDeviceFile, SeveralStringsAskAndTakeTheAnswer) {
    REQUIRE_SAMPLES();
    const struct {
        std::optional<int> answer;
        QStringList lines;
        const char* status;
    } cases[] = {
        {0, {"341.38", "344.73"}, "LOAD: ProChrono export, 2 added"},
        {1, {"350.82", "354.48"}, "LOAD: ProChrono export, 2 added"},
        {kAllStrings, {"341.38", "344.73", "350.82", "354.48"}, "LOAD: ProChrono export, 4 added"},
        {std::nullopt, {"700"}, "LIVE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.value_or(-99));
        FormFixture fixture;
        TForm1& form = fixture.form();
        if (!c.answer)
            fixture.feed({"700"});
        form.Label20->setText("LIVE");
        fixture.prompts().stringAnswers.push_back(c.answer);
        LoadSample(fixture, "prochrono_digital_link_rows.csv");

        ASSERT_EQ(fixture.prompts().stringQuestions.size(), 1);
        const StringChoiceQuestion& question = fixture.prompts().stringQuestions.front();
        EXPECT_EQ(question.caption, "LOAD: ProChrono export");
        EXPECT_EQ(question.unit, "m/s");
        ASSERT_EQ(question.rows.size(), 2);
        EXPECT_EQ(question.rows[0].name, "Load A");
        EXPECT_EQ(question.rows[0].date, "2021-05-02 10:30");
        EXPECT_EQ(question.rows[0].count, 2);
        EXPECT_EQ(question.rows[0].mean, "343.05");
        EXPECT_EQ(question.rows[1].name, "Load B");
        EXPECT_EQ(form.Memo1->lines(), c.lines);
        EXPECT_EQ(form.Label20->text(), c.status);
    }
}

TEST(LoadDeviceFile, LoadedStringsFollowTheListedShots) {
    REQUIRE_SAMPLES();
    FormFixture fixture;
    TForm1& form = fixture.form();
    fixture.feed({"830"});
    fixture.prompts().stringAnswers.push_back(1);
    LoadSample(fixture, "magnetospeed_v3_LOG.csv");

    EXPECT_EQ(form.Memo1->lines(), QStringList({"830", "830", "835"}));
    EXPECT_EQ(form.shotSession().stats().count, 3);
    EXPECT_EQ(form.shotFiles().autosave().base, QStringList({"830", "830", "835"}));
    EXPECT_EQ(form.Label20->text(), "LOAD: MagnetoSpeed log, 2 added");
}

TEST(LoadDeviceFile, RefusedFileShowsTheReasonAndKeepsTheList) {
    REQUIRE_SAMPLES();
    FormFixture fixture;
    TForm1& form = fixture.form();
    fixture.feed({"812"});
    LoadSample(fixture, "labradar_SR0004_TRK_Shot0001_Track.csv");

    ASSERT_EQ(fixture.prompts().messages.size(), 1);
    EXPECT_FALSE(fixture.prompts().messages.front().isEmpty());
    EXPECT_EQ(form.Memo1->lines(), QStringList({"812"}));
    EXPECT_EQ(form.shotSession().stats().count, 1);
}

TEST(CmpDeviceFile, LabRadarStringIsSubtractedFromTheLiveSeries) {
    REQUIRE_SAMPLES();
    FormFixture fixture;
    TForm1& form = fixture.form();
    fixture.feed({"810", "800", "803.4528", "790"});
    fixture.prompts().openAnswers.push_back(SamplePath("labradar_SR0004_Report.csv"));
    form.SpeedButton6->click();
    QCoreApplication::sendPostedEvents(&form);

    EXPECT_TRUE(fixture.prompts().messages.isEmpty());
    // The file's m/s: 801.9288, 809.244, 803.4528 (the list shows two decimals); the fourth live shot has no
    // partner.
    EXPECT_EQ(form.Memo1->lines(), QStringList({"8.07", "-9.24", "0", "790"}));
    EXPECT_EQ(form.Label20->text(), "CMP: Memo - labradar_SR0004_Report.csv");
    EXPECT_EQ(static_cast<int>(form.shotSession().shownKind()), 2);
}

TEST(CmpDeviceFile, CancelledQuestionShowsNothing) {
    REQUIRE_SAMPLES();
    FormFixture fixture;
    TForm1& form = fixture.form();
    fixture.feed({"300", "310"});
    fixture.prompts().openAnswers.push_back(SamplePath("prochrono_digital_link_rows.csv"));
    form.SpeedButton6->click();
    QCoreApplication::sendPostedEvents(&form);

    EXPECT_EQ(fixture.prompts().stringQuestions.size(), 1);
    EXPECT_EQ(fixture.prompts().stringQuestions.front().caption, "CMP: ProChrono export");
    EXPECT_EQ(form.Memo1->lines(), QStringList({"300", "310"}));
    EXPECT_EQ(static_cast<int>(form.shotSession().shownKind()), 0);
    EXPECT_FALSE(form.toolRunner().listLocked());
}
