#include "links/QtBleBackend.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QSet>
#include <atomic>
#include <utility>

namespace {

// BlueZ answers within milliseconds; a service that holds its name but has hung would otherwise keep the
// caller for the bus's default of 25 s, and QtBluetooth's own adapter query waits that twice.
constexpr int kBluezAnswerMs = 2000;

bool HoldsAdapter(const QDBusArgument& objects) {
    bool found = false;
    objects.beginMap();
    while (!objects.atEnd()) {
        QDBusObjectPath path;
        QMap<QString, QVariantMap> interfaces;
        objects.beginMapEntry();
        objects >> path >> interfaces;
        objects.endMapEntry();
        found = found || interfaces.contains(QStringLiteral("org.bluez.Adapter1"));
    }
    objects.endMap();
    return found;
}

// Asks BlueZ for the objects it manages: an adapter among them is one the stack can use.
BleAdapterState AskBluez() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return BleAdapterState::Absent;
    const QDBusMessage request = QDBusMessage::createMethodCall(
        QStringLiteral("org.bluez"), QStringLiteral("/"),
        QStringLiteral("org.freedesktop.DBus.ObjectManager"), QStringLiteral("GetManagedObjects"));
    const QDBusMessage reply = bus.call(request, QDBus::Block, kBluezAnswerMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QDBusError::ErrorType error = QDBusError(reply).type();
        return error == QDBusError::NoReply || error == QDBusError::Timeout ? BleAdapterState::NotAnswering
                                                                            : BleAdapterState::Absent;
    }
    const QList<QVariant> arguments = reply.arguments();
    if (arguments.size() != 1 || !arguments.front().canConvert<QDBusArgument>())
        return BleAdapterState::Absent;
    return HoldsAdapter(arguments.front().value<QDBusArgument>()) ? BleAdapterState::Present
                                                                  : BleAdapterState::Absent;
}

QString KeyOf(const QString& address) {
    return HexDigitsUpper(address);
}

// BlueZ gives a device without a name its address with dashes as its name; the link wants an empty name then.
BleDevice DeviceOf(const QBluetoothDeviceInfo& info) {
    const QString address = info.address().toString();
    QString name = info.name();
    if (name.compare(QString(address).replace(u':', u'-'), Qt::CaseInsensitive) == 0)
        name.clear();
    return {address, name};
}

bool IsLowEnergy(const QBluetoothDeviceInfo& info) {
    return info.coreConfigurations().testFlag(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
}

// Runs a completion at most once.
void Complete(BleBackend::Completion& done, bool ok) {
    if (auto callback = std::exchange(done, nullptr))
        callback(ok);
}

QByteArray CccdValueFor(const QLowEnergyCharacteristic& characteristic) {
    const auto properties = characteristic.properties();
    if (!properties.testFlag(QLowEnergyCharacteristic::Notify) &&
        properties.testFlag(QLowEnergyCharacteristic::Indicate))
        return QLowEnergyCharacteristic::CCCDEnableIndication;
    return QLowEnergyCharacteristic::CCCDEnableNotification;
}

QLowEnergyService::WriteMode WriteModeFor(const QLowEnergyCharacteristic& characteristic) {
    const auto properties = characteristic.properties();
    if (!properties.testFlag(QLowEnergyCharacteristic::Write) &&
        properties.testFlag(QLowEnergyCharacteristic::WriteNoResponse))
        return QLowEnergyService::WriteWithoutResponse;
    return QLowEnergyService::WriteWithResponse;
}

} // namespace

// One device's link: the controller, its services and the calls waiting for an answer. Its signal connections
// use the link as context, so detaching the link silences everything that belongs to it.
class QtBleLink : public QObject {
public:
    struct Entry {
        quint64 handle;
        QLowEnergyService* service;
        QLowEnergyCharacteristic characteristic;
    };

    BleDevice device;
    QString key;
    QLowEnergyController* controller = nullptr; // child of the link
    bool connected = false;
    BleBackend::Completion connectDone;
    BleBackend::Completion servicesDone;
    QList<QLowEnergyService*> services;
    QSet<QLowEnergyService*> settled; // details known or failed
    QList<Entry> entries;
    QHash<quint64, BleBackend::Completion> subscriptions;

    const Entry* find(quint64 handle) const {
        for (const Entry& entry : entries) {
            if (entry.handle == handle)
                return &entry;
        }
        return nullptr;
    }
    const Entry* find(QLowEnergyService* service, const QLowEnergyCharacteristic& characteristic) const {
        for (const Entry& entry : entries) {
            if (entry.service == service && entry.characteristic == characteristic)
                return &entry;
        }
        return nullptr;
    }
    void failPending() {
        Complete(connectDone, false);
        Complete(servicesDone, false);
        const auto pending = std::exchange(subscriptions, {});
        for (auto done : pending)
            Complete(done, false);
    }
    void failSubscriptions(QLowEnergyService* service) {
        for (const Entry& entry : std::as_const(entries)) {
            if (entry.service != service)
                continue;
            if (auto done = subscriptions.take(entry.handle))
                done(false);
        }
    }
    void detach() {
        controller->disconnect(this);
        for (QLowEnergyService* service : std::as_const(services))
            service->disconnect(this);
    }
};

// Lives on the backend's thread; every method runs there.
class QtBleStack : public QObject {
public:
    explicit QtBleStack(QtBleBackend& backend) : backend(backend) {}
    ~QtBleStack() override { dropAll(); }

    void discover(int timeoutMs);
    void connectTo(const BleDevice& device, BleBackend::Completion done);
    void disconnectFrom(const QString& key);
    void discoverServices(const QString& key, BleBackend::Completion done);
    void subscribe(const QString& key, quint64 handle, BleBackend::Completion done);
    void write(const QString& key, quint64 handle, const QByteArray& value);
    void dropAll();

private:
    void report(const QBluetoothDeviceInfo& info);
    void endScan(QBluetoothDeviceDiscoveryAgent* from);
    void stopScan();
    void watchController(QtBleLink* link);
    void onConnected(QtBleLink* link);
    void onError(QtBleLink* link);
    void onLost(QtBleLink* link);
    void discoverDetails(QtBleLink* link);
    void watchService(QtBleLink* link, QLowEnergyService* service);
    void settle(QtBleLink* link, QLowEnergyService* service);
    void serviceSettled(QtBleLink* link);
    QList<BleService> snapshot(QtBleLink* link);
    void removeLink(QtBleLink* link);
    QtBleLink* linkFor(const QString& key) const { return links.value(key); }

    QtBleBackend& backend;
    QBluetoothDeviceDiscoveryAgent* agent = nullptr;
    QHash<QString, QBluetoothDeviceInfo> seen;
    QHash<QString, QtBleLink*> links;
    quint64 nextHandle = 1;
};

void QtBleStack::discover(int timeoutMs) {
    stopScan();
    agent = new QBluetoothDeviceDiscoveryAgent(this);
    agent->setLowEnergyDiscoveryTimeout(timeoutMs);
    QBluetoothDeviceDiscoveryAgent* scan = agent;
    connect(scan, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
            [this](const QBluetoothDeviceInfo& info) { report(info); });
    connect(scan, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
            [this](const QBluetoothDeviceInfo& info, QBluetoothDeviceInfo::Fields fields) {
                if (fields.testFlag(QBluetoothDeviceInfo::Field::RSSI))
                    report(info);
            });
    connect(scan, &QBluetoothDeviceDiscoveryAgent::finished, this, [this, scan] { endScan(scan); });
    connect(scan, &QBluetoothDeviceDiscoveryAgent::canceled, this, [this, scan] { endScan(scan); });
    connect(scan, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this, [this, scan] { endScan(scan); });
    scan->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
}

void QtBleStack::report(const QBluetoothDeviceInfo& info) {
    if (!IsLowEnergy(info))
        return;
    seen.insert(KeyOf(info.address().toString()), info);
    const BleDevice device = DeviceOf(info);
    const int rssi = info.rssi();
    backend.withEvents([&](const BleBackend::Events& events) {
        if (events.discoverLEDevice)
            events.discoverLEDevice(device, rssi);
    });
}

// An error may follow the end or come instead of it; the scan ends once.
void QtBleStack::endScan(QBluetoothDeviceDiscoveryAgent* from) {
    if (from != agent)
        return;
    stopScan();
    backend.withEvents([](const BleBackend::Events& events) {
        if (events.endDiscoverDevices)
            events.endDiscoverDevices();
    });
}

void QtBleStack::stopScan() {
    if (!agent)
        return;
    QBluetoothDeviceDiscoveryAgent* old = std::exchange(agent, nullptr);
    old->disconnect(this);
    if (old->isActive())
        old->stop();
    old->deleteLater();
}

void QtBleStack::connectTo(const BleDevice& device, BleBackend::Completion done) {
    const QString key = KeyOf(device.address);
    if (QtBleLink* old = linkFor(key))
        removeLink(old);
    QBluetoothDeviceInfo info = seen.value(key);
    if (!info.isValid()) {
        info = QBluetoothDeviceInfo(QBluetoothAddress(device.address), device.name, 0);
        info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    }
    auto* link = new QtBleLink;
    link->setParent(this);
    link->device = device;
    link->key = key;
    link->connectDone = std::move(done);
    link->controller = QLowEnergyController::createCentral(info, link);
    links.insert(key, link);
    watchController(link);
    link->controller->connectToDevice();
}

void QtBleStack::watchController(QtBleLink* link) {
    QLowEnergyController* controller = link->controller;
    connect(controller, &QLowEnergyController::connected, link, [this, link] { onConnected(link); });
    connect(controller, &QLowEnergyController::errorOccurred, link, [this, link] { onError(link); });
    connect(controller, &QLowEnergyController::disconnected, link, [this, link] { onLost(link); });
    connect(controller, &QLowEnergyController::discoveryFinished, link,
            [this, link] { discoverDetails(link); });
}

void QtBleStack::onConnected(QtBleLink* link) {
    link->connected = true;
    Complete(link->connectDone, true);
    backend.runHook(link->key, false);
}

// Before the link is up an error fails the connect. Afterwards it fails a running service discovery; a lost
// link also brings `disconnected`, and subscriptions fail through their service's own error.
void QtBleStack::onError(QtBleLink* link) {
    if (link->connected) {
        Complete(link->servicesDone, false);
        return;
    }
    link->failPending();
    removeLink(link);
}

// The loss is reported before the calls it breaks fail, so that the window sees a lost link rather than a
// failed step and can reconnect.
void QtBleStack::onLost(QtBleLink* link) {
    if (link->connected) {
        const BleDevice device = link->device;
        backend.runHook(link->key, true);
        backend.withEvents([&](const BleBackend::Events& events) {
            if (events.disconnectDevice)
                events.disconnectDevice(device);
        });
    }
    link->failPending();
    removeLink(link);
}

void QtBleStack::disconnectFrom(const QString& key) {
    if (QtBleLink* link = linkFor(key))
        removeLink(link);
}

void QtBleStack::removeLink(QtBleLink* link) {
    links.remove(link->key);
    link->detach();
    link->connectDone = nullptr;
    link->servicesDone = nullptr;
    link->subscriptions.clear();
    if (link->controller->state() != QLowEnergyController::UnconnectedState)
        link->controller->disconnectFromDevice();
    link->deleteLater();
}

void QtBleStack::discoverServices(const QString& key, BleBackend::Completion done) {
    QtBleLink* link = linkFor(key);
    if (!link || !link->connected) {
        Complete(done, false);
        return;
    }
    link->servicesDone = std::move(done);
    link->controller->discoverServices();
}

void QtBleStack::discoverDetails(QtBleLink* link) {
    for (const QBluetoothUuid& uuid : link->controller->services()) {
        if (QLowEnergyService* service = link->controller->createServiceObject(uuid, link->controller)) {
            link->services.append(service);
            watchService(link, service);
        }
    }
    if (link->services.isEmpty()) {
        serviceSettled(link);
        return;
    }
    // Values are not needed, and reading them stalls on devices that refuse reads.
    for (QLowEnergyService* service : std::as_const(link->services))
        service->discoverDetails(QLowEnergyService::SkipValueDiscovery);
}

void QtBleStack::watchService(QtBleLink* link, QLowEnergyService* service) {
    connect(service, &QLowEnergyService::stateChanged, link,
            [this, link, service](QLowEnergyService::ServiceState state) {
                if (state == QLowEnergyService::RemoteServiceDiscovered)
                    settle(link, service);
            });
    connect(service, &QLowEnergyService::errorOccurred, link,
            [this, link, service](QLowEnergyService::ServiceError error) {
                // A service whose details fail contributes what it has; the others still count.
                if (!link->settled.contains(service)) {
                    settle(link, service);
                    return;
                }
                if (error == QLowEnergyService::DescriptorWriteError ||
                    error == QLowEnergyService::OperationError)
                    link->failSubscriptions(service);
            });
    connect(service, &QLowEnergyService::descriptorWritten, link,
            [link, service](const QLowEnergyDescriptor& descriptor) {
                for (const QtBleLink::Entry& entry : std::as_const(link->entries)) {
                    if (entry.service != service ||
                        entry.characteristic.clientCharacteristicConfiguration() != descriptor)
                        continue;
                    if (auto done = link->subscriptions.take(entry.handle))
                        done(true);
                }
            });
    connect(service, &QLowEnergyService::characteristicChanged, link,
            [this, link, service](const QLowEnergyCharacteristic& characteristic, const QByteArray& value) {
                const QtBleLink::Entry* entry = link->find(service, characteristic);
                if (!entry)
                    return;
                BleCharacteristic reported;
                reported.uuid = characteristic.uuid();
                reported.handle = entry->handle;
                backend.withEvents([&](const BleBackend::Events& events) {
                    if (events.characteristicRead)
                        events.characteristicRead(reported, 0, value);
                });
            });
}

void QtBleStack::settle(QtBleLink* link, QLowEnergyService* service) {
    if (link->settled.contains(service))
        return;
    link->settled.insert(service);
    serviceSettled(link);
}

void QtBleStack::serviceSettled(QtBleLink* link) {
    if (link->settled.size() < link->services.size() || !link->servicesDone)
        return;
    const QList<BleService> services = snapshot(link);
    backend.withEvents([&](const BleBackend::Events& events) {
        if (events.servicesDiscovered)
            events.servicesDiscovered(services);
    });
    Complete(link->servicesDone, true);
}

QList<BleService> QtBleStack::snapshot(QtBleLink* link) {
    QList<BleService> result;
    link->entries.clear();
    for (QLowEnergyService* service : std::as_const(link->services)) {
        BleService entry;
        entry.uuid = service->serviceUuid();
        for (const QLowEnergyCharacteristic& characteristic : service->characteristics()) {
            BleCharacteristic reported;
            reported.uuid = characteristic.uuid();
            reported.handle = nextHandle++;
            for (const QLowEnergyDescriptor& descriptor : characteristic.descriptors())
                reported.descriptors.append(descriptor.uuid());
            link->entries.append({reported.handle, service, characteristic});
            entry.characteristics.append(reported);
        }
        result.append(entry);
    }
    return result;
}

void QtBleStack::subscribe(const QString& key, quint64 handle, BleBackend::Completion done) {
    QtBleLink* link = linkFor(key);
    const QtBleLink::Entry* entry = link ? link->find(handle) : nullptr;
    const QLowEnergyDescriptor cccd =
        entry ? entry->characteristic.clientCharacteristicConfiguration() : QLowEnergyDescriptor();
    if (!entry || !cccd.isValid()) {
        Complete(done, false);
        return;
    }
    link->subscriptions.insert(handle, std::move(done));
    entry->service->writeDescriptor(cccd, CccdValueFor(entry->characteristic));
}

void QtBleStack::write(const QString& key, quint64 handle, const QByteArray& value) {
    QtBleLink* link = linkFor(key);
    const QtBleLink::Entry* entry = link ? link->find(handle) : nullptr;
    if (!entry)
        return;
    entry->service->writeCharacteristic(entry->characteristic, value, WriteModeFor(entry->characteristic));
}

void QtBleStack::dropAll() {
    stopScan();
    const QList<QtBleLink*> all = links.values();
    for (QtBleLink* link : all)
        removeLink(link);
}

// ---- QtBleBackend ----

QtBleBackend::QtBleBackend() {
    stack = new QtBleStack(*this);
    stack->moveToThread(&thread);
    thread.setObjectName(QStringLiteral("Bluetooth LE"));
    thread.start();
}

QtBleBackend::~QtBleBackend() {
    setEvents({});
    {
        std::lock_guard lock(hooksMutex);
        hooks.clear();
    }
    QMetaObject::invokeMethod(
        stack, [s = stack] { delete s; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

template <typename F> void QtBleBackend::post(F&& work) {
    if (!enabled.load())
        return;
    QMetaObject::invokeMethod(stack, std::forward<F>(work), Qt::QueuedConnection);
}

void QtBleBackend::setEnabled(bool on) {
    enabled.store(on);
    if (!on)
        QMetaObject::invokeMethod(
            stack, [s = stack] { s->dropAll(); }, Qt::QueuedConnection);
}

BleAdapterState QtBleBackend::adapterState() {
    return AskBluez();
}

void QtBleBackend::setEvents(Events newEvents) {
    std::lock_guard lock(eventsMutex);
    events = std::move(newEvents);
}

void QtBleBackend::runHook(const QString& deviceKey, bool onDisconnect) {
    std::lock_guard lock(hooksMutex);
    const auto found = hooks.constFind(deviceKey);
    if (found == hooks.constEnd())
        return;
    const auto& hook = onDisconnect ? found->onDisconnect : found->onConnect;
    if (hook)
        hook();
}

void QtBleBackend::discoverDevices(int timeoutMs) {
    post([s = stack, timeoutMs] { s->discover(timeoutMs); });
}

void QtBleBackend::setDeviceHooks(const BleDevice& device, DeviceHooks deviceHooks) {
    std::lock_guard lock(hooksMutex);
    hooks.insert(KeyOf(device.address), std::move(deviceHooks));
}

void QtBleBackend::clearDeviceHooks(const BleDevice& device) {
    std::lock_guard lock(hooksMutex);
    hooks.remove(KeyOf(device.address));
}

void QtBleBackend::connectDevice(const BleDevice& device, Completion done) {
    post([s = stack, device, done = std::move(done)]() mutable { s->connectTo(device, std::move(done)); });
}

void QtBleBackend::disconnectDevice(const BleDevice& device) {
    post([s = stack, key = KeyOf(device.address)] { s->disconnectFrom(key); });
}

void QtBleBackend::discoverServices(const BleDevice& device, Completion done) {
    post([s = stack, key = KeyOf(device.address), done = std::move(done)]() mutable {
        s->discoverServices(key, std::move(done));
    });
}

void QtBleBackend::subscribeToCharacteristic(const BleDevice& device, const BleCharacteristic& characteristic,
                                             Completion done) {
    post([s = stack, key = KeyOf(device.address), handle = characteristic.handle,
          done = std::move(done)]() mutable { s->subscribe(key, handle, std::move(done)); });
}

void QtBleBackend::writeCharacteristic(const BleDevice& device, const BleCharacteristic& characteristic,
                                       const QByteArray& value) {
    post([s = stack, key = KeyOf(device.address), handle = characteristic.handle, value] {
        s->write(key, handle, value);
    });
}

std::unique_ptr<BleBackend> MakeQtBleBackend() {
    return std::make_unique<QtBleBackend>();
}
