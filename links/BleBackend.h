// The Bluetooth LE operations the link needs from a stack, so the window can run on QtBluetooth or a scripted
// stand-in.
#pragma once

#include "links/ble_link.h"

#include <QByteArray>
#include <QList>
#include <functional>
#include <memory>

enum class BleAdapterState {
    Present,
    Absent,       // no usable Bluetooth LE adapter, or no Bluetooth service at all
    NotAnswering, // the Bluetooth service holds its bus name but does not answer
};

// Every call but adapterState returns at once; slow work goes on inside the stack. Events and completions may
// arrive on any thread (never inside the call that caused them), in the order the stack saw them.
class BleBackend {
public:
    // Component events. Set once while the window is created and replaced by empty ones at close; after
    // setEvents returns, no event handler given before is started any more.
    struct Events {
        std::function<void(const BleDevice& device, int rssi)>
            discoverLEDevice; // every advertisement or RSSI update
        std::function<void()> endDiscoverDevices;
        std::function<void(const QList<BleService>& services)> servicesDiscovered;
        // One call per notification; status 0 means success.
        std::function<void(const BleCharacteristic& characteristic, int status, const QByteArray& value)>
            characteristicRead;
        // The link to a device was lost without the program asking for it.
        std::function<void(const BleDevice& device)> disconnectDevice;
    };

    // A device's own hooks. onDisconnect runs before the component's disconnectDevice event of the same loss.
    struct DeviceHooks {
        std::function<void()> onConnect;
        std::function<void()> onDisconnect;
    };

    // true = the call succeeded, false = the stack raised an error.
    using Completion = std::function<void(bool ok)>;

    virtual ~BleBackend() = default;

    virtual void setEnabled(bool enabled) = 0;
    // The one call that waits for an answer, and then only a short, bounded time.
    virtual BleAdapterState adapterState() = 0;
    virtual void setEvents(Events events) = 0;

    // Scans for `timeoutMs`; a new scan replaces a running one, whose end is then not reported.
    virtual void discoverDevices(int timeoutMs) = 0;

    // Hooks cleared here are not started any more once the call returns.
    virtual void setDeviceHooks(const BleDevice& device, DeviceHooks hooks) = 0;
    virtual void clearDeviceHooks(const BleDevice& device) = 0;
    virtual void connectDevice(const BleDevice& device, Completion done) = 0;
    // Takes the link down; completions still pending for the device are dropped.
    virtual void disconnectDevice(const BleDevice& device) = 0;
    // The services come through Events::servicesDiscovered, with their characteristics and descriptors.
    virtual void discoverServices(const BleDevice& device, Completion done) = 0;
    virtual void subscribeToCharacteristic(const BleDevice& device, const BleCharacteristic& characteristic,
                                           Completion done) = 0;
    // Fire and forget: a failed write is not reported.
    virtual void writeCharacteristic(const BleDevice& device, const BleCharacteristic& characteristic,
                                     const QByteArray& value) = 0;
};

using BleBackendFactory = std::function<std::unique_ptr<BleBackend>()>;

// The QtBluetooth stack.
std::unique_ptr<BleBackend> MakeQtBleBackend();
