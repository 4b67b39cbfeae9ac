// Finding a serial device again after it went away (by its name or by its adapter's by-id link), and the
// texts of the gap.
#include "links/serial_reconnect.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A device folder with plain files standing in for the nodes and a serial/by-id folder for the adapter links.
struct DeviceFolder {
    QTemporaryDir dir;
    QString dev = dir.filePath("dev");
    QString byId = dev + "/serial/by-id";
    DeviceFolder() { QDir().mkpath(byId); }

    QString node(const QString& name) const { return dev + "/" + name; }
    bool plug(const QString& name) const {
        QFile file(node(name));
        return file.open(QIODevice::WriteOnly);
    }
    bool unplug(const QString& name) const { return QFile::remove(node(name)); }
    // The adapter's link as udev writes it: relative, two folders up.
    bool link(const QString& adapter, const QString& name) const {
        QFile::remove(byId + "/" + adapter);
        return QFile::link("../../" + name, byId + "/" + adapter);
    }
};

QDateTime At(int hour, int minute, int second) {
    return QDateTime(QDate(2026, 5, 9), QTime(hour, minute, second));
}

} // namespace

TEST(AdapterLink, FoundByTheNodeItNames) {
    DeviceFolder folder;
    ASSERT_TRUE(folder.plug("ttyUSB0") && folder.plug("ttyUSB1"));
    ASSERT_TRUE(folder.link("usb-Meter_A-if00-port0", "ttyUSB1"));
    ASSERT_TRUE(folder.link("usb-Other_B-if00-port0", "ttyUSB0"));
    EXPECT_EQ(AdapterLinkFor(folder.node("ttyUSB1")), folder.byId + "/usb-Meter_A-if00-port0");
    EXPECT_EQ(AdapterLinkFor(folder.node("ttyUSB0")), folder.byId + "/usb-Other_B-if00-port0");
    ASSERT_TRUE(folder.plug("ttyACM0"));
    EXPECT_EQ(AdapterLinkFor(folder.node("ttyACM0")), QString());
    // No by-id folder at all (a pseudo-terminal, a built-in port).
    QTemporaryDir bare;
    EXPECT_EQ(AdapterLinkFor(bare.filePath("ttyS0")), QString());
}

TEST(ReappearedDevice, TheSameNameWithoutAnAdapterLink) {
    DeviceFolder folder;
    const QString device = folder.node("ttyUSB0");
    EXPECT_EQ(ReappearedDevice(device, QString()), QString());
    ASSERT_TRUE(folder.plug("ttyUSB0"));
    EXPECT_EQ(ReappearedDevice(device, QString()), device);
}

TEST(ReappearedDevice, TheSameAdapterUnderWhateverNameItGets) {
    DeviceFolder folder;
    ASSERT_TRUE(folder.plug("ttyUSB0"));
    ASSERT_TRUE(folder.link("usb-Meter_A-if00-port0", "ttyUSB0"));
    const QString device = folder.node("ttyUSB0");
    const QString adapter = AdapterLinkFor(device);
    ASSERT_FALSE(adapter.isEmpty());

    // Unplugged: node and link are gone; another adapter takes the old name, which is not the meter.
    ASSERT_TRUE(folder.unplug("ttyUSB0") && QFile::remove(adapter));
    EXPECT_EQ(ReappearedDevice(device, adapter), QString());
    ASSERT_TRUE(folder.plug("ttyUSB0"));
    ASSERT_TRUE(folder.link("usb-Other_B-if00-port0", "ttyUSB0"));
    EXPECT_EQ(ReappearedDevice(device, adapter), QString());

    // The meter's adapter comes back as ttyUSB1; a link to a node that is not there yet is not enough.
    ASSERT_TRUE(folder.link("usb-Meter_A-if00-port0", "ttyUSB1"));
    EXPECT_EQ(ReappearedDevice(device, adapter), QString());
    ASSERT_TRUE(folder.plug("ttyUSB1"));
    EXPECT_EQ(ReappearedDevice(device, adapter), folder.node("ttyUSB1"));
}

TEST(SerialGapTexts, WaitingBackAndStopped) {
    const QDateTime from = At(14, 3, 12);
    const struct {
        SerialGap gap;
        QString status;
        QString log;
    } cases[] = {
        {{"ttyUSB0", from, {}, {}},
         "Meter on ttyUSB0 disconnected: waiting for it",
         "Meter on ttyUSB0 disconnected at 14:03:12: waiting for it"},
        {{"ttyUSB0", from, At(14, 3, 40), "ttyUSB0"},
         "Meter on ttyUSB0 back after 28 s",
         "Meter on ttyUSB0 back at 14:03:40; any shot fired from 14:03:12 to 14:03:40 (28 s) was not "
         "received"},
        {{"ttyUSB0", from, At(14, 5, 0), "ttyUSB1"},
         "Meter on ttyUSB0 back as ttyUSB1 after 1 min 48 s",
         "Meter on ttyUSB0 back as ttyUSB1 at 14:05:00; any shot fired from 14:03:12 to 14:05:00 (1 min 48 "
         "s) was "
         "not received"},
        {{"ttyACM0", from, At(16, 13, 12), {}},
         "Meter on ttyACM0: stopped waiting",
         "Meter on ttyACM0: stopped waiting; any shot fired from 14:03:12 to 16:13:12 (2 h 10 min) was not "
         "received"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SerialGapStatus(c.gap), c.status);
        EXPECT_EQ(SerialGapLog(c.gap), c.log);
    }
    // The length agrees with the clock times shown, whatever the milliseconds.
    const SerialGap gap{"ttyUSB0", from.addMSecs(900), At(14, 3, 16).addMSecs(100), "ttyUSB0"};
    EXPECT_EQ(SerialGapStatus(gap), "Meter on ttyUSB0 back after 4 s");
}

TEST(SerialGapTexts, Durations) {
    const struct {
        qint64 seconds;
        const char* text;
    } cases[] = {{0, "0 s"},          {59, "59 s"},          {60, "1 min 0 s"}, {3599, "59 min 59 s"},
                 {3600, "1 h 0 min"}, {90061, "25 h 1 min"}, {-3, "0 s"}};
    for (const auto& c : cases)
        EXPECT_EQ(GapDuration(c.seconds), c.text) << c.seconds;
}
