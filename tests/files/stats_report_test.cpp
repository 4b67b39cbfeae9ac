/*
 * Tests the path from a shot file to a line of statistics: finding the velocity unit, reading the
 * strings in metres per second, and printing one tab-separated row for each string. Reading turns
 * file units into metres per second and the report turns them into the chosen unit, so both
 * directions use the same unit sizes. A unit found in a saved CSV outranks the one passed by the
 * caller, which serves text files and CSV files without a label. The report itself gets its reader
 * as a function, so its error handling is tested without touching the disk.
 */
#include "files/stats_report.h"

#include "files/import_load.h"
#include "support/file_bytes.h"
#include "support/saved_shot_file.h"

#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

// Deliberately not in ascending order, so that a reader that sorted the shots would fail the list
// comparisons.
const QStringList kShots = {"100", "300", "200"};

// Each test gets its own temporary folder, which is deleted with its contents when the fixture
// goes away.
class StatsReportTest : public ::testing::Test {
protected:
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        WriteFileBytes(path, bytes);
        return path;
    }
    // The unit matters only for files that do not state their own.
    ShotStringsRead Read(const QString& path, SpeedUnit txtUnit = SpeedUnit::MetresPerSecond) {
        return ReadAnyShotStrings(path, txtUnit);
    }

    QTemporaryDir dir;
};

} // namespace

TEST(SpeedUnits, NamesAndSizes) {
    const struct {
        const char* name;
        SpeedUnit unit;
        double metresPerSecond;
    } cases[] = {
        {"m/s", SpeedUnit::MetresPerSecond, 1},
        {"ft/s", SpeedUnit::FeetPerSecond, 0.3048},
        {"km/h", SpeedUnit::KilometresPerHour, 1 / 3.6},
        {"mph", SpeedUnit::MilesPerHour, 0.44704},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(SpeedUnitFromName(c.name), c.unit) << c.name;
        EXPECT_EQ(SpeedUnitName(c.unit), c.name);
        // The sizes are compared with a tolerance because 1 / 3.6 has no exact binary form.
        EXPECT_NEAR(MetresPerSecondPer(c.unit), c.metresPerSecond, 1e-12) << c.name;
    }
    // Names must match exactly: other capitals, common short forms and a trailing blank are
    // refused.
    for (const char* wrong : {"", "M/S", "fps", "kmh", "m/s "})
        EXPECT_FALSE(SpeedUnitFromName(wrong).has_value()) << wrong;
}

TEST(SpeedUnits, TheWindowsUnit) {
    // The first flag picks metric or imperial and a last number above 0 picks the larger unit, so
    // both 1 and 2 give km/h or mph. The middle flag, Mix, does not change the speed unit.
    EXPECT_EQ(SpeedUnitOf({true, false, 0}), SpeedUnit::MetresPerSecond);
    EXPECT_EQ(SpeedUnitOf({true, true, 2}), SpeedUnit::KilometresPerHour);
    EXPECT_EQ(SpeedUnitOf({false, false, 0}), SpeedUnit::FeetPerSecond);
    EXPECT_EQ(SpeedUnitOf({false, true, 1}), SpeedUnit::MilesPerHour);
}

// Units ticked or not, Mix ticked or not, small or large units: the weight column says g, gr, kg or lb.
TEST_F(StatsReportTest, SavedCsvVelocityUnitComesFromItsUnitsAndWeightColumns) {
    // The weight label alone cannot settle the unit: gr appears with both m/s and ft/s, and kg
    // with both km/h and mph. It only tells small units (g, gr) from large ones (kg, lb); the
    // units column has to supply the rest.
    const struct {
        UnitState units;
        const char* weight;
        SpeedUnit expected;
    } cases[] = {
        {{true, false, 0}, "g", SpeedUnit::MetresPerSecond},
        {{true, true, 0}, "gr", SpeedUnit::MetresPerSecond},
        {{true, false, 1}, "kg", SpeedUnit::KilometresPerHour},
        {{true, false, 2}, "kg", SpeedUnit::KilometresPerHour},
        {{true, true, 1}, "lb", SpeedUnit::KilometresPerHour},
        {{false, false, 0}, "gr", SpeedUnit::FeetPerSecond},
        {{false, true, 0}, "g", SpeedUnit::FeetPerSecond},
        {{false, false, 1}, "lb", SpeedUnit::MilesPerHour},
        {{false, true, 1}, "kg", SpeedUnit::MilesPerHour},
    };
    // A file of one shot has its unit on its only data row, the fourth line and the last.
    for (const QStringList& shots : {kShots, QStringList{"250"}}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(shots.size());
            const QByteArray bytes = SavedCsvBytes(shots, c.units);
            // Checks the written file first, so that a change in the writer is not mistaken for a
            // fault in the reader.
            ASSERT_TRUE(bytes.contains(QByteArray("Weight [ ") + c.weight)) << c.weight;
            // ft/s is passed on purpose and must be ignored: in the metric rows a shot of 100 has
            // to stay 100 and not become 30.48.
            const ShotStringsRead read = Read(Write("shots.csv", bytes), SpeedUnit::FeetPerSecond);
            ASSERT_TRUE(read.ok) << read.error.toStdString();
            ASSERT_EQ(read.strings.size(), 1);
            EXPECT_TRUE(read.strings[0].name.isEmpty());
            // For example, 250 in a file saved in mph is expected as 250 * 0.44704 = 111.76 m/s.
            const double factor = MetresPerSecondPer(c.expected);
            QList<double> expected;
            for (const QString& shot : shots)
                expected.append(shot.toDouble() * factor);
            EXPECT_EQ(read.strings[0].metresPerSecond, expected)
                << SpeedUnitName(c.expected).toStdString() << " from " << c.weight;
        }
    }
}

TEST_F(StatsReportTest, TxtAndUnlabelledCsvAreInTheInputUnit) {
    // Covers a byte order mark, Windows line ends and an extension in capitals at once. The line
    // "note" holds no velocity and is passed over, leaving two shots.
    const QString txt = Write("shots.TXT", "\xEF\xBB\xBF"
                                           "812.5\r\n"
                                           "note\r\n"
                                           "799\r\n");
    const ShotStringsRead read = Read(txt, SpeedUnit::FeetPerSecond);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.strings.at(0).metresPerSecond, QList<double>({812.5 * 0.3048, 799 * 0.3048}));

    // No weight or units column here, so the caller's km/h applies. The decimal comma in 810,5 is
    // read as 810.5 because tabs separate the cells.
    const QString bare = Write("bare.csv", "Nr\tV\tE\r\n\r\n\r\n1\t800\t0\r\n2\t810,5\t0\r\n");
    EXPECT_EQ(CsvSpeedUnit({"Nr\tV", "", "", "1\t800"}), std::nullopt);
    const ShotStringsRead csv = Read(bare, SpeedUnit::KilometresPerHour);
    ASSERT_TRUE(csv.ok);
    EXPECT_EQ(csv.strings.at(0).metresPerSecond, QList<double>({800 / 3.6, 810.5 / 3.6}));
}

TEST_F(StatsReportTest, FilesWithoutShotsFailWithTheirReason) {
    // The reason is only a part of the expected message. The first entry needs its length of 16
    // given, since the bytes contain zeros and the text would otherwise end at the first one. In
    // the second, the lone byte E9 is not valid UTF-8.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"binary.csv", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "binary"},
        {"latin1.txt", "812\xe9\r\n", "binary"},
        {"shopping.txt", "Shopping list\r\n2 apples\r\n3 pears\r\nmilk 1l\r\n", "Not a shot file"},
        {"empty.csv", SavedCsvBytes({}, {}), "no shot velocities"},
        {"words.txt", "nothing here\r\n", "no shot velocities"},
    };
    for (const auto& c : cases) {
        const ShotStringsRead read = Read(Write(c.name, c.bytes));
        EXPECT_FALSE(read.ok) << c.name;
        EXPECT_TRUE(read.error.contains(c.reason)) << c.name << ": " << read.error.toStdString();
    }
    const ShotStringsRead missing = Read(dir.filePath("missing.csv"));
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.error.contains("No such file")) << missing.error.toStdString();
    // A folder in place of a file has to fail as well.
    EXPECT_FALSE(Read(dir.path()).ok);
}

TEST(StatsReport, RowsInTheChosenUnitWithTwoDecimals) {
    // The first string has mean 200 and deviations of 100, 100 and 0, so sd is the root of 20000 /
    // 2, which is 100; dividing by n would give 81.65. The spread es is 300 - 100 = 200 and cv is
    // 100 / 200 = 50 %. The tab and line break in the second name must turn into spaces, or they
    // would add cells or split the row.
    const QList<ShotString> strings = {{"", {100, 300, 200}}, {"Load\t2\nB", {250}}};
    EXPECT_EQ(StatsReportHeader(), "file\tstring\tshots\tmean\tsd\tes\tmin\tmax\tmedian\tcv\tunit");
    EXPECT_EQ(StatsReportRows("a.csv", strings, SpeedUnit::MetresPerSecond),
              QStringList({"a.csv\t\t3\t200.00\t100.00\t200.00\t100.00\t300.00\t200.00\t50.00\tm/s",
                           "a.csv\tLoad 2 B\t1\t250.00\t0.00\t0.00\t250.00\t250.00\t250.00\t0.00\tm/s"}));
    // Every speed is divided by the size of the unit, so 200 / 0.3048 gives 656.17, while cv is a
    // ratio and stays 50.00.
    EXPECT_EQ(StatsReportRows("a.csv", {strings[0]}, SpeedUnit::FeetPerSecond),
              QStringList({"a.csv\t\t3\t656.17\t328.08\t656.17\t328.08\t984.25\t656.17\t50.00\tft/s"}));
    EXPECT_EQ(StatsReportRows("a.csv", {strings[0]}, SpeedUnit::KilometresPerHour),
              QStringList({"a.csv\t\t3\t720.00\t360.00\t720.00\t360.00\t1080.00\t720.00\t50.00\tkm/h"}));
    EXPECT_EQ(StatsReportRows("a.csv", {strings[0]}, SpeedUnit::MilesPerHour),
              QStringList({"a.csv\t\t3\t447.39\t223.69\t447.39\t223.69\t671.08\t447.39\t50.00\tmph"}));
}

// The interval bounds were computed with SciPy (t and chi-square quantiles at 95 %).
TEST(StatsReport, IntervalColumnsFollowTheUnitAndNeedTwoShots) {
    const QList<ShotString> strings = {{"", {100, 300, 200}}, {"one", {250}}};
    EXPECT_EQ(StatsReportHeader(true), StatsReportHeader() + "\tmean_lo\tmean_hi\tsd_lo\tsd_hi");
    const QStringList rows = StatsReportRows("a.csv", strings, SpeedUnit::MetresPerSecond, true);
    ASSERT_EQ(rows.size(), 2);
    // With two degrees of freedom t is about 4.303, so the mean is 200 plus or minus 4.303 * 100 /
    // sqrt(3) = 248.41. The lower bound is printed as it falls, below zero.
    EXPECT_TRUE(rows[0].endsWith("\tm/s\t-48.41\t448.41\t52.07\t628.47")) << rows[0].toStdString();
    // A single shot has no degree of freedom left for an interval, so dashes fill the four cells
    // and the column count stays the same.
    EXPECT_TRUE(rows[1].endsWith("\tm/s\t-\t-\t-\t-")) << rows[1].toStdString();
    // The same string in ft/s: every bound scales with the unit.
    const QStringList feet = StatsReportRows("a.csv", {strings[0]}, SpeedUnit::FeetPerSecond, true);
    EXPECT_TRUE(feet[0].endsWith("\tft/s\t-158.84\t1471.17\t170.82\t2061.92")) << feet[0].toStdString();
}

TEST(StatsReport, UnreadableFilesGoToErrorsAndTheOthersStillPrint) {
    // Stands in for the file reader: it fails for one name only and uses the path as the string's
    // name, which is why each path appears twice in its row.
    const ShotStringReader read = [](const QString& path) {
        ShotStringsRead result;
        result.ok = path != "bad.csv";
        if (result.ok)
            result.strings = {{path, {800, 810}}};
        else
            result.error = "broken";
        return result;
    };
    QString outText;
    QString errText;
    QTextStream out(&outText);
    QTextStream err(&errText);
    // One unreadable file makes the result 1, yet two.csv after it is still reported.
    EXPECT_EQ(WriteStatsReport({"one.csv", "bad.csv", "two.csv"}, read, SpeedUnit::MetresPerSecond, out, err),
              1);
    // Header, two rows and the empty piece after the last line end make four, so bad.csv left no
    // row.
    EXPECT_EQ(outText.split('\n').size(), 4);
    EXPECT_TRUE(outText.startsWith(StatsReportHeader() + "\none.csv\tone.csv\t2\t805.00"));
    EXPECT_TRUE(outText.contains("\ntwo.csv\ttwo.csv\t2\t805.00"));
    EXPECT_EQ(errText, "velora: bad.csv: broken\n");

    // Both streams keep writing into these strings, so they are emptied to judge the second run
    // alone.
    outText.clear();
    errText.clear();
    EXPECT_EQ(WriteStatsReport({"one.csv"}, read, SpeedUnit::MetresPerSecond, out, err), 0);
    EXPECT_TRUE(errText.isEmpty());
}
