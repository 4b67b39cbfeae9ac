// The meter's serial device going away in the middle of a line and coming back: the reader neither crashes
// nor spins, CLOSE works, OPEN takes the new device and its lines arrive.
#include "FormFixture.h"
#include "app/MemoBox.h"
#include "socat_pty.h"
#include "thread_text.h"

#include <QDir>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <pthread.h>
#include <time.h>

namespace {

constexpr int kWaitMs = 10000;
const QString kCutOffLog =
    QStringLiteral("Serial: an incomplete last line was discarded when reading stopped.");

// A window whose device folder holds the meter's pseudo-terminal; the device can be unplugged and plugged in
// again under the same name.
class UnpluggableMeter {
public:
    UnpluggableMeter()
        : fixture([this](const QString& dir) {
              devDir = dir + QStringLiteral("/dev");
              QDir().mkpath(devDir);
              plugIn();
          }) {}

    TForm1& form() { return fixture.form(); }
    FormFixture& window() { return fixture; }
    void plugIn() { pty = std::make_unique<SocatPty>(devDir); }
    void unplug() { pty->vanish(); }
    bool send(const QByteArray& bytes) { return pty->ready() && pty->send(bytes); }
    bool ready() const { return pty->ready(); }
    bool consumed() { return pty->sent() && BytesWaiting(form().serialLink.handle()) == 0; }
    bool waitForLines(int n) {
        return QTest::qWaitFor([&] { return form().Memo1->lineCount() >= n; }, kWaitMs);
    }

private:
    QString devDir;
    std::unique_ptr<SocatPty> pty;
    FormFixture fixture;
};

// The reader's CPU time over a second of waiting on a device that is gone; a spinning reader takes the whole
// second.
double ReaderCpuWhileGone(TForm1& form) {
    const double before = ThreadCpuSeconds(form.serialLink.readerHandle());
    QTest::qWait(1000);
    const double after = ThreadCpuSeconds(form.serialLink.readerHandle());
    return before < 0 || after < 0 ? -1 : after - before;
}

} // namespace

TEST(SerialFaults, UnpluggedMidLineThenBackUnderTheSameName) {
    for (const bool backBeforeClose : {true, false}) {
        SCOPED_TRACE(backBeforeClose ? "back before CLOSE" : "back after CLOSE");
        UnpluggableMeter meter;
        TForm1& form = meter.form();
        ASSERT_TRUE(meter.ready());
        form.Button1Click();
        ASSERT_TRUE(form.serialLink.isOpen());

        ASSERT_TRUE(meter.send("301.5 m/s nr 1\r\n31"));
        ASSERT_TRUE(meter.waitForLines(1));
        ASSERT_TRUE(QTest::qWaitFor([&] { return meter.consumed(); }, kWaitMs));
        meter.unplug();
        QTest::qWait(100);

        const double cpu = ReaderCpuWhileGone(form);
        ASSERT_GE(cpu, 0);
        EXPECT_LT(cpu, 0.25) << "the reader spins on the vanished device";
        EXPECT_TRUE(form.serialLink.readerActive());
        EXPECT_EQ(form.Button1->text(), QStringLiteral("CLOSE"));
        EXPECT_EQ(form.Memo1->lines(), QStringList({"301.5"})) << Joined(form.Memo1->lines());

        if (backBeforeClose)
            meter.plugIn();
        // CLOSE stops the reader at once; the "31" cut off from its line is no shot, only a log line says so.
        form.Button1Click();
        EXPECT_FALSE(form.serialLink.readerActive());
        EXPECT_FALSE(form.serialLink.isOpen());
        EXPECT_EQ(form.Button1->text(), QStringLiteral("OPEN"));
        ASSERT_TRUE(meter.waitForLines(2));
        EXPECT_EQ(form.Memo1->lines(), QStringList({"301.5", kCutOffLog})) << Joined(form.Memo1->lines());
        EXPECT_EQ(form.shotSession().shownMps(), std::vector<double>({301.5}));

        if (!backBeforeClose) {
            // Pressed while the device is still gone: the error, and the link stays closed.
            form.Button1Click();
            EXPECT_EQ(
                meter.window().prompts().messages,
                QStringList({"CreateFile error: 2 (the port does not exist: is the meter plugged in?)"}));
            EXPECT_FALSE(form.serialLink.isOpen());
            EXPECT_EQ(form.Button1->text(), QStringLiteral("OPEN"));
            meter.plugIn();
        }
        ASSERT_TRUE(meter.ready());
        form.Button1Click();
        ASSERT_TRUE(form.serialLink.isOpen());
        EXPECT_EQ(form.Button1->text(), QStringLiteral("CLOSE"));
        EXPECT_EQ(meter.window().prompts().messages.size(), backBeforeClose ? 0 : 1);

        ASSERT_TRUE(meter.send("320 m/s nr 2\r\n321 m/s nr 3\r\n"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.shotSession().shownMps().size() >= 3; }, kWaitMs));
        EXPECT_EQ(form.shotSession().shownMps(), std::vector<double>({301.5, 320, 321}));
        EXPECT_FALSE(form.Memo1->lines().contains(QStringLiteral("31"))) << Joined(form.Memo1->lines());
    }
}

TEST(SerialFaults, RepeatedUnplugsWhileTheMeterSendsAndAWindowClosedWhileTheDeviceIsGone) {
    UnpluggableMeter meter;
    TForm1& form = meter.form();
    ASSERT_TRUE(meter.ready());
    QStringList expected;
    for (int round = 0; round < 4; ++round) {
        ASSERT_TRUE(form.OpenSerialPort(true)) << round;
        const QString line = QStringLiteral("%1\n").arg(400 + round);
        ASSERT_TRUE(meter.send(line.toLatin1()));
        expected.append(QString::number(400 + round));
        ASSERT_TRUE(meter.waitForLines(expected.size())) << round;
        meter.unplug();
        QTest::qWait(30);
        form.CloseSerialPort();
        EXPECT_FALSE(form.serialLink.readerActive());
        meter.plugIn();
        ASSERT_TRUE(meter.ready());
    }
    EXPECT_EQ(form.Memo1->lines(), expected) << Joined(form.Memo1->lines());
    EXPECT_TRUE(meter.window().prompts().messages.isEmpty());

    // Gone again while open, and the window closes: the reader is stopped and the port let go.
    ASSERT_TRUE(form.OpenSerialPort(true));
    meter.unplug();
    QTest::qWait(30);
    meter.window().close();
    EXPECT_FALSE(form.serialLink.readerActive());
    EXPECT_FALSE(form.serialLink.isOpen());
}
