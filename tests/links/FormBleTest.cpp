// The Bluetooth LE link in the window, driven by a scripted stack that answers on threads of its own; and the
// QtBluetooth stack against a mocked BlueZ (run by ble_mock/run_ble_integration.sh).
#include "FormFixture.h"
#include "app/IndicatorShape.h"
#include "app/MemoBox.h"
#include "app/ini_file.h"
#include "links/BleBackend.h"
#include "thread_text.h"

#include <QBluetoothLocalDevice>
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

constexpr int kWaitMs = 5000;
// Longer than the reconnection delay of FastTimings: a reconnection that was going to start has started.
constexpr int kPastReconnectMs = 400;
const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kBlue(0x00, 0x00, 0xFF);
const QColor kLime(0x00, 0xFF, 0x00);
const QColor kRed(0xFF, 0x00, 0x00);

std::string Status(TForm1& form) {
    return form.Memo2->lineCount() > 0 ? form.Memo2->line(0).toStdString() : std::string();
}

// Runs `work` on a thread of its own and waits for it, as a stack raising an event elsewhere would.
void OnStackThread(const std::function<void()>& work) {
    std::thread thread(work);
    thread.join();
}

// Lets the window run everything handed to it so far.
void Pump() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// What the scripted stack was asked and what it still owes; shared by the test and the stack the window owns.
struct BleScript {
    std::mutex mutex;
    bool adapter = true;
    bool alive = true;
    BleBackend::Events events;
    QHash<QString, BleBackend::DeviceHooks> hooks; // by address digits
    QStringList calls;
    QList<QByteArray> writes;
    std::optional<BleCharacteristic> subscribed;
    std::optional<BleCharacteristic> written;
    BleBackend::Completion connectDone;
    BleBackend::Completion servicesDone;
    BleBackend::Completion subscribeDone;

    void record(const QString& call) {
        std::lock_guard lock(mutex);
        calls.append(call);
    }
    qsizetype writeCount() {
        std::lock_guard lock(mutex);
        return writes.size();
    }
    int count(const QString& prefix) {
        std::lock_guard lock(mutex);
        int n = 0;
        for (const QString& call : std::as_const(calls))
            n += call.startsWith(prefix) ? 1 : 0;
        return n;
    }
    BleBackend::Completion take(BleBackend::Completion BleScript::*slot) {
        std::lock_guard lock(mutex);
        return std::exchange(this->*slot, nullptr);
    }
    template <typename F> void raise(F&& f) {
        BleBackend::Events copy;
        {
            std::lock_guard lock(mutex);
            copy = events;
        }
        OnStackThread([&] { f(copy); });
    }

    // ---- The stack's answers ----
    void advertise(const BleDevice& device, int rssi) {
        raise([&](const BleBackend::Events& e) { e.discoverLEDevice(device, rssi); });
    }
    void endScan() {
        raise([](const BleBackend::Events& e) { e.endDiscoverDevices(); });
    }
    bool answer(BleBackend::Completion BleScript::*slot, bool ok) {
        BleBackend::Completion done = take(slot);
        if (!done)
            return false;
        OnStackThread([&] { done(ok); });
        return true;
    }
    bool completeServices(const QList<BleService>& services) {
        BleBackend::Completion done = take(&BleScript::servicesDone);
        if (!done)
            return false;
        raise([&](const BleBackend::Events& e) {
            e.servicesDiscovered(services);
            done(true);
        });
        return true;
    }
    void notify(const BleCharacteristic& characteristic, int status, const QByteArray& value) {
        raise([&](const BleBackend::Events& e) { e.characteristicRead(characteristic, status, value); });
    }
    // The device goes out of range: its own hook first, then the component's notice.
    void loseLink(const BleDevice& device) {
        BleBackend::DeviceHooks hook;
        {
            std::lock_guard lock(mutex);
            hook = hooks.value(HexDigitsUpper(device.address));
        }
        raise([&](const BleBackend::Events& e) {
            if (hook.onDisconnect)
                hook.onDisconnect();
            e.disconnectDevice(device);
        });
    }
};

class ScriptedBle : public BleBackend {
public:
    explicit ScriptedBle(std::shared_ptr<BleScript> script) : script(std::move(script)) {}
    ~ScriptedBle() override {
        std::lock_guard lock(script->mutex);
        script->alive = false;
        dropPending();
    }

    void setEnabled(bool enabled) override { script->record(enabled ? "enable" : "disable"); }
    bool hasAdapter() override {
        std::lock_guard lock(script->mutex);
        return script->adapter;
    }
    void setEvents(Events events) override {
        std::lock_guard lock(script->mutex);
        script->events = std::move(events);
    }
    void discoverDevices(int timeoutMs) override { script->record("discover " + QString::number(timeoutMs)); }
    void setDeviceHooks(const BleDevice& device, DeviceHooks hooks) override {
        std::lock_guard lock(script->mutex);
        script->hooks.insert(HexDigitsUpper(device.address), std::move(hooks));
    }
    void clearDeviceHooks(const BleDevice& device) override {
        std::lock_guard lock(script->mutex);
        script->hooks.remove(HexDigitsUpper(device.address));
    }
    void connectDevice(const BleDevice& device, Completion done) override {
        std::lock_guard lock(script->mutex);
        script->calls.append("connect " + device.address);
        script->connectDone = std::move(done);
    }
    void disconnectDevice(const BleDevice& device) override {
        std::lock_guard lock(script->mutex);
        script->calls.append("disconnect " + device.address);
        dropPending();
    }
    void discoverServices(const BleDevice& device, Completion done) override {
        std::lock_guard lock(script->mutex);
        script->calls.append("services " + device.address);
        script->servicesDone = std::move(done);
    }
    void subscribeToCharacteristic(const BleDevice& device, const BleCharacteristic& characteristic,
                                   Completion done) override {
        std::lock_guard lock(script->mutex);
        script->calls.append("subscribe " + device.address + ' ' + characteristic.uuid.toString());
        script->subscribed = characteristic;
        script->subscribeDone = std::move(done);
    }
    void writeCharacteristic(const BleDevice&, const BleCharacteristic& characteristic,
                             const QByteArray& value) override {
        std::lock_guard lock(script->mutex);
        script->writes.append(value);
        script->written = characteristic;
    }

private:
    void dropPending() {
        script->connectDone = nullptr;
        script->servicesDone = nullptr;
        script->subscribeDone = nullptr;
    }
    std::shared_ptr<BleScript> script;
};

// Short waits so that the time-driven steps run within a test; the guards stay long unless a test shortens
// them.
BleTimings FastTimings() {
    BleTimings timings;
    timings.connectTimeoutMs = 60000;
    timings.subscribeTimeoutMs = 60000;
    timings.subscribeDelayMs = 1;
    timings.keepAliveMs = 60000;
    timings.reconnectDelayMs = 250;
    timings.autoConnectDelayMs = 10;
    return timings;
}

class BleFixture {
public:
    explicit BleFixture(const QString& ini = QString(), BleTimings timings = FastTimings(),
                        bool adapter = true)
        : script(std::make_shared<BleScript>()) {
        script->adapter = adapter;
        if (!ini.isEmpty())
            WriteIni(iniPath(), ini);
        FormOptions options;
        options.executableDir = folder.path();
        options.prompts = std::make_shared<ScriptedPrompts>();
        options.bleTimings = timings;
        options.bleBackendFactory = [s = script] { return std::make_unique<ScriptedBle>(s); };
        window = std::make_unique<TForm1>(options);
    }
    ~BleFixture() {
        window.reset();
        QCoreApplication::sendPostedEvents();
    }

    TForm1& form() { return *window; }
    BleScript& ble() { return *script; }
    QString iniPath() const { return folder.filePath(QStringLiteral("velora.ini")); }
    QString lastDevice() const {
        return IniFile(iniPath()).readString(QStringLiteral("BLE"), QStringLiteral("Last"),
                                             QStringLiteral("?"));
    }

    // CONNECT with `target`, the scan hears `devices`, and it ends.
    void connectScan(const QString& target, const QList<BleDevice>& devices) {
        form().Edit2->setText(target);
        form().CONNECT->click();
        for (const BleDevice& device : devices)
            script->advertise(device, -60);
        script->endScan();
        Pump();
    }
    // From CONNECT to a subscribed link with keep-alive running.
    void stream(const BleDevice& device, const QList<BleService>& services) {
        connectScan(device.name.isEmpty() ? device.address : device.name, {device});
        ASSERT_TRUE(script->answer(&BleScript::connectDone, true));
        Pump();
        ASSERT_TRUE(script->completeServices(services));
        Pump();
        ASSERT_TRUE(QTest::qWaitFor([&] { return script->count("subscribe") > 0; }, kWaitMs));
        ASSERT_TRUE(script->answer(&BleScript::subscribeDone, true));
        Pump();
        ASSERT_TRUE(form().keepAliveTimer.isActive());
    }

private:
    QTemporaryDir folder;
    std::shared_ptr<BleScript> script;
    std::unique_ptr<TForm1> window;
};

BleCharacteristic Characteristic(const QString& uuid, bool cccd = true) {
    BleCharacteristic characteristic;
    characteristic.uuid = QUuid(uuid);
    characteristic.handle = qHash(uuid);
    if (cccd)
        characteristic.descriptors = {QUuid(QStringLiteral("{00002902-0000-1000-8000-00805f9b34fb}"))};
    return characteristic;
}

const BleCharacteristic kFfe1 = Characteristic(QStringLiteral("{0000ffe1-0000-1000-8000-00805f9b34fb}"));
const BleCharacteristic kFfe7 = Characteristic(QStringLiteral("{0000ffe7-0000-1000-8000-00805f9b34fb}"));
const BleCharacteristic kBattery =
    Characteristic(QStringLiteral("{00002a19-0000-1000-8000-00805f9b34fb}"), false);
const BleDevice kKvex{QStringLiteral("C0:FF:EE:00:00:01"), QStringLiteral("KVEX")};

QList<BleService> MeterServices() {
    return {{QUuid(QStringLiteral("{0000180f-0000-1000-8000-00805f9b34fb}")), {kBattery}},
            {QUuid(QStringLiteral("{0000ffe0-0000-1000-8000-00805f9b34fb}")), {kFfe1}}};
}

} // namespace

// ---- Start, adapter, targets ----

TEST(BleLink, StartsIdleWithTheStoredTargetOrKvex) {
    struct Case {
        QString ini;
        QString target;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("KVEX")},
        {QStringLiteral("[BLE]\r\nLast=   \r\n"), QStringLiteral("KVEX")},
        {QStringLiteral("[BLE]\r\nLast=Meter 0011AABBCCDD\r\n"), QStringLiteral("Meter 0011AABBCCDD")},
    };
    for (const Case& c : cases) {
        BleFixture fixture(c.ini);
        TForm1& form = fixture.form();
        EXPECT_EQ(form.Edit2->text(), c.target) << c.ini.toStdString();
        EXPECT_EQ(Joined(form.Memo2->lines()), "Bluetooth scanner");
        EXPECT_EQ(form.Shape1->brushColor(), kSilver);
        EXPECT_EQ(fixture.ble().count("enable"), 1);
    }
}

TEST(BleLink, WithoutAnAdapterScanAndConnectAnswerAtOnce) {
    BleFixture fixture(QString(), FastTimings(), false);
    TForm1& form = fixture.form();
    form.CONNECT->click();
    EXPECT_EQ(Joined(form.Memo2->lines()), "No BT LE adapter");
    form.Memo2->setLines({"a", "b"});
    form.SCAN->click();
    EXPECT_EQ(Joined(form.Memo2->lines()), "No BT LE adapter");
    EXPECT_EQ(form.Shape1->brushColor(), kSilver);
    EXPECT_EQ(fixture.ble().count("discover"), 0);
}

TEST(BleLink, ConnectionScanChoosesTheLastMatchingDevice) {
    const BleDevice kvex2{QStringLiteral("C0:FF:EE:00:00:02"), QStringLiteral("KVEX")};
    struct Case {
        QString target;
        QList<BleDevice> heard;
        QString connectsTo; // empty: "Device not found"
    };
    const Case cases[] = {
        {"AA:BB:CC:DD:EE:FF", {{"aa-bb-cc-dd-ee-ff", "Other"}}, "aa-bb-cc-dd-ee-ff"},
        {"KVEX 0011AABBCCDD", {{"00:11:AA:BB:CC:DD", "OTHER"}, {"00:11:AA:BB:CC:DE", "KVEX"}}, ""},
        {"KVEX 0011AABBCCDD", {{"00:11:aa:bb:cc:dd", "KVEX"}}, "00:11:aa:bb:cc:dd"},
        {"kvex", {{"00:00:00:00:00:05", "Meter"}, kKvex}, kKvex.address},
        {"ABCDEF", {{"AB:CD:EF:00:00:00", "Meter"}}, ""},
        {"ABCDEF", {{"C0:FF:EE:00:00:09", "abcdef"}}, "C0:FF:EE:00:00:09"},
        {"KVEX", {kKvex, kvex2}, kvex2.address},
        {"KVEX", {kKvex, kvex2, kKvex}, kKvex.address},
        {"KVEX", {}, ""},
    };
    for (const Case& c : cases) {
        BleFixture fixture;
        TForm1& form = fixture.form();
        form.Edit2->setText(c.target);
        form.CONNECT->click();
        EXPECT_EQ(Status(form), "Connecting...");
        EXPECT_EQ(form.Shape1->brushColor(), kBlue);
        for (const BleDevice& device : c.heard)
            fixture.ble().advertise(device, -50);
        fixture.ble().endScan();
        Pump();
        const std::string label = c.target.toStdString();
        if (c.connectsTo.isEmpty()) {
            EXPECT_EQ(Status(form), "Device not found") << label;
            EXPECT_EQ(form.Shape1->brushColor(), kRed) << label;
            EXPECT_EQ(fixture.ble().count("connect"), 0) << label;
        } else {
            EXPECT_EQ(fixture.ble().count("connect " + c.connectsTo), 1) << label;
            EXPECT_EQ(fixture.ble().count("connect"), 1) << label;
            EXPECT_TRUE(form.bleConnecting) << label;
        }
    }
}

// ---- Plain scan ----

TEST(BleLink, PlainScanKeepsOneUpdatedLinePerDevice) {
    BleFixture fixture;
    TForm1& form = fixture.form();
    BleScript& ble = fixture.ble();
    form.SCAN->click();
    EXPECT_EQ(form.Memo2->lineCount(), 0);
    EXPECT_EQ(form.Shape1->brushColor(), kBlue);
    for (int i = 0; i < 10; ++i)
        ble.advertise(kKvex, -40 - i);
    ble.advertise({"C0:FF:EE:00:00:02", ""}, -70);
    ble.advertise({"", "NoAddress"}, -80);
    ble.advertise({"", "NoAddress"}, -81);
    ble.advertise(kKvex, -50);
    Pump();
    EXPECT_EQ(Joined(form.Memo2->lines()), "KVEX C0FFEE000001 -50|(no name) C0FFEE000002 -70|NoAddress  -81");
    ble.endScan();
    Pump();
    EXPECT_EQ(form.Shape1->brushColor(), kSilver);
    EXPECT_EQ(ble.count("connect"), 0);
}

TEST(BleLink, ScanTakesAStreamingLinkDownQuietly) {
    BleFixture fixture;
    TForm1& form = fixture.form();
    BleScript& ble = fixture.ble();
    fixture.stream(kKvex, MeterServices());
    form.SCAN->click();
    EXPECT_EQ(form.Memo2->lineCount(), 0);
    EXPECT_EQ(ble.count("disconnect " + kKvex.address), 1);
    EXPECT_FALSE(form.bleConnected || form.bleConnecting || form.bleSubscribing);
    EXPECT_FALSE(form.bleDevice.has_value());
    EXPECT_TRUE(form.targetName.isEmpty());
    // The old device's hooks are gone: its loss is no longer heard.
    ble.loseLink(kKvex);
    Pump();
    EXPECT_EQ(form.Memo2->lineCount(), 0);
}

// ---- Connecting and streaming ----

TEST(BleLink, ConnectSubscribesToTheNotifyCharacteristicAndSavesTheDevice) {
    BleFixture fixture;
    TForm1& form = fixture.form();
    BleScript& ble = fixture.ble();
    fixture.connectScan("KVEX", {kKvex});
    ASSERT_TRUE(ble.answer(&BleScript::connectDone, true));
    Pump();
    EXPECT_EQ(Status(form), "Connected");
    EXPECT_EQ(form.Shape1->brushColor(), kLime);
    EXPECT_EQ(fixture.lastDevice(), "KVEX C0FFEE000001");
    EXPECT_EQ(ble.count("services " + kKvex.address), 1);
    EXPECT_TRUE(form.bleConnecting);

    ASSERT_TRUE(ble.completeServices(MeterServices()));
    Pump();
    EXPECT_FALSE(form.bleConnecting);
    EXPECT_TRUE(form.bleSubscribing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ble.count("subscribe") > 0; }, kWaitMs));
    EXPECT_EQ(ble.subscribed->uuid, kFfe1.uuid);
    ASSERT_TRUE(ble.answer(&BleScript::subscribeDone, true));
    Pump();
    EXPECT_FALSE(form.bleSubscribing);
    EXPECT_FALSE(form.connTimeoutTimer.isActive());
    EXPECT_TRUE(form.keepAliveTimer.isActive());
    EXPECT_EQ(form.writeCharacteristic->uuid, kFfe1.uuid);
}

TEST(BleLink, ANamelessDeviceIsSavedByItsAddress) {
    BleFixture fixture;
    fixture.connectScan("C0:FF:EE:00:00:02", {{"c0:ff:ee:00:00:02", ""}});
    ASSERT_TRUE(fixture.ble().answer(&BleScript::connectDone, true));
    Pump();
    EXPECT_EQ(Status(fixture.form()), "Connected");
    EXPECT_EQ(fixture.lastDevice(), "C0FFEE000002");
}

TEST(BleLink, ACharacteristicWithOnlyACccdIsUsedWhenNoKnownOneExists) {
    BleFixture fixture;
    const BleCharacteristic uart = Characteristic("{6e400003-b5a3-f393-e0a9-e50e24dcca9e}");
    fixture.stream(kKvex, {{QUuid("{6e400001-b5a3-f393-e0a9-e50e24dcca9e}"), {kBattery, uart}}});
    EXPECT_EQ(fixture.ble().subscribed->uuid, uart.uuid);
}

TEST(BleLink, WithoutANotifyCharacteristicTheLinkStaysUpSilently) {
    BleFixture fixture;
    TForm1& form = fixture.form();
    fixture.connectScan("KVEX", {kKvex});
    ASSERT_TRUE(fixture.ble().answer(&BleScript::connectDone, true));
    Pump();
    ASSERT_TRUE(
        fixture.ble().completeServices({{QUuid("{0000180f-0000-1000-8000-00805f9b34fb}"), {kBattery}}}));
    Pump();
    EXPECT_EQ(Status(form), "Connected");
    EXPECT_TRUE(form.bleConnected);
    EXPECT_FALSE(form.bleSubscribing || form.bleConnecting);
    EXPECT_FALSE(form.keepAliveTimer.isActive());
    EXPECT_FALSE(form.connTimeoutTimer.isActive());
}

TEST(BleLink, NotificationsBecomeShotsOrHexLines) {
    struct Case {
        QList<QByteArray> payloads;
        QString memo1;
        QString buffer;
    };
    const Case cases[] = {
        {{"12.3", "4\r\n"}, "12.34", ""},
        {{"1\n2\n3"}, "1|2", "3"},
        {{"315.6 m/s nr 1\r\n316.2 m/s nr 2\r\n"}, "315.6|316.2", ""},
        {{QByteArray("\x01\xFF\x20", 3)}, "01 FF 20", ""},
        {{"300.", QByteArray("AB\x00"
                             "C",
                             4)},
         "41 42 00 43",
         "300."},
        {{"300.5\n", QByteArray("AB\x00"
                                "C",
                                4)},
         "300.5|41 42 00 43",
         ""},
        {{QByteArray("301\x80\n")}, "33 30 31 80 0A", ""},
    };
    for (const Case& c : cases) {
        BleFixture fixture;
        TForm1& form = fixture.form();
        fixture.stream(kKvex, MeterServices());
        for (const QByteArray& payload : c.payloads)
            fixture.ble().notify(kFfe1, 0, payload);
        Pump();
        EXPECT_EQ(Joined(form.Memo1->lines()), c.memo1.toStdString()) << c.memo1.toStdString();
        EXPECT_EQ(form.bleTextBuffer, c.buffer);
    }
}

TEST(BleLink, NotificationsOfAnotherCharacteristicOrWithAnErrorAreIgnored) {
    BleFixture fixture;
    TForm1& form = fixture.form();
    fixture.stream(kKvex, MeterServices());
    fixture.ble().notify(kFfe7, 0, "301\n");
    fixture.ble().notify(kFfe1, 3, "302\n");
    fixture.ble().notify(kFfe1, 0, "303\n");
    Pump();
    EXPECT_EQ(Joined(form.Memo1->lines()), "303");
}

TEST(BleLink, KeepAliveWritesOneZeroByteToTheCharacteristicWhileConnected) {
    BleTimings timings = FastTimings();
    timings.keepAliveMs = 5;
    BleFixture fixture(QString(), timings);
    TForm1& form = fixture.form();
    BleScript& ble = fixture.ble();
    fixture.stream(kKvex, MeterServices());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ble.writeCount() >= 3; }, kWaitMs));
    {
        std::lock_guard lock(ble.mutex);
        for (const QByteArray& write : std::as_const(ble.writes))
            EXPECT_EQ(write, QByteArray(1, '\0'));
        EXPECT_EQ(ble.written->uuid, kFfe1.uuid);
    }
    ble.loseLink(kKvex);
    Pump();
    EXPECT_FALSE(form.keepAliveTimer.isActive());
}

// ---- Failures and time-outs ----

TEST(BleLink, ConnectOrServiceErrorsShowConnectionFailedUntilTheTimeOutClearsTheFlags) {
    for (const bool failAtConnect : {true, false}) {
        BleFixture fixture;
        TForm1& form = fixture.form();
        BleScript& ble = fixture.ble();
        fixture.connectScan("KVEX", {kKvex});
        if (failAtConnect) {
            ASSERT_TRUE(ble.answer(&BleScript::connectDone, false));
        } else {
            ASSERT_TRUE(ble.answer(&BleScript::connectDone, true));
            ASSERT_TRUE(ble.answer(&BleScript::servicesDone, false));
        }
        Pump();
        EXPECT_EQ(Status(form), "Connection failed");
        EXPECT_EQ(form.Shape1->brushColor(), kRed);
        EXPECT_TRUE(form.bleConnecting);
        ASSERT_TRUE(form.connTimeoutTimer.isActive());
        form.ConnTimeoutTimer();
        EXPECT_FALSE(form.bleConnecting || form.bleConnected);
        EXPECT_FALSE(form.connTimeoutTimer.isActive());
        // "Disconnected" only follows a link that had reached "Connected".
        EXPECT_EQ(Status(form), failAtConnect ? "Connection failed" : "Disconnected");
        EXPECT_EQ(ble.count("disconnect"), 1);
    }
}

TEST(BleLink, StuckConnectAndSubscribeStepsTimeOut) {
    BleTimings timings = FastTimings();
    timings.connectTimeoutMs = 20;
    timings.subscribeTimeoutMs = 20;
    {
        BleFixture fixture(QString(), timings);
        TForm1& form = fixture.form();
        fixture.connectScan("KVEX", {kKvex});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form.bleConnecting; }, kWaitMs));
        EXPECT_EQ(Status(form), "Connecting...");
        EXPECT_EQ(form.Shape1->brushColor(), kRed);
        EXPECT_EQ(fixture.ble().count("disconnect " + kKvex.address), 1);
    }
    timings.connectTimeoutMs = 60000;
    {
        BleFixture fixture(QString(), timings);
        TForm1& form = fixture.form();
        fixture.connectScan("KVEX", {kKvex});
        ASSERT_TRUE(fixture.ble().answer(&BleScript::connectDone, true));
        Pump();
        ASSERT_TRUE(fixture.ble().completeServices(MeterServices()));
        Pump();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form.bleSubscribing; }, kWaitMs));
        EXPECT_EQ(Status(form), "Disconnected");
        EXPECT_FALSE(form.bleConnected);
        EXPECT_FALSE(form.keepAliveTimer.isActive());
    }
}

TEST(BleLink, GuardsUseTheirIntervals) {
    BleFixture fixture(QString(), BleTimings{});
    TForm1& form = fixture.form();
    BleScript& ble = fixture.ble();
    EXPECT_EQ(form.bleAutoConnectTimer.interval(), 1500);
    EXPECT_EQ(form.keepAliveTimer.interval(), 5000);
    fixture.connectScan("KVEX", {kKvex});
    EXPECT_EQ(ble.count("discover 5000"), 1);
    EXPECT_EQ(form.connTimeoutTimer.interval(), 12000);
    EXPECT_TRUE(form.connTimeoutTimer.isActive());
    // CONNECT is refused while a connection is being made.
    form.CONNECT->click();
    EXPECT_EQ(ble.count("discover"), 1);
    ASSERT_TRUE(ble.answer(&BleScript::connectDone, true));
    Pump();
    ASSERT_TRUE(ble.completeServices(MeterServices()));
    Pump();
    EXPECT_EQ(form.connTimeoutTimer.interval(), 15000);
    EXPECT_TRUE(form.connTimeoutTimer.isActive());
}

TEST(BleLink, ASubscriptionErrorTakesTheLinkDown) {
    BleFixture fixture;
    TForm1& form = fixture.form();
    BleScript& ble = fixture.ble();
    fixture.connectScan("KVEX", {kKvex});
    ASSERT_TRUE(ble.answer(&BleScript::connectDone, true));
    Pump();
    ASSERT_TRUE(ble.completeServices(MeterServices()));
    Pump();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ble.count("subscribe") > 0; }, kWaitMs));
    ASSERT_TRUE(ble.answer(&BleScript::subscribeDone, false));
    Pump();
    EXPECT_EQ(Status(form), "Disconnected");
    EXPECT_EQ(form.Shape1->brushColor(), kRed);
    EXPECT_EQ(ble.count("disconnect"), 1);
}

TEST(BleLink, AConnectAnswerAfterTheTimeOutChangesNothing) {
    BleFixture fixture;
    TForm1& form = fixture.form();
    fixture.connectScan("KVEX", {kKvex});
    ASSERT_TRUE(fixture.ble().answer(&BleScript::connectDone, true)); // already on its way to the window
    form.ConnTimeoutTimer();
    Pump();
    EXPECT_EQ(Status(form), "Connecting...");
    EXPECT_FALSE(form.bleConnected);
    EXPECT_EQ(form.Shape1->brushColor(), kRed);
    EXPECT_EQ(fixture.lastDevice(), "");
}

// ---- Loss and reconnection ----

TEST(BleLink, LossOfAStreamingLinkReconnectsOnceToTheSameTarget) {
    BleFixture fixture;
    TForm1& form = fixture.form();
    BleScript& ble = fixture.ble();
    fixture.stream(kKvex, MeterServices());
    ble.loseLink(kKvex);
    Pump();
    EXPECT_EQ(Status(form), "Reconnecting...");
    EXPECT_EQ(form.Shape1->brushColor(), kRed);
    EXPECT_FALSE(form.bleConnected);
    EXPECT_EQ(ble.count("discover"), 1);
    form.Edit2->setText("typed meanwhile");

    ASSERT_TRUE(QTest::qWaitFor([&] { return ble.count("discover") == 2; }, kWaitMs));
    EXPECT_EQ(form.Edit2->text(), "KVEX");
    EXPECT_EQ(form.targetName, "KVEX");
    EXPECT_EQ(Status(form), "Connecting...");
    ble.endScan();
    Pump();
    EXPECT_EQ(Status(form), "Device not found");
    QTest::qWait(kPastReconnectMs);
    EXPECT_EQ(ble.count("discover"), 2);
}

TEST(BleLink, LossBeforeConnectedDoesNotReconnect) {
    BleFixture fixture;
    TForm1& form = fixture.form();
    BleScript& ble = fixture.ble();
    fixture.connectScan("KVEX", {kKvex});
    ble.loseLink(kKvex);
    Pump();
    EXPECT_FALSE(form.bleConnecting);
    EXPECT_EQ(form.Shape1->brushColor(), kRed);
    EXPECT_EQ(Status(form), "Connecting...");
    QTest::qWait(kPastReconnectMs);
    EXPECT_EQ(ble.count("discover"), 1);
}

// ---- Auto-connect, indicator, panel ----

TEST(BleLink, AutoConnectStartsAfterStartOnlyWhenTickedWithAnAdapter) {
    struct Case {
        QString ini;
        bool adapter;
        bool connects;
    };
    const Case cases[] = {
        {"[Settings]\r\nCheckBoxBTAuto=1\r\n[BLE]\r\nLast=KVEX\r\n", true, true},
        {"[Settings]\r\nCheckBoxBTAuto=0\r\n[BLE]\r\nLast=KVEX\r\n", true, false},
        {"[Settings]\r\nCheckBoxBTAuto=1\r\n[BLE]\r\nLast=KVEX\r\n", false, false},
    };
    for (const Case& c : cases) {
        BleFixture fixture(c.ini, FastTimings(), c.adapter);
        TForm1& form = fixture.form();
        if (c.connects) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.ble().count("discover") == 1; }, kWaitMs));
            EXPECT_EQ(Status(form), "Connecting...");
            EXPECT_EQ(form.targetName, "KVEX");
        } else {
            QTest::qWait(50);
            EXPECT_EQ(fixture.ble().count("discover"), 0);
            EXPECT_EQ(Joined(form.Memo2->lines()), "Bluetooth scanner");
        }
    }
}

TEST(BleLink, ARedIndicatorTurnsSilverAtTheNextMouseMoveWhenIdle) {
    BleFixture fixture;
    TForm1& form = fixture.form();
    auto moveMouse = [&] {
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(form.Memo1->viewport(), &move);
    };
    form.Edit2->setText("KVEX");
    form.CONNECT->click();
    moveMouse();
    EXPECT_EQ(form.Shape1->brushColor(), kBlue);
    fixture.ble().endScan();
    Pump();
    ASSERT_EQ(form.Shape1->brushColor(), kRed);
    moveMouse();
    EXPECT_EQ(form.Shape1->brushColor(), kSilver);
}

TEST(BleLink, ThePanelIsShownOrHiddenAndRemembered) {
    {
        BleFixture fixture;
        TForm1& form = fixture.form();
        IniFile ini(fixture.iniPath());
        EXPECT_FALSE(form.Panel1->isHidden());
        form.ButtonBT->click();
        EXPECT_TRUE(form.Panel1->isHidden());
        EXPECT_FALSE(form.CheckBox4->isChecked());
        EXPECT_EQ(ini.readString("BLE", "BLEP", "?"), "0");
        form.CheckBox4->click();
        EXPECT_FALSE(form.Panel1->isHidden());
        EXPECT_EQ(ini.readString("BLE", "BLEP", "?"), "1");
    }
    {
        BleFixture fixture("[BLE]\r\nBLEP=0\r\n");
        EXPECT_TRUE(fixture.form().Panel1->isHidden());
        EXPECT_FALSE(fixture.form().CheckBox4->isChecked());
    }
}

// ---- Close ----

TEST(BleLink, ClosingWhileConnectingAddsNoStatusText) {
    BleFixture fixture;
    TForm1& form = fixture.form();
    fixture.connectScan("KVEX", {kKvex});
    ASSERT_TRUE(fixture.ble().answer(&BleScript::connectDone, true)); // "Connected" is on its way
    form.close();
    Pump();
    EXPECT_EQ(Joined(form.Memo2->lines()), "Connecting...");
    EXPECT_FALSE(fixture.ble().alive);
}

TEST(BleLink, ClosingWhileStreamingAddsNoShotAndDoesNotReconnect) {
    BleFixture fixture;
    TForm1& form = fixture.form();
    BleScript& ble = fixture.ble();
    fixture.stream(kKvex, MeterServices());
    ble.notify(kFfe1, 0, "315.6 m/s nr 1\r\n");
    ble.loseLink(kKvex);
    form.close();
    Pump();
    QTest::qWait(kPastReconnectMs);
    EXPECT_EQ(form.Memo1->lineCount(), 0);
    EXPECT_TRUE(form.ShotSeries.empty());
    EXPECT_NE(Status(form), "Reconnecting...");
    EXPECT_EQ(ble.count("discover"), 1);
}

// ---- The QtBluetooth stack ----

TEST(BleQtStack, WithoutAnAdapterScanAndConnectAnswerAtOnce) {
    if (!QBluetoothLocalDevice::allDevices().isEmpty())
        GTEST_SKIP() << "this machine has a Bluetooth adapter";
    QTemporaryDir folder;
    WriteIni(folder.filePath("velora.ini"), "[Settings]\r\nCheckBoxBTAuto=1\r\n[BLE]\r\nLast=KVEX\r\n");
    FormOptions options;
    options.executableDir = folder.path();
    options.prompts = std::make_shared<ScriptedPrompts>();
    options.bleTimings = FastTimings();
    TForm1 form(options);
    QTest::qWait(50); // auto-connect has come and gone
    EXPECT_EQ(Joined(form.Memo2->lines()), "Bluetooth scanner");
    form.SCAN->click();
    EXPECT_EQ(Joined(form.Memo2->lines()), "No BT LE adapter");
    form.Memo2->setLines({"x"});
    form.CONNECT->click();
    EXPECT_EQ(Joined(form.Memo2->lines()), "No BT LE adapter");
    EXPECT_EQ(form.Shape1->brushColor(), kSilver);
    form.close();
}

// ---- Against the mocked BlueZ (ble_mock/run_ble_integration.sh sets VELORA_BLE_MOCK_LOG) ----

namespace {

constexpr int kMockWaitMs = 30000;

class BleMockIntegration : public ::testing::Test {
protected:
    void SetUp() override {
        mockLog = qEnvironmentVariable("VELORA_BLE_MOCK_LOG");
        if (mockLog.isEmpty())
            GTEST_SKIP() << "needs the mocked BlueZ of ble_mock/run_ble_integration.sh";
        FormOptions options;
        options.executableDir = folder.path();
        options.prompts = std::make_shared<ScriptedPrompts>();
        options.bleTimings.scanMs = 3000;
        options.bleTimings.keepAliveMs = 300;
        window = std::make_unique<TForm1>(options);
    }
    void TearDown() override {
        if (window)
            window->close();
        window.reset();
        QCoreApplication::sendPostedEvents();
    }

    bool waitForStatus(const std::string& text) {
        return QTest::qWaitFor([&] { return Status(*window) == text; }, kMockWaitMs);
    }
    bool waitForShots(std::size_t n) {
        return QTest::qWaitFor([&] { return window->ShotSeries.size() >= n; }, kMockWaitMs);
    }
    QByteArray log() const {
        QFile file(mockLog);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static bool dropLink(const QString& address) {
        return QProcess::execute("dbus-send", {"--system", "--dest=org.bluez", "--print-reply", "/",
                                               "org.bluez.Mock.DropLink", "string:" + address}) == 0;
    }

    QString mockLog;
    QTemporaryDir folder;
    std::unique_ptr<TForm1> window;
};

} // namespace

TEST_F(BleMockIntegration, ScanListsEveryDeviceOnceWithItsLatestRssi) {
    TForm1& form = *window;
    form.SCAN->click();
    EXPECT_EQ(form.Shape1->brushColor(), kBlue);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.Shape1->brushColor() == kSilver; }, kMockWaitMs));
    QStringList lines = form.Memo2->lines();
    lines.sort();
    EXPECT_EQ(
        Joined(lines),
        "(no name) C0FFEE000004 -79|KVEX C0FFEE000001 -55|KVEX C0FFEE000002 -79|KVEX-C C0FFEE000003 -79");
}

TEST_F(BleMockIntegration, ConnectStreamsKeepsAliveAndComesBackAfterALoss) {
    TForm1& form = *window;
    form.Edit2->setText("KVEX");
    form.CONNECT->click();
    ASSERT_TRUE(waitForStatus("Connected"));
    EXPECT_EQ(form.Shape1->brushColor(), kLime);
    // The device whose RSSI was updated last is the last "KVEX" heard.
    EXPECT_EQ(IniFile(folder.filePath("velora.ini")).readString("BLE", "Last", ""), "KVEX C0FFEE000001");

    const std::vector<double> burst = {315.6, 316.2, 314.9, 317.4};
    ASSERT_TRUE(waitForShots(4));
    EXPECT_EQ(form.ShotSeries, burst);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.Memo1->lines().contains("41 42 00 80"); }, kMockWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return log().contains("KVEX WriteValue b'\\x00'"); }, kMockWaitMs));

    ASSERT_TRUE(dropLink("C0:FF:EE:00:00:01"));
    ASSERT_TRUE(waitForStatus("Reconnecting..."));
    EXPECT_EQ(form.Shape1->brushColor(), kRed);
    ASSERT_TRUE(waitForStatus("Connected"));
    EXPECT_EQ(form.Shape1->brushColor(), kLime);
    // The device sends its burst again once subscribed anew.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::vector<double>& series = form.ShotSeries;
            return series.size() >= 8 && std::equal(burst.rbegin(), burst.rend(), series.rbegin());
        },
        kMockWaitMs));
}

TEST_F(BleMockIntegration, ACharacteristicFoundThroughItsCccdStreams) {
    TForm1& form = *window;
    form.Edit2->setText("c0-ff-ee-00-00-03");
    form.CONNECT->click();
    ASSERT_TRUE(waitForShots(1));
    EXPECT_EQ(form.ShotSeries, std::vector<double>({320.5}));
    EXPECT_EQ(Status(form), "Connected");
    EXPECT_EQ(form.notifyCharacteristic->uuid, QUuid("{6e400003-b5a3-f393-e0a9-e50e24dcca9e}"));
}
