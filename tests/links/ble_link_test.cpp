// Bluetooth LE link logic without a stack: targets, matching, scan list lines and keys, GATT choice.
#include "links/ble_link.h"

#include <gtest/gtest.h>

namespace {

QUuid Uuid(const char* text) {
    return QUuid(QString::fromLatin1(text));
}

BleCharacteristic Characteristic(const char* uuid, bool cccd) {
    BleCharacteristic characteristic;
    characteristic.uuid = Uuid(uuid);
    if (cccd)
        characteristic.descriptors = {Uuid("{00002902-0000-1000-8000-00805f9b34fb}")};
    return characteristic;
}

const char* const kFfe1 = "{0000ffe1-0000-1000-8000-00805f9b34fb}";
const char* const kFfe7 = "{0000ffe7-0000-1000-8000-00805f9b34fb}";
const char* const kUart = "{6e400003-b5a3-f393-e0a9-e50e24dcca9e}";
const char* const kBattery = "{00002a19-0000-1000-8000-00805f9b34fb}";

} // namespace

TEST(BleLinkLogic, HexDigitsUpperKeepsOnlyHexDigits) {
    const std::pair<QString, QString> cases[] = {
        {"aa:bb:cc:dd:ee:ff", "AABBCCDDEEFF"},
        {"C0-FF-ee-00-00-01", "C0FFEE000001"},
        {"KVEX", "E"},
        {"xyz: -", ""},
        {"", ""},
    };
    for (const auto& [text, digits] : cases)
        EXPECT_EQ(HexDigitsUpper(text), digits) << text.toStdString();
}

TEST(BleLinkLogic, ParseDeviceTargetSplitsNameAndAddress) {
    struct Case {
        QString text;
        QString name;
        QString address;
    };
    const Case cases[] = {
        {"AA:BB:CC:DD:EE:FF", "", "AABBCCDDEEFF"},
        {"aa-bb-cc-dd-ee-ff", "", "AABBCCDDEEFF"},
        {"001122334455", "", "001122334455"},
        {"00112233445", "00112233445", ""}, // fewer than 12 characters: a name
        {"ABCDEF", "ABCDEF", ""},
        {"KVEX 0011AABBCCDD", "KVEX", "0011AABBCCDD"},
        {"KVEX   00:11:aa:bb:cc:dd", "KVEX", "0011AABBCCDD"},
        {"kvex", "kvex", ""},
        {"", "", ""},
        {"KVEX 2 C0FFEE000009", "KVEX 2", "C0FFEE000009"}, // a name with a blank
        {"KVEX 2", "KVEX 2", ""},
        {"My  Meter 3   c0:ff:ee:00:00:09", "My  Meter 3", "C0FFEE000009"},
        {"Meter DEADBEEFCAFE C0FFEE000009", "Meter DEADBEEFCAFE", "C0FFEE000009"},
        {"KVEX 0011AABB", "KVEX 0011AABB", ""}, // too short for an address: part of the name
    };
    for (const Case& c : cases) {
        const BleTarget target = ParseDeviceTarget(c.text);
        EXPECT_EQ(target.name, c.name) << c.text.toStdString();
        EXPECT_EQ(target.address, c.address) << c.text.toStdString();
    }
}

TEST(BleLinkLogic, DeviceMatchesNameIgnoringCaseAndAddressInAnyNotation) {
    struct Case {
        QString target;
        BleDevice device;
        bool matches;
    };
    const Case cases[] = {
        {"AA:BB:CC:DD:EE:FF", {"aa-bb-cc-dd-ee-ff", "Anything"}, true},
        {"AA:BB:CC:DD:EE:FF", {"AA:BB:CC:DD:EE:00", "Anything"}, false},
        {"KVEX 0011AABBCCDD", {"00:11:aa:bb:cc:dd", "kvex"}, true},
        {"KVEX 0011AABBCCDD", {"00:11:aa:bb:cc:dd", "OTHER"}, false},
        {"KVEX 0011AABBCCDD", {"00:11:aa:bb:cc:de", "KVEX"}, false},
        {"kvex", {"C0:FF:EE:00:00:01", "KVEX"}, true},
        {"kvex", {"C0:FF:EE:00:00:01", ""}, false},
        {"ABCDEF", {"AB:CD:EF:00:00:00", "Meter"}, false},
        {"", {"C0:FF:EE:00:00:01", "KVEX"}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceMatches(ParseDeviceTarget(c.target), c.device), c.matches)
            << c.target.toStdString() << " / " << c.device.name.toStdString();
}

TEST(BleLinkLogic, NamesWithBlanksRoundTripThroughTheStoredValue) {
    const BleDevice devices[] = {{"c0:ff:ee:00:00:09", "KVEX 2"},
                                 {"c0:ff:ee:00:00:0a", "A B C"},
                                 {"c0:ff:ee:00:00:0b", "KVEX"},
                                 {"c0:ff:ee:00:00:0c", ""}};
    for (const BleDevice& device : devices) {
        const BleTarget stored = ParseDeviceTarget(TargetFromLastDevice(LastDeviceValue(device)));
        EXPECT_EQ(stored.name, device.name) << device.name.toStdString();
        EXPECT_EQ(stored.address, HexDigitsUpper(device.address)) << device.name.toStdString();
        EXPECT_TRUE(DeviceMatches(stored, device)) << device.name.toStdString();
        if (!device.name.isEmpty()) {
            EXPECT_TRUE(DeviceMatches(ParseDeviceTarget(device.name), device)) << device.name.toStdString();
        }
    }
    EXPECT_FALSE(DeviceMatches(ParseDeviceTarget("KVEX 2"), {"c0:ff:ee:00:00:0b", "KVEX"}));
}

TEST(BleLinkLogic, ScanLinesAndKeys) {
    EXPECT_EQ(ScanLine({"c0:ff:ee:00:00:01", "KVEX"}, -61), "KVEX C0FFEE000001 -61");
    EXPECT_EQ(ScanLine({"C0:FF:EE:00:00:02", ""}, -70), "(no name) C0FFEE000002 -70");
    EXPECT_EQ(ScanKey({"c0:ff:ee:00:00:01", "KVEX"}), "c0:ff:ee:00:00:01");
    EXPECT_EQ(ScanKey({"", "KVEX"}), "KVEX");
}

TEST(BleLinkLogic, ScanIndexGivesTheLineOnlyWhileItExists) {
    ScanIndex index;
    EXPECT_FALSE(index.lineFor("a", 5).has_value());
    index.remember("a", 0);
    index.remember("b", 3);
    EXPECT_EQ(index.lineFor("a", 1), 0);
    EXPECT_EQ(index.lineFor("b", 4), 3);
    EXPECT_FALSE(index.lineFor("b", 3).has_value());
    index.clear();
    EXPECT_FALSE(index.lineFor("a", 5).has_value());
}

TEST(BleLinkLogic, LastDeviceValueAndTheStartTarget) {
    EXPECT_EQ(LastDeviceValue({"c0:ff:ee:00:00:01", "KVEX"}), "KVEX C0FFEE000001");
    EXPECT_EQ(LastDeviceValue({"c0:ff:ee:00:00:02", ""}), "C0FFEE000002");
    EXPECT_EQ(LastDeviceValue({"c0:ff:ee:00:00:02", "(no name)"}), "C0FFEE000002");
    EXPECT_EQ(TargetFromLastDevice(""), "KVEX");
    EXPECT_EQ(TargetFromLastDevice(" \t "), "KVEX");
    EXPECT_EQ(TargetFromLastDevice("Meter 0011AABBCCDD"), "Meter 0011AABBCCDD");
}

TEST(BleLinkLogic, NotifyCharacteristicByUuidFirstThenByCccd) {
    const BleService battery{Uuid("{0000180f-0000-1000-8000-00805f9b34fb}"),
                             {Characteristic(kBattery, true)}};
    const BleService uart{Uuid("{6e400001-b5a3-f393-e0a9-e50e24dcca9e}"), {Characteristic(kUart, true)}};
    const BleService meter{Uuid("{0000ffe0-0000-1000-8000-00805f9b34fb}"),
                           {Characteristic(kFfe7, false), Characteristic(kFfe1, true)}};
    const BleService ffe1Only{Uuid("{0000ffe0-0000-1000-8000-00805f9b34fb}"), {Characteristic(kFfe1, false)}};
    struct Case {
        QList<BleService> services;
        const char* chosen; // nullptr: none
    };
    const Case cases[] = {
        {{battery, ffe1Only}, kFfe1}, // a known UUID wins over an earlier CCCD, even without a CCCD
        {{meter}, kFfe7},             // the first of FFE1 and FFE7 in list order
        {{uart, battery}, kUart},     // else the first characteristic that has a CCCD
        {{{Uuid(kUart), {Characteristic(kUart, false)}}}, nullptr},
        {{}, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<BleCharacteristic> found = FindNotifyCharacteristic(c.services);
        ASSERT_EQ(found.has_value(), c.chosen != nullptr);
        if (found) {
            EXPECT_EQ(found->uuid, Uuid(c.chosen)) << c.chosen;
        }
    }
}
