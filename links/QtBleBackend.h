// The Bluetooth LE stack on QtBluetooth: every Qt object of the stack lives on one thread of its own.
#pragma once

#include "links/BleBackend.h"

#include <QHash>
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>

class QtBleStack;

// Calls post their work to the stack's thread and return at once; events, hooks and completions run on that
// thread. Nothing of QtBluetooth runs on the caller's thread; the adapter query asks BlueZ itself, with a
// short time-out.
class QtBleBackend : public BleBackend {
public:
    QtBleBackend();
    ~QtBleBackend() override;
    QtBleBackend(const QtBleBackend&) = delete;
    QtBleBackend& operator=(const QtBleBackend&) = delete;

    void setEnabled(bool enabled) override;
    BleAdapterState adapterState() override;
    void setEvents(Events events) override;
    void discoverDevices(int timeoutMs) override;
    void setDeviceHooks(const BleDevice& device, DeviceHooks hooks) override;
    void clearDeviceHooks(const BleDevice& device) override;
    void connectDevice(const BleDevice& device, Completion done) override;
    void disconnectDevice(const BleDevice& device) override;
    void discoverServices(const BleDevice& device, Completion done) override;
    void subscribeToCharacteristic(const BleDevice& device, const BleCharacteristic& characteristic,
                                   Completion done) override;
    void writeCharacteristic(const BleDevice& device, const BleCharacteristic& characteristic,
                             const QByteArray& value) override;

    // Used by the stack's thread to raise events and hooks; each runs under its lock so that a detach waits
    // for a handler already running.
    template <typename F> void withEvents(F&& f) {
        std::lock_guard lock(eventsMutex);
        f(events);
    }
    void runHook(const QString& deviceKey, bool onDisconnect);

private:
    template <typename F> void post(F&& work);

    QThread thread;
    std::atomic<bool> enabled{false};
    QtBleStack* stack = nullptr; // lives on `thread`
    std::mutex eventsMutex;
    Events events;
    std::mutex hooksMutex;
    QHash<QString, DeviceHooks> hooks; // by HexDigitsUpper of the address
};
