#include "links/ble_link.h"

#include <algorithm>

const QUuid kNotifyUuidFirst(QStringLiteral("{0000FFE1-0000-1000-8000-00805F9B34FB}"));
const QUuid kNotifyUuidSecond(QStringLiteral("{0000FFE7-0000-1000-8000-00805F9B34FB}"));
const QUuid kCccdUuid(QStringLiteral("{00002902-0000-1000-8000-00805F9B34FB}"));

namespace {

constexpr qsizetype kMinAddressLength = 12;

bool IsHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

bool LooksLikeAddress(const QString& text) {
    if (text.size() < kMinAddressLength)
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c == u'-' || c == u':' || IsHexDigit(c); });
}

} // namespace

QString HexDigitsUpper(const QString& text) {
    QString digits;
    digits.reserve(text.size());
    for (const QChar c : text) {
        if (IsHexDigit(c))
            digits.append(c.toUpper());
    }
    return digits;
}

BleTarget ParseDeviceTarget(const QString& text) {
    BleTarget target;
    if (text.isEmpty())
        return target;
    if (LooksLikeAddress(text)) {
        target.address = HexDigitsUpper(text);
        return target;
    }
    // Names may hold blanks ("KVEX 2"), addresses never do: only a last word that is an address is one.
    const qsizetype space = text.lastIndexOf(u' ');
    const QString lastWord = text.mid(space + 1);
    if (space < 0 || !LooksLikeAddress(lastWord)) {
        target.name = text;
        return target;
    }
    target.name = text.left(space).trimmed();
    target.address = HexDigitsUpper(lastWord);
    return target;
}

bool DeviceMatches(const BleTarget& target, const BleDevice& device) {
    const bool nameOk =
        target.name.isEmpty() || target.name.compare(device.name.trimmed(), Qt::CaseInsensitive) == 0;
    const bool addressOk = target.address.isEmpty() || target.address == HexDigitsUpper(device.address);
    return nameOk && addressOk;
}

QString ScanLine(const BleDevice& device, int rssi) {
    const QString name = device.name.isEmpty() ? kNoNameText : device.name;
    return name + u' ' + HexDigitsUpper(device.address) + u' ' + QString::number(rssi);
}

QString ScanKey(const BleDevice& device) {
    return device.address.isEmpty() ? device.name : device.address;
}

std::optional<int> ScanIndex::lineFor(const QString& key, int lineCount) const {
    const auto found = lines.constFind(key);
    if (found == lines.constEnd() || *found >= lineCount)
        return std::nullopt;
    return *found;
}

QString LastDeviceValue(const BleDevice& device) {
    const QString address = HexDigitsUpper(device.address);
    if (device.name.isEmpty() || device.name == kNoNameText)
        return address;
    return device.name + u' ' + address;
}

QString TargetFromLastDevice(const QString& stored) {
    return stored.trimmed().isEmpty() ? kDefaultTarget : stored;
}

std::optional<BleCharacteristic> FindNotifyCharacteristic(const QList<BleService>& services) {
    for (const BleService& service : services) {
        for (const BleCharacteristic& characteristic : service.characteristics) {
            if (characteristic.uuid == kNotifyUuidFirst || characteristic.uuid == kNotifyUuidSecond)
                return characteristic;
        }
    }
    for (const BleService& service : services) {
        for (const BleCharacteristic& characteristic : service.characteristics) {
            if (characteristic.descriptors.contains(kCccdUuid))
                return characteristic;
        }
    }
    return std::nullopt;
}
