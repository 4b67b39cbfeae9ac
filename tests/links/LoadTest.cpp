// A long run of the meter at 100 lines a second over a pseudo-terminal into a window that autosaves every
// 10 shots: every shot reaches the autosave files once and in order, and the memory stays flat once the shot
// list is full. Not part of the normal suite (it takes minutes): scripts/load_test.sh runs it, with
// VELORA_LOAD_SECONDS choosing the length (600 when unset).
#include "FormFixture.h"
#include "app/MemoBox.h"
#include "core/number_format.h"
#include "files/shot_load.h"
#include "socat_pty.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kLinesPerSecond = 100;
constexpr int kAutosaveInterval = 10;
constexpr int kSampleSeconds = 10;
// Shots after which the list, the series and the chart have been cut back at least once.
constexpr int kCappedShots = 10100 + 2000;
constexpr long kFlatRssLimitKb = 24 * 1024;

int LoadSeconds() {
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("VELORA_LOAD_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : 600;
}

// Distinct for 90000 shots in a row, two decimals as the shot list writes them.
double VelocityOf(int shot) {
    return 100.0 + (shot % 90000) * 0.01;
}

long ResidentKb() {
    long pages = 0;
    long resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return -1;
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? resident * (::sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// The numbered autosave files in the order of their numbers.
QStringList AutosaveFilesInOrder(const QString& folder) {
    QStringList names = QDir(folder).entryList({"Velora_*.csv"}, QDir::Files);
    const auto number = [](const QString& name) { return name.mid(7, name.size() - 11).toLongLong(); };
    std::sort(names.begin(), names.end(),
              [&](const QString& a, const QString& b) { return number(a) < number(b); });
    return names;
}

struct Sample {
    int second;
    int shots;
    long rssKb;
};

} // namespace

TEST(SerialLoad, DISABLED_MeterAtHundredLinesPerSecondIntoAutosave) {
    const int seconds = LoadSeconds();
    const int total = seconds * kLinesPerSecond;
    std::unique_ptr<SocatPty> pty;
    FormFixture fixture([&pty](const QString& dir) {
        WriteIni(dir + "/velora.ini", "[Settings]\r\nMU=10\r\n[AUTOSAVE]\r\nAUT=10\r\n");
        QDir().mkpath(dir + "/dev");
        pty = std::make_unique<SocatPty>(dir + "/dev");
    });
    TForm1& form = fixture.form();
    ASSERT_TRUE(pty->ready());
    ASSERT_TRUE(form.OpenSerialPort(true));

    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::thread meter([&] {
        auto next = std::chrono::steady_clock::now();
        for (int i = 0; i < total && !stop.load(); ++i) {
            const QString line = QStringLiteral("%1 m/s nr %2\r\n").arg(VelocityOf(i), 0, 'f', 2).arg(i + 1);
            if (!pty->send(line.toLatin1()))
                return;
            sent.store(i + 1);
            next += std::chrono::microseconds(1000000 / kLinesPerSecond);
            std::this_thread::sleep_until(next);
        }
    });

    const auto shots = [&form] { return form.shotSession().peekShotNumber() - 1; };
    std::vector<Sample> samples;
    QElapsedTimer clock;
    clock.start();
    qint64 nextSample = 0;
    int busiestList = 0;
    while (shots() < total && clock.elapsed() < (seconds + 60) * 1000LL) {
        QTest::qWait(50);
        busiestList = std::max(busiestList, form.Memo1->lineCount());
        if (clock.elapsed() >= nextSample) {
            samples.push_back({int(clock.elapsed() / 1000), shots(), ResidentKb()});
            std::printf("[load] %4ds shots %6d RSS %7ld kB list %5d\n", samples.back().second,
                        samples.back().shots, samples.back().rssKb, form.Memo1->lineCount());
            std::fflush(stdout);
            nextSample += kSampleSeconds * 1000;
        }
    }
    stop.store(true);
    meter.join();
    samples.push_back({int(clock.elapsed() / 1000), shots(), ResidentKb()});
    std::printf("[load] end %ds: sent %d, shots %d, RSS %ld kB, longest list %d lines\n",
                samples.back().second, sent.load(), shots(), samples.back().rssKb, busiestList);

    ASSERT_EQ(sent.load(), total);
    ASSERT_EQ(shots(), total);
    EXPECT_LE(busiestList, 10100);
    EXPECT_GE(form.Memo1->lineCount(), std::min(total, 10000));
    EXPECT_EQ(form.shotSession().shownMps().size(), static_cast<std::size_t>(form.Memo1->lineCount()));
    EXPECT_DOUBLE_EQ(form.shotSession().shownMps().back(), VelocityOf(total - 1));

    // Every shot in the autosave files, in order, none twice.
    const QString folder = fixture.dir() + "/AUTOSAVE";
    const QStringList files = AutosaveFilesInOrder(folder);
    ASSERT_EQ(files.size(), total / kAutosaveInterval);
    int shot = 0;
    for (const QString& name : files) {
        const ShotFileLines file = ReadShotFileLines(folder + "/" + name);
        ASSERT_TRUE(file.ok) << name.toStdString();
        const QStringList texts = ExtractVelocityTexts(file.lines, true);
        ASSERT_EQ(texts.size(), kAutosaveInterval) << name.toStdString();
        for (const QString& text : texts) {
            double value = 0;
            ASSERT_TRUE(ParseNumber(text, value)) << name.toStdString();
            ASSERT_NEAR(value, VelocityOf(shot), 0.001) << name.toStdString() << " shot " << shot;
            ++shot;
        }
    }
    EXPECT_EQ(shot, total);

    // Memory after the caps took hold: no growth beyond allocator noise.
    long firstCapped = -1;
    long highest = 0;
    for (const Sample& s : samples) {
        if (s.shots < kCappedShots)
            continue;
        if (firstCapped < 0)
            firstCapped = s.rssKb;
        highest = std::max(highest, s.rssKb);
    }
    if (firstCapped > 0) {
        std::printf("[load] RSS after the cap: first %ld kB, highest %ld kB, growth %ld kB\n", firstCapped,
                    highest, highest - firstCapped);
        EXPECT_LT(highest - firstCapped, kFlatRssLimitKb);
    }
    fixture.close();
}
