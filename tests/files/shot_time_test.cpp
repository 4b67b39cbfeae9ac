/*
 * Tests how shot times travel as text: read from a setting, formatted, parsed, added as a CSV
 * column and read back beside the velocities. Most checks compare against local times built by one
 * helper, so they hold in whatever zone the machine runs; the clock change test pins its own zone.
 * The column tests send the output of both CSV writers through the time column, the byte encoder
 * and the decoder, then ask the velocity reader and the time reader for the same shots. Those two
 * readers have to agree on which lines count as shots, or times would slide onto the wrong
 * velocities.
 */
#include "files/shot_time.h"

#include "files/autosave.h"
#include "files/shot_file.h"
#include "files/shot_load.h"
#include "support/decimal_separator_guard.h"

#include "support/file_bytes.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

QDateTime Local(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// Sets the process time zone for one test and puts the old one back.
class TimeZoneGuard {
public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may not survive a change of the variable. The C library takes up the new zone with tzset.
    explicit TimeZoneGuard(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            previous = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZoneGuard() {
        if (previous)
            setenv("TZ", previous->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // A copy would restore the zone a second time, perhaps in the middle of another test.
    TimeZoneGuard(const TimeZoneGuard&) = delete;
    TimeZoneGuard& operator=(const TimeZoneGuard&) = delete;

private:
    // Empty when TZ was not set at all. The destructor then removes the variable, since an empty
    // TZ is not the same as a missing one.
    std::optional<std::string> previous;
};

TEST(ShotTime, SettingTakesAnyNonZeroValueAndIsOffByDefault) {
    QTemporaryDir temp;
    // The text "yes" is not a number and reads as off, and the key counts only inside [Settings].
    const struct {
        const char* content;
        bool on;
    } cases[] = {{"", false},
                 {"[Settings]\nShotTime=0\n", false},
                 {"[Settings]\nShotTime=1\n", true},
                 {"[Settings]\nShotTime=yes\n", false},
                 {"[Other]\nShotTime=1\n", false}};
    for (const auto& c : cases) {
        WriteFileBytes(temp.filePath("v.ini"), c.content);
        EXPECT_EQ(ReadShotTimeSetting(IniFile(temp.filePath("v.ini"))), c.on) << c.content;
    }
}

TEST(ShotTime, FormatsLocalTimeToTheSecond) {
    QDateTime t = Local(2026, 12, 15, 8, 7, 4);
    // Milliseconds are cut off, not rounded: 08:07:04.987 stays 08:07:04.
    t = t.addMSecs(987);
    EXPECT_EQ(FormatShotTime(t), "2026-12-15T08:07:04");
    EXPECT_EQ(FormatShotTime(Local(2027, 1, 2, 23, 59, 59)), "2027-01-02T23:59:59");
    // An invalid time becomes an empty text, which is also what a shot without a time leaves in
    // its cell.
    EXPECT_EQ(FormatShotTime(QDateTime()), "");
    // A time given in UTC is written as the local clock showed it.
    const QDateTime utc(QDate(2026, 6, 1), QTime(12, 0, 0), QTimeZone::utc());
    EXPECT_EQ(FormatShotTime(utc), utc.toLocalTime().toString("yyyy-MM-ddTHH:mm:ss"));
}

TEST(ShotTime, ParsesWhatItFormats) {
    // The samples include the leap day of 2000 at midnight and 2038-01-19 03:14:08, which in UTC
    // is one second past the range of a signed 32-bit time.
    for (const QDateTime& t :
         {Local(2026, 12, 15, 8, 7, 4), Local(2000, 2, 29, 0, 0, 0), Local(2038, 1, 19, 3, 14, 8)})
        EXPECT_EQ(ParseShotTime(FormatShotTime(t)), t) << FormatShotTime(t).toStdString();
}

TEST(ShotTime, ParsesOnlyFullSecondIsoTexts) {
    const QDateTime at = Local(2026, 12, 15, 8, 7, 4);
    // Blanks around the text are accepted. A space in place of the T, missing seconds, a fraction
    // of a second and days or hours that do not exist are refused, not repaired.
    const struct {
        const char* text;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"2026-12-15T08:07:04", at},
        {"  2026-12-15T08:07:04 ", at},
        {"2026-12-15 08:07:04", std::nullopt},
        {"2026-12-15T08:07", std::nullopt},
        {"2026-12-15T08:07:04.5", std::nullopt},
        {"2026-12-15", std::nullopt},
        {"2026-02-30T08:07:04", std::nullopt},
        {"2026-12-15T24:00:01", std::nullopt},
        {"15.12.2026 08:07:04", std::nullopt},
        {"", std::nullopt},
        {"metric", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseShotTime(c.text), c.expected) << c.text;
}

TEST(ShotTime, OffsetsAreTurnedIntoLocalTime) {
    // All three texts name this instant: 10:07:04 less two hours and 03:07:04 plus five hours are
    // both 08:07:04 UTC.
    const QDateTime utc(QDate(2026, 12, 15), QTime(8, 7, 4), QTimeZone::utc());
    for (const char* text :
         {"2026-12-15T08:07:04Z", "2026-12-15T10:07:04+02:00", "2026-12-15T03:07:04-05:00"}) {
        const auto parsed = ParseShotTime(text);
        ASSERT_TRUE(parsed) << text;
        // Comparing instants alone would also pass for a result left in UTC, so the time spec is
        // checked separately.
        EXPECT_EQ(parsed->timeSpec(), Qt::LocalTime) << text;
        EXPECT_EQ(parsed->toUTC(), utc) << text;
    }
}

TEST(ShotTime, RefusesALocalTimeSkippedByTheClockChange) {
    // In this zone the clocks jump from 02:00 to 03:00 on 2026-03-29, so 02:30 never happens that
    // night while 03:30 does. In a zone without that jump the first check would fail.
    TimeZoneGuard berlin("Europe/Berlin");
    EXPECT_FALSE(ParseShotTime("2026-03-29T02:30:00"));
    EXPECT_TRUE(ParseShotTime("2026-03-29T03:30:00"));
}

TEST(ShotTime, SplitsColumnsLikeTheReaders) {
    // A tab wins over a semicolon and a semicolon over a comma, so the comma in 300,5 stays a
    // decimal comma when another separator is present. Empty cells are kept, or later columns
    // would shift left.
    EXPECT_EQ(SplitCsvColumns("1\t300,5\t\t2026-12-15T08:07:04"),
              (QStringList{"1", "300,5", "", "2026-12-15T08:07:04"}));
    EXPECT_EQ(SplitCsvColumns("1;300,5;x"), (QStringList{"1", "300,5", "x"}));
    EXPECT_EQ(SplitCsvColumns("1,300"), (QStringList{"1", "300"}));
    EXPECT_EQ(SplitCsvColumns("300"), (QStringList{"300"}));
}

TEST(ShotTime, FindsTheTimeColumnAndReadsItsCells) {
    // Twelve columns, indexes 0 to 11, so an appended time column gets index 12.
    const QString header12 = "Nr\tV\tE\tVAVG\tVMAX\tVMIN\tdV\tSV\tEAVG\tWeight [ g  ]\tShots\tUnits";
    EXPECT_EQ(CsvTimeColumn(header12), -1);
    EXPECT_EQ(CsvTimeColumn(header12 + "\tTime"), 12);
    EXPECT_EQ(CsvTimeColumn("Nr;V;E; time "), 3);

    // Three cells and nine tabs make twelve cells; one more tab puts the time at index 12.
    const QString row = QString("2\t301.5\t45.46") + QString(9, '\t') + "\t2026-12-15T08:07:04";
    EXPECT_EQ(CsvRowTime(row, 12), Local(2026, 12, 15, 8, 7, 4));
    // No time comes from a column of -1, a row that ends too early, an empty cell or a text that
    // is no time.
    const struct {
        QString line;
        qsizetype column;
    } absent[] = {{row, -1},
                  {"2\t301.5\t45.46", 12},
                  {QString("2\t301.5\t45.46") + QString(10, '\t'), 12},
                  {QString("2\t301.5\t45.46") + QString(10, '\t') + "soon", 12}};
    for (const auto& c : absent)
        EXPECT_FALSE(CsvRowTime(c.line, c.column)) << c.line.toStdString();
}

// The lines a reader gets back from the bytes a writer produced.
QStringList ReadBack(const QStringList& written) {
    QString text;
    // A fatal assertion cannot be used in a function that returns a value, so a failed decode is
    // recorded and the test goes on.
    EXPECT_TRUE(DecodeShotFileText(ShotFileBytes(written), text));
    return SplitShotFileLines(text);
}

struct WrittenFiles {
    QStringList save;
    QStringList autosave;
};

WrittenFiles WriteThreeShots() {
    ShotFileView view;
    view.weightText = "10";
    SaveCsvInput input;
    input.view = view;
    // The first four texts fit the three shots below: 900.75 / 3 = 300.25, then the largest, the
    // smallest and their difference of 2.25.
    input.readout = {"300.25", "301.25", "299", "2.25", "1.13", "451.5"};
    const QStringList memo{"300.5", "301.25", "299"};
    return {SaveCsvLines(MemoCsvShots(memo), input), AutosaveCsvLines(memo, view)};
}

TEST(ShotTimeColumn, RoundTripThroughTheWritersAndTheReaders) {
    DecimalSeparatorGuard point{'.'};
    // The invalid middle time stands for a shot without a known time, and must come back as an
    // empty optional without moving its neighbours.
    const QList<QDateTime> times{Local(2026, 12, 15, 8, 0, 1), QDateTime(), Local(2026, 12, 15, 8, 0, 40)};
    const WrittenFiles files = WriteThreeShots();
    for (const QStringList& plain : {files.save, files.autosave}) {
        const QStringList timed = WithShotTimeColumn(plain, times);
        const QStringList read = ReadBack(timed);
        ASSERT_EQ(read.size(), plain.size());
        EXPECT_EQ(SplitCsvColumns(read[0]).size(), 13);
        EXPECT_EQ(SplitCsvColumns(read[0]).last(), "Time");
        // Shots start at the fourth line. Shorter rows must be padded to twelve cells first, or
        // their time would land under another heading.
        for (qsizetype i = 3; i < read.size(); ++i)
            EXPECT_EQ(SplitCsvColumns(read[i]).size(), 13) << read[i].toStdString();
        EXPECT_EQ(read[3], plain[3] + "\t2026-12-15T08:00:01"); // row 1 already has twelve columns

        // The time comes back with its shot; the velocity readers see the same values as without the column.
        EXPECT_EQ(CsvShotTimes(read), (QList<std::optional<QDateTime>>{times[0], std::nullopt, times[2]}));
        EXPECT_EQ(ExtractVelocityTexts(read, true), ExtractVelocityTexts(ReadBack(plain), true));
        EXPECT_EQ(ExtractVelocityTexts(read, true), (QStringList{"300.5", "301.25", "299"}));
    }
}

TEST(ShotTimeColumn, FilesWithoutTheColumnHaveNoTimes) {
    const WrittenFiles files = WriteThreeShots();
    for (const QStringList& plain : {files.save, files.autosave}) {
        const QStringList read = ReadBack(plain);
        EXPECT_EQ(CsvTimeColumn(read[0]), -1);
        EXPECT_EQ(SplitCsvColumns(read[0]).size(), 12);
        // One empty entry for each shot, not an empty list, so the times can still be paired with
        // the velocities by index.
        EXPECT_EQ(CsvShotTimes(read), (QList<std::optional<QDateTime>>(3, std::nullopt)));
    }
    EXPECT_TRUE(CsvShotTimes({}).isEmpty());
}

TEST(ShotTimeColumn, TimesPairWithTheShotsTheReaderKeeps) {
    // Lines without a velocity are skipped by the velocity reader, and so by the time reader.
    const QStringList lines{"Nr\tV\tE\tTime",
                            "",
                            "",
                            "1\t300\t45\t2026-12-15T08:00:01",
                            "",
                            "x\tnone\t\t2026-12-15T08:00:02",
                            "3\t302\t46\tlater",
                            "4\t303\t47\t2026-12-15T08:00:04"};
    ASSERT_EQ(ExtractVelocityTexts(lines, true), (QStringList{"300", "302", "303"}));
    EXPECT_EQ(CsvShotTimes(lines),
              (QList<std::optional<QDateTime>>{Local(2026, 12, 15, 8, 0, 1), std::nullopt,
                                               Local(2026, 12, 15, 8, 0, 4)}));
}

} // namespace
