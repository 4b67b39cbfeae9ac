// Bluetooth LE link logic that needs no stack and no window: targets, matching, the scan list, GATT choices.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

// A device as the stack reports it: the address text may use any notation, the name may be empty.
struct BleDevice {
    QString address;
    QString name;
};

struct BleCharacteristic {
    QUuid uuid;
    quint64 handle = 0; // the stack's own reference, meaningful only to the stack that reported it
    QList<QUuid> descriptors;
};

struct BleService {
    QUuid uuid;
    QList<BleCharacteristic> characteristics;
};

// GATT identifiers of the meter's serial-like service.
extern const QUuid kNotifyUuidFirst;  // 0000FFE1-0000-1000-8000-00805F9B34FB
extern const QUuid kNotifyUuidSecond; // 0000FFE7-0000-1000-8000-00805F9B34FB
extern const QUuid kCccdUuid;         // 00002902-0000-1000-8000-00805F9B34FB

// Status texts of the link's status line.
namespace BleStatus {
inline const QString Scanner = QStringLiteral("Bluetooth scanner");
inline const QString NoAdapter = QStringLiteral("No BT LE adapter");
inline const QString NotAnswering =
    QStringLiteral("Bluetooth service does not answer: restart bluetooth (systemctl restart bluetooth)");
inline const QString Connecting = QStringLiteral("Connecting...");
inline const QString NotFound = QStringLiteral("Device not found");
inline const QString Connected = QStringLiteral("Connected");
inline const QString Failed = QStringLiteral("Connection failed");
inline const QString Disconnected = QStringLiteral("Disconnected");
inline const QString Reconnecting = QStringLiteral("Reconnecting...");
} // namespace BleStatus

inline const QString kNoNameText = QStringLiteral("(no name)");
inline const QString kDefaultTarget = QStringLiteral("KVEX");

// Waits and guards of the link, in milliseconds. Tests shorten them; the program uses these values.
struct BleTimings {
    int scanMs = 5000;
    int connectTimeoutMs = 12000;
    int subscribeTimeoutMs = 15000;
    int subscribeDelayMs = 300;
    int keepAliveMs = 5000;
    int reconnectDelayMs = 2000;
    int autoConnectDelayMs = 1500;
};

struct BleTarget {
    QString name;
    QString address; // hexadecimal digits only, upper case
};

// Keeps only 0..9, A..F, a..f and upper-cases them, so addresses compare in any notation.
QString HexDigitsUpper(const QString& text);
// `text` is the trimmed target text: an address (12 or more of "-", ":" and hexadecimal digits), a name
// followed by a space and an address, or a name. The address is the last word only, so names may hold blanks.
BleTarget ParseDeviceTarget(const QString& text);
bool DeviceMatches(const BleTarget& target, const BleDevice& device);

// One device's line in the scan list: name (or "(no name)"), address digits and RSSI.
QString ScanLine(const BleDevice& device, int rssi);
// Where a device is remembered in the scan list: its raw address, or its name when the address is empty.
QString ScanKey(const BleDevice& device);

// Device key to its line in the scan list, so repeated reports of a device update one line.
class ScanIndex {
public:
    // The line to replace for `key`, or nothing when the line must be appended.
    std::optional<int> lineFor(const QString& key, int lineCount) const;
    void remember(const QString& key, int line) { lines.insert(key, line); }
    void clear() { lines.clear(); }

private:
    QHash<QString, int> lines;
};

// The value stored as the last device: "name address", or the address alone for a nameless device.
QString LastDeviceValue(const BleDevice& device);
// The target shown at start: the stored value, or "KVEX" when it is blank.
QString TargetFromLastDevice(const QString& stored);

// The characteristic that notifies the meter's text: FFE1 or FFE7 first, then any with a CCCD.
std::optional<BleCharacteristic> FindNotifyCharacteristic(const QList<BleService>& services);
