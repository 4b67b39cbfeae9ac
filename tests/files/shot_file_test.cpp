#include "files/shot_file.h"

#include "support/decimal_separator_guard.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const QByteArray kBom("\xEF\xBB\xBF");
const QString kHeader = "Nr\tV\tE\tVAVG\tVMAX\tVMIN\tdV\tSV\tEAVG\tWeight [ g  ]\tShots\tUnits";

UnitState Units(bool metric, bool mix, int useKmh) {
    UnitState units;
    units.metric = metric;
    units.mix = mix;
    units.useKmh = useKmh;
    return units;
}

ShotFileView MetricView(const QString& weight = "10") {
    return {Units(true, false, 0), weight, false, false};
}

CsvStatistics Readout() {
    return {"150.0", "200.0", "100.0", "100.0", "70.7", "125.00"};
}

TEST(ShotFileMode, TextsFollowTheMode) {
    EXPECT_EQ(ShotFileExtension(true), ".txt");
    EXPECT_EQ(ShotFileExtension(false), ".csv");
    EXPECT_EQ(ShotFileDialogFilter(true), "TXT (*.txt)|*.txt|All (*)|*");
    EXPECT_EQ(ShotFileDialogFilter(false), "CSV (*.csv)|*.csv|All (*)|*");
    EXPECT_EQ(ShotFileDefaultSuffix(true), "txt");
    EXPECT_EQ(ShotFileDefaultSuffix(false), "csv");
    EXPECT_EQ(FileFormatHint(true), "TXT mode");
    EXPECT_EQ(FileFormatHint(false), "CSV mode");
    EXPECT_EQ(FileFormatStatusText(true), "Format: TXT");
    EXPECT_EQ(FileFormatStatusText(false), "Format: CSV");
}

TEST(ShotFileMode, SaveOffersBothLayoutsAndTheNameOrTheChoiceDecides) {
    EXPECT_EQ(ShotFileSaveFilter(), "TXT (*.txt)|*.txt|CSV (*.csv)|*.csv");
    EXPECT_EQ(ShotFileFilterName(true), "TXT (*.txt)");
    EXPECT_EQ(ShotFileFilterName(false), "CSV (*.csv)");
    const struct {
        const char* path;
        const char* filter;
        bool txtMode;
        bool txt;
    } cases[] = {
        {"/x/a.txt", "CSV (*.csv)", false, true},
        {"/x/a.TXT", "", false, true},
        {"/x/a.csv", "TXT (*.txt)", true, false},
        {"/x/a.Csv", "", true, false},
        {"/x/a.dat", "TXT (*.txt)", false, true},
        {"/x/a.dat", "CSV (*.csv)", true, false},
        {"/x/services", "", true, true},
        {"/x/services", "All (*)", false, false},
        {"/x/a.txt.bak", "CSV (*.csv)", true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaveAsTxt(c.path, c.filter, c.txtMode), c.txt)
            << c.path << " " << c.filter << " " << c.txtMode;
}

// The dialog shows a file when one of the filter's patterns matches its name; "All" must also match a name
// without an extension, which "*.*" does not on Linux.
TEST(ShotFileMode, DialogFilterShowsOwnFilesAndFilesWithoutExtension) {
    for (const bool txt : {true, false}) {
        const QStringList parts = ShotFileDialogFilter(txt).split(QLatin1Char('|'));
        ASSERT_EQ(parts.size(), 4) << txt;
        const auto shows = [&](const QString& name, int entry) {
            return QRegularExpression::fromWildcard(parts.at(2 * entry + 1)).match(name).hasMatch();
        };
        const QString own = QStringLiteral("shots") + ShotFileExtension(txt);
        const QString other = QStringLiteral("shots") + ShotFileExtension(!txt);
        EXPECT_TRUE(shows(own, 0)) << txt;
        EXPECT_FALSE(shows(other, 0)) << txt;
        EXPECT_FALSE(shows(QStringLiteral("shots"), 0)) << txt;
        EXPECT_TRUE(shows(own, 1)) << txt;
        EXPECT_TRUE(shows(QStringLiteral("shots"), 1)) << txt;
        EXPECT_TRUE(parts.at(2).startsWith(QStringLiteral("All (") + parts.at(3) + ")")) << txt;
    }
}

TEST(ShotFileMode, ReadTxtModeTakesAnyNonZeroValue) {
    QTemporaryDir temp;
    const struct {
        const char* content;
        bool txt;
    } cases[] = {{"", false},
                 {"[Settings]\nTXT=0\n", false},
                 {"[Settings]\nTXT=1\n", true},
                 {"[Settings]\nTXT=-2\n", true},
                 {"[Settings]\nTXT=yes\n", false}};
    for (const auto& c : cases) {
        WriteFileBytes(temp.filePath("v.ini"), c.content);
        EXPECT_EQ(ReadTxtMode(IniFile(temp.filePath("v.ini"))), c.txt) << c.content;
    }
}

TEST(ShotFileValues, WeightInGramsFollowsTheWeightSystem) {
    const struct {
        UnitState units;
        const char* text;
        double grams;
    } cases[] = {
        {Units(true, false, 0), "10", 10},
        {Units(true, true, 0), "10", 10 * 0.06479891},   // Mix: metric velocity, grains
        {Units(false, false, 0), "10", 10 * 0.06479891}, // imperial: grains
        {Units(false, true, 0), "12,5", 12.5},           // imperial velocity, grams
        {Units(true, false, 2), "1.5", 1500},            // kilograms
        {Units(false, false, 1), "2", 2 * 453.59237},    // pounds
        {Units(true, false, 0), "ten", 0},
        {Units(true, false, 0), "", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(WeightInGrams(c.text, c.units), c.grams) << c.text;
}

TEST(ShotFileValues, RowEnergyInTheDisplayEnergyUnit) {
    const struct {
        UnitState units;
        double v;
        const char* weight;
        const char* energy;
    } cases[] = {
        {Units(true, false, 0), 100, "10", "50.00"},  // J
        {Units(true, true, 0), 300, "10", "29.16"},   // Mix: 10 grains
        {Units(true, false, 2), 360, "1", "5.00"},    // km/h and kg give kJ
        {Units(true, false, 1), 360, "1", "5000.00"}, // km/h and kg, still J
        {Units(false, false, 0), 300, "10", "2.00"},  // ft/s, grains, ft-lb
        {Units(false, false, 2), 100, "1", "334.29"}, // mph, lb, ft-lb whatever useKmh says
        {Units(true, false, 0), 100, "x", "0.00"},    // no weight
    };
    for (const auto& c : cases) {
        const double grams = WeightInGrams(c.weight, c.units);
        EXPECT_EQ(FormatFloat("0.00", RowEnergy(c.v, c.units, grams)), QString(c.energy)) << c.v;
    }
}

TEST(ShotFileValues, PowerFactorTextPlainAndIpsc) {
    ShotFileView view{Units(true, true, 0), "10", true, false};
    EXPECT_EQ(PowerFactorText(300, view), "9");
    view.pfPlain = true;
    EXPECT_EQ(PowerFactorText(300, view), "9.8");
    view.weightText = "none";
    EXPECT_EQ(PowerFactorText(300, view), "0.0");
}

TEST(ShotFileCsv, HeaderCaptions) {
    const struct {
        ShotFileView view;
        QString header;
    } cases[] = {
        {MetricView(), kHeader},
        {{Units(true, false, 0), "10", true, false},
         "Nr\tV\tPF\tVAVG\tVMAX\tVMIN\tdV\tSV\tPAVG\tWeight [ g  ]\tShots\tUnits"},
        {{Units(true, true, 0), "10", false, false},
         "Nr\tV\tE\tVAVG\tVMAX\tVMIN\tdV\tSV\tEAVG\tWeight [ gr ]\tShots\tUnits"},
        {{Units(true, false, 2), "1", false, false},
         "Nr\tV\tE\tVAVG\tVMAX\tVMIN\tdV\tSV\tEAVG\tWeight [ kg ]\tShots\tUnits"},
        {{Units(false, false, 1), "1", true, true},
         "Nr\tV\tPF\tVAVG\tVMAX\tVMIN\tdV\tSV\tPAVG\tWeight [ lb ]\tShots\tUnits"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CsvHeaderLines(c.view), QStringList({c.header, "", ""}));
}

TEST(ShotFileCsv, SaveOfTheShotListSkipsLinesWithoutNumbers) {
    const QList<CsvShot> shots = MemoCsvShots({"100", "", "  ", "abc", " 200 "});
    ASSERT_EQ(shots.size(), 2);
    EXPECT_EQ(shots[1].nrText, "2");
    EXPECT_EQ(shots[1].seriesIndex, 1);

    const QStringList lines = SaveCsvLines(shots, {MetricView(), Readout(), {}, 0});
    const QStringList expected{kHeader, "", "",
                               "1\t100\t50.00\t150.0\t200.0\t100.0\t100.0\t70.7\t125.00\t10\t2\tmetric",
                               "2\t200\t200.00\t\t\t\t\t\t\t\t\t"};
    EXPECT_EQ(lines, expected);
}

TEST(ShotFileCsv, OneShotCarriesAllTwelveColumns) {
    SaveCsvInput input{{Units(false, false, 0), "abc", false, false}, Readout(), {}, 0};
    const QStringList lines = SaveCsvLines(MemoCsvShots({"812.5"}), input);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[3], "1\t812.5\t0.00\t150.0\t200.0\t100.0\t100.0\t70.7\t125.00\tabc\t1\timperial");
}

TEST(ShotFileCsv, EmptySaveIsTheHeaderOnly) {
    const QByteArray bytes = ShotFileBytes(SaveCsvLines({}, {MetricView(), Readout(), {}, 0}));
    EXPECT_EQ(bytes, kBom + kHeader.toUtf8() + "\r\n\r\n\r\n");
}

TEST(ShotFileCsv, CommaLocaleInCsvPointInTxt) {
    DecimalSeparatorGuard comma(',');
    const QStringList csv = SaveCsvLines(MemoCsvShots({"812.5"}), {MetricView("10,5"), Readout(), {}, 0});
    EXPECT_TRUE(csv[3].startsWith("1\t812,5\t3465,82\t")) << csv[3].toStdString();
    EXPECT_TRUE(csv[3].endsWith("\t10,5\t1\tmetric")) << csv[3].toStdString();

    const QList<QPointF> series{{1, 812.5}};
    EXPECT_EQ(RangeTxtLines({0}, series), QStringList({"812.5"}));
}

TEST(ShotFileCsv, ArabicSeparatorLocaleWritesPoints) {
    const DecimalSeparatorGuard arabic(u'\u066B');
    CsvStatistics readout = Readout();
    readout.vavg = QStringLiteral("812\u066B5");
    const QStringList csv =
        SaveCsvLines(MemoCsvShots({"812.5", "799.25"}), {MetricView("10"), readout, {}, 0});
    EXPECT_TRUE(csv[3].startsWith("1\t812.5\t3300.78\t812.5\t")) << csv[3].toStdString();
    EXPECT_EQ(csv[4], "2\t799.25\t3194.00" + QString(9, '\t'));
    for (const QString& line : csv)
        EXPECT_FALSE(line.contains(u'\u066B')) << line.toStdString();
}

TEST(ShotFileCsv, StoredEnergiesInConversionMode) {
    const std::vector<double> stored{100.0, 200.0};
    SaveCsvInput input{MetricView("5"), Readout(), stored, 10.0};
    const QStringList lines = SaveCsvLines(MemoCsvShots({"100", "200", "300"}), input);
    EXPECT_TRUE(lines[3].startsWith("1\t100\t50.00\t")); // stored 100 m/s with 10 g
    EXPECT_EQ(lines[4], "2\t200\t200.00" + QString(9, '\t'));
    EXPECT_EQ(lines[5], "3\t300\t225.00" + QString(9, '\t')); // outside the series: the row and the box
}

TEST(ShotFileCsv, PowerFactorColumn) {
    SaveCsvInput input{{Units(true, true, 0), "10", true, true}, Readout(), {}, 0};
    const QStringList lines = SaveCsvLines(MemoCsvShots({"300", "300"}), input);
    EXPECT_EQ(lines[4], "2\t300\t9.8" + QString(9, '\t'));
}

TEST(ShotFileCsv, RangeRowsAreNumberedByTheirX) {
    const QList<QPointF> series{{1, 100}, {2, 200.25}, {3, 300.125}};
    const QList<CsvShot> shots = RangeCsvShots({1, 2, 7, -1}, series);
    ASSERT_EQ(shots.size(), 2);
    EXPECT_EQ(shots[0].nrText, "2");
    EXPECT_EQ(shots[1].nrText, "3");
    const QStringList lines = SaveCsvLines(shots, {MetricView(), Readout(), {}, 0});
    EXPECT_TRUE(lines[3].startsWith("2\t200.25\t")) << lines[3].toStdString();
    EXPECT_TRUE(lines[3].endsWith("\t10\t2\tmetric"));
    EXPECT_TRUE(lines[4].startsWith("3\t300.125\t"));
    EXPECT_EQ(RangeTxtLines({1, 2, 7}, series), QStringList({"200.25", "300.13"}));
    EXPECT_EQ(ShotFileBytes(RangeTxtLines({}, series)), kBom);
}

TEST(ShotFileBytesTest, LinesAndMemoText) {
    EXPECT_EQ(ShotFileBytes({"100", "", QString::fromUtf8("ż")}), kBom + "100\r\n\r\n\xC5\xBC\r\n");
    const struct {
        const char* memo;
        QByteArray bytes;
    } cases[] = {
        {"100\nabc\n", "100\r\nabc\r\n"},
        {"100\n200", "100\r\n200"},
        {"100\r\n200\r300", "100\r\n200\r\n300"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MemoTxtBytes(c.memo), kBom + c.bytes) << c.memo;
}

class WholeFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(temp.isValid()); }
    QTemporaryDir temp;
};

TEST_F(WholeFileTest, WritesAndReplaces) {
    const QString path = temp.filePath("shots.csv");
    QString error = "stale";
    ASSERT_TRUE(WriteWholeFile(path, "first version, longer", error));
    ASSERT_TRUE(WriteWholeFile(path, "second", error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(ReadFileBytes(path), "second");
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files), QStringList({"shots.csv"}));
}

TEST_F(WholeFileTest, MissingFolderNamesTheFileAndTheReason) {
    const QString path = temp.filePath("missing/shots.csv");
    QString error;
    EXPECT_FALSE(WriteWholeFile(path, "x", error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(error.contains("No such file or directory")) << error.toStdString();
}

// Root ignores folder permissions, so the write runs in a child process that has dropped to "nobody".
bool WriteAsUnprivileged(const QString& path, const QByteArray& bytes, QString& error) {
    if (geteuid() != 0)
        return WriteWholeFile(path, bytes, error);
    int channel[2];
    if (pipe(channel) != 0)
        return true;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
        const bool ok = dropped && WriteWholeFile(path, bytes, error);
        const QByteArray text = error.toUtf8();
        [[maybe_unused]] const ssize_t written = write(channel[1], text.constData(), text.size());
        _exit(ok ? 0 : 1);
    }
    close(channel[1]);
    QByteArray text;
    char buffer[512];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    error = QString::fromUtf8(text);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(WholeFileTest, ReadOnlyFolderKeepsTheOldFile) {
    const QString folder = temp.filePath("locked");
    const QString path = folder + "/shots.csv";
    ASSERT_TRUE(QDir().mkpath(folder));
    WriteFileBytes(path, "old content");
    const auto everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther;
    QFile::setPermissions(path, everyone); // only the folder refuses
    QFile::setPermissions(temp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadOther | QFile::ExeOther);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);

    QString error;
    const bool written = WriteAsUnprivileged(path, "new content", error);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFileBytes(path), "old content");
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(error.contains("Permission denied")) << error.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"shots.csv"}));
}

TEST_F(WholeFileTest, ReadOnlyFileIsNotReplaced) {
    const QString path = temp.filePath("shots.txt");
    WriteFileBytes(path, "old content");
    QFile::setPermissions(temp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadOther);

    QString error;
    EXPECT_FALSE(WriteAsUnprivileged(path, "new content", error));
    EXPECT_EQ(ReadFileBytes(path), "old content");
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
}

} // namespace
