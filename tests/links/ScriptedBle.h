// A scripted Bluetooth LE stack that answers on threads of its own, and the meter's GATT layout, for the link
// tests with and without a window.
#pragma once

#include "links/BleBackend.h"

#include <QColor>
#include <QCoreApplication>
#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

inline constexpr int kWaitMs = 5000;
// Longer than the reconnection delay of FastTimings: a reconnection that was going to start has started.
inline constexpr int kPastReconnectMs = 400;
inline const QColor kSilver(0xC0, 0xC0, 0xC0);
inline const QColor kBlue(0x00, 0x00, 0xFF);
inline const QColor kLime(0x00, 0xFF, 0x00);
inline const QColor kRed(0xFF, 0x00, 0x00);

// Runs `work` on a thread of its own and waits for it, as a stack raising an event elsewhere would.
inline void OnStackThread(const std::function<void()>& work) {
    std::thread thread(work);
    thread.join();
}

// Lets the link and the window run everything handed to them so far.
inline void Pump() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// What the scripted stack was asked and what it still owes; shared by the test and the stack the link owns.
struct BleScript {
    std::mutex mutex;
    bool adapter = true;
    bool serviceAnswers = true;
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
    BleAdapterState adapterState() override {
        std::lock_guard lock(script->mutex);
        if (!script->serviceAnswers)
            return BleAdapterState::NotAnswering;
        return script->adapter ? BleAdapterState::Present : BleAdapterState::Absent;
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
inline BleTimings FastTimings() {
    BleTimings timings;
    timings.connectTimeoutMs = 60000;
    timings.subscribeTimeoutMs = 60000;
    timings.subscribeDelayMs = 1;
    timings.keepAliveMs = 60000;
    timings.reconnectDelayMs = 250;
    timings.autoConnectDelayMs = 10;
    return timings;
}

inline BleCharacteristic Characteristic(const QString& uuid, bool cccd = true) {
    BleCharacteristic characteristic;
    characteristic.uuid = QUuid(uuid);
    characteristic.handle = qHash(uuid);
    if (cccd)
        characteristic.descriptors = {QUuid(QStringLiteral("{00002902-0000-1000-8000-00805f9b34fb}"))};
    return characteristic;
}

inline const BleCharacteristic kFfe1 =
    Characteristic(QStringLiteral("{0000ffe1-0000-1000-8000-00805f9b34fb}"));
inline const BleCharacteristic kFfe7 =
    Characteristic(QStringLiteral("{0000ffe7-0000-1000-8000-00805f9b34fb}"));
inline const BleCharacteristic kBattery =
    Characteristic(QStringLiteral("{00002a19-0000-1000-8000-00805f9b34fb}"), false);
inline const BleDevice kKvex{QStringLiteral("C0:FF:EE:00:00:01"), QStringLiteral("KVEX")};

inline QList<BleService> MeterServices() {
    return {{QUuid(QStringLiteral("{0000180f-0000-1000-8000-00805f9b34fb}")), {kBattery}},
            {QUuid(QStringLiteral("{0000ffe0-0000-1000-8000-00805f9b34fb}")), {kFfe1}}};
}
