// Serial devices: names and their order, opening with the line settings, exclusivity, purging and the reader
// loop, on socat pseudo-terminals.
#include "links/serial_port.h"
#include "socat_pty.h"
#include "thread_text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <time.h>

namespace {

template <typename Predicate> bool WaitUntil(Predicate ready, int timeoutMs = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A reader on its own thread, recording what it hands on.
class ReaderRun {
public:
    explicit ReaderRun(int fd)
        : reader(fd, running,
                 {[this] { return paused.load(); },
                  [this](const QString& line) {
                      std::lock_guard lock(mutex);
                      pushed.append(line);
                      return true;
                  },
                  [this] { ++posts; }}) {
        running.store(true);
        thread = std::thread([this] { reader.run(); });
    }
    ~ReaderRun() { stop(); }

    void stop() {
        running.store(false);
        reader.wake();
        if (thread.joinable())
            thread.join();
    }
    QStringList lines() {
        std::lock_guard lock(mutex);
        return pushed;
    }
    bool hasLines(qsizetype n) { return lines().size() >= n; }

    std::atomic<bool> paused{false};
    std::atomic<int> posts{0};
    std::thread thread;

private:
    std::atomic<bool> running{false};
    std::mutex mutex;
    QStringList pushed;
    SerialReader reader;
};

struct OpenPty {
    QTemporaryDir dir;
    SocatPty pty{dir.path()};
    SerialPort port;
    QString error = pty.ready() ? port.open(pty.device()) : QStringLiteral("no socat");
};

} // namespace

TEST(SerialDeviceNames, KernelSerialNodesOnly) {
    for (const char* name : {"ttyS0", "ttyUSB12", "ttyACM0", "ttyAMA1", "rfcomm0", "ttyTHS2", "ttymxc0"})
        EXPECT_TRUE(IsSerialDeviceName(QString::fromLatin1(name))) << name;
    for (const char* name :
         {"tty0", "tty12", "ttyUSB", "pts", "ptmx", "console", "ttyUSB0x", "xttyS0", "ttyprintk"})
        EXPECT_FALSE(IsSerialDeviceName(QString::fromLatin1(name))) << name;
}

TEST(SerialDeviceNames, NaturalOrder) {
    const struct {
        const char* less;
        const char* more;
    } cases[] = {{"ttyUSB2", "ttyUSB10"},
                 {"ttyS9", "ttyS10"},
                 {"ttyACM0", "ttyS0"},
                 {"ttyS0", "ttyUSB0"},
                 {"ttyUSB1", "ttyUSB01x"},
                 {"ttyS", "ttyS0"},
                 {"rfcomm3", "ttyACM0"},
                 {"ttyUSB007", "ttyUSB8"},
                 {"ttyUSB99999999999999999999", "ttyUSB100000000000000000000"}};
    for (const auto& c : cases) {
        EXPECT_TRUE(NaturalLess(QString::fromLatin1(c.less), QString::fromLatin1(c.more)))
            << c.less << " " << c.more;
        EXPECT_FALSE(NaturalLess(QString::fromLatin1(c.more), QString::fromLatin1(c.less)))
            << c.more << " " << c.less;
    }
    EXPECT_FALSE(NaturalLess(QStringLiteral("ttyUSB1"), QStringLiteral("ttyUSB1")));
}

TEST(SerialPortList, ListsOpenableSerialDevicesInNaturalOrder) {
    QTemporaryDir dir;
    SocatPty usb10(dir.path(), QStringLiteral("ttyUSB10"));
    SocatPty usb2(dir.path(), QStringLiteral("ttyUSB2"));
    SocatPty acm(dir.path(), QStringLiteral("ttyACM0"));
    ASSERT_TRUE(usb10.ready() && usb2.ready() && acm.ready());
    // Neither a plain file with a serial name nor a terminal with another name is a serial port.
    QFile plain(dir.filePath(QStringLiteral("ttyUSB3")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), dir.filePath(QStringLiteral("ttyS4"))));
    SerialPort held;
    ASSERT_TRUE(held.open(usb2.device()).isEmpty());

    const QStringList ports = ListSerialPorts(dir.path());
    EXPECT_EQ(ports, QStringList({"ttyACM0", "ttyUSB2", "ttyUSB10"})) << ports.join(' ').toStdString();
}

TEST(SerialPortList, MissingFolderGivesNoPorts) {
    EXPECT_TRUE(ListSerialPorts(QStringLiteral("/nonexistent-velora-dev")).isEmpty());
}

TEST(SerialPortOpen, AppliesTheMeterLineSettings) {
    OpenPty open;
    ASSERT_TRUE(open.error.isEmpty()) << open.error.toStdString();
    termios tio{};
    ASSERT_EQ(tcgetattr(open.port.handle(), &tio), 0);
    EXPECT_EQ(cfgetispeed(&tio), speed_t(B19200));
    EXPECT_EQ(cfgetospeed(&tio), speed_t(B19200));
    EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(tio.c_iflag & (ICRNL | IXON | ISTRIP), 0u);
    EXPECT_NE(fcntl(open.port.handle(), F_GETFL) & O_NONBLOCK, 0);
}

TEST(SerialPortOpen, FailuresNameTheStepAndTheSystemCode) {
    QTemporaryDir dir;
    SerialPort port;
    EXPECT_EQ(port.open(dir.filePath(QStringLiteral("ttyUSB0"))), QStringLiteral("CreateFile error: 2"));
    EXPECT_FALSE(port.isOpen());
    // A character device that is no terminal has no line state to read.
    EXPECT_EQ(port.open(QStringLiteral("/dev/null")), QStringLiteral("GetCommState error: %1").arg(ENOTTY));
    EXPECT_FALSE(port.isOpen());
}

TEST(SerialPortOpen, IsExclusiveUntilClosed) {
    OpenPty first;
    ASSERT_TRUE(first.error.isEmpty()) << first.error.toStdString();
    SerialPort second;
    const QString refused = second.open(first.pty.device());
    // Refused by the terminal's exclusive mode (EBUSY), or, for root, which passes that, by the lock.
    EXPECT_TRUE(refused == QStringLiteral("CreateFile error: %1").arg(EBUSY) ||
                refused == QStringLiteral("CreateFile error: %1").arg(EWOULDBLOCK))
        << refused.toStdString();
    EXPECT_FALSE(second.isOpen());

    first.port.close();
    EXPECT_EQ(second.open(first.pty.device()), QString());
}

TEST(SerialPortOpen, PurgeDiscardsWaitingInput) {
    OpenPty open;
    ASSERT_TRUE(open.error.isEmpty()) << open.error.toStdString();
    ASSERT_TRUE(open.pty.send("301.5\r\n"));
    ASSERT_TRUE(WaitUntil([&] { return BytesWaiting(open.port.handle()) == 7; }));
    open.port.purgeInput();
    EXPECT_EQ(BytesWaiting(open.port.handle()), 0);
}

TEST(SerialReaderLoop, CutsTheInputIntoLines) {
    const struct {
        std::vector<QByteArray> writes;
        QStringList lines;
    } cases[] = {
        {{"301.5 m/s nr 1\r\n", "302.5 nr 2\n"}, {"301.5 m/s nr 1", "302.5 nr 2"}},
        {{"30", "3.", "5\r", "\n4", "\n"}, {"303.5", "4"}},
        {{"12\r34\r\n", "\r\r56\n"}, {"1234", "56"}},
        {{"\n", "7\n"}, {"", "7"}},
    };
    for (const auto& c : cases) {
        OpenPty open;
        ASSERT_TRUE(open.error.isEmpty()) << open.error.toStdString();
        ReaderRun run(open.port.handle());
        for (const QByteArray& bytes : c.writes) {
            ASSERT_TRUE(open.pty.send(bytes));
            // Paced so that the pieces mostly reach the reader as separate reads.
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        EXPECT_TRUE(WaitUntil([&] { return run.hasLines(c.lines.size()); }));
        run.stop();
        EXPECT_EQ(run.lines(), c.lines) << Joined(run.lines());
        EXPECT_GE(run.posts.load(), 1);
    }
}

TEST(SerialReaderLoop, StopHandsOnThePartialLastLine) {
    OpenPty open;
    ASSERT_TRUE(open.error.isEmpty()) << open.error.toStdString();
    ReaderRun run(open.port.handle());
    ASSERT_TRUE(open.pty.send("315.2\n31"));
    ASSERT_TRUE(WaitUntil(
        [&] { return run.hasLines(1) && open.pty.sent() && BytesWaiting(open.port.handle()) == 0; }));
    const int posts = run.posts.load();
    run.stop();
    EXPECT_EQ(run.lines(), QStringList({"315.2", "31"})) << Joined(run.lines());
    EXPECT_EQ(run.posts.load(), posts + 1);
}

TEST(SerialReaderLoop, PausedInputIsDroppedWithItsPartialLine) {
    OpenPty open;
    ASSERT_TRUE(open.error.isEmpty()) << open.error.toStdString();
    ReaderRun run(open.port.handle());
    ASSERT_TRUE(open.pty.send("99"));
    ASSERT_TRUE(WaitUntil([&] { return open.pty.sent() && BytesWaiting(open.port.handle()) == 0; }));
    run.paused.store(true);
    ASSERT_TRUE(open.pty.send("111\n22"));
    ASSERT_TRUE(WaitUntil([&] { return open.pty.sent() && BytesWaiting(open.port.handle()) == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    run.paused.store(false);
    ASSERT_TRUE(open.pty.send("333\n"));
    EXPECT_TRUE(WaitUntil([&] { return run.hasLines(1); }));
    run.stop();
    EXPECT_EQ(run.lines(), QStringList({"333"})) << Joined(run.lines());
}

TEST(SerialReaderLoop, NothingIsHandedOnWhenStoppedWhilePaused) {
    OpenPty open;
    ASSERT_TRUE(open.error.isEmpty()) << open.error.toStdString();
    ReaderRun run(open.port.handle());
    ASSERT_TRUE(open.pty.send("12"));
    ASSERT_TRUE(WaitUntil([&] { return open.pty.sent() && BytesWaiting(open.port.handle()) == 0; }));
    run.paused.store(true);
    run.stop();
    EXPECT_TRUE(run.lines().isEmpty());
    EXPECT_EQ(run.posts.load(), 0);
}

TEST(SerialReaderLoop, AVanishedDeviceIsPolledQuietlyUntilStopped) {
    OpenPty open;
    ASSERT_TRUE(open.error.isEmpty()) << open.error.toStdString();
    ReaderRun run(open.port.handle());
    ASSERT_TRUE(open.pty.send("42\n4"));
    ASSERT_TRUE(WaitUntil(
        [&] { return run.hasLines(1) && open.pty.sent() && BytesWaiting(open.port.handle()) == 0; }));
    open.pty.vanish();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    const double before = ThreadCpuSeconds(run.thread);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double used = ThreadCpuSeconds(run.thread) - before;
    ASSERT_GE(before, 0);
    // A reader spinning on the hung-up device would take a whole core's share.
    EXPECT_LT(used, 0.1);

    run.stop();
    EXPECT_EQ(run.lines(), QStringList({"42", "4"})) << Joined(run.lines());
}
