// Bluetooth LE link: scan, connect, subscribe, keep alive and reconnect.
#include "app/IndicatorShape.h"
#include "app/MemoBox.h"
#include "app/TForm1.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <utility>

namespace {

const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kBlue(0x00, 0x00, 0xFF);
const QColor kLime(0x00, 0xFF, 0x00);
const QColor kRed(0xFF, 0x00, 0x00);

const QString kBleSection = QStringLiteral("BLE");

} // namespace

// ---- Start-up and close ----

void TForm1::SetupBluetooth() {
    const BleTimings& timings = options.bleTimings;
    Memo2->setLines({BleStatus::Scanner});
    bluetoothLE1 = options.bleBackendFactory ? options.bleBackendFactory() : MakeQtBleBackend();
    bluetoothLE1->setEnabled(true);
    connTimeoutTimer.setInterval(timings.connectTimeoutMs);
    keepAliveTimer.setInterval(timings.keepAliveMs);
    connect(&connTimeoutTimer, &QTimer::timeout, this, [this] {
        if (!shuttingDown)
            ConnTimeoutTimer();
    });
    connect(&keepAliveTimer, &QTimer::timeout, this, [this] {
        if (!shuttingDown)
            KeepAliveTimer();
    });
    scanIndex.clear();

    Shape1->setBrushColor(kSilver);
    Shape1->setPenColor(Qt::black);
    LoadLastDevice();
    connect(SCAN, &QPushButton::clicked, this, [this] { SCANClick(); });
    connect(CONNECT, &QPushButton::clicked, this, [this] { CONNECTClick(); });
    AttachBluetoothEvents();
    bleAutoConnectTimer.setInterval(timings.autoConnectDelayMs);
}

// The stack may raise its events on any thread; all but notifications are handed to the window's thread.
void TForm1::AttachBluetoothEvents() {
    BleBackend::Events events;
    events.discoverLEDevice = [this](const BleDevice& device, int rssi) {
        Queue([this, device, rssi] { BluetoothLE1DiscoverLEDevice(device, rssi); });
    };
    events.endDiscoverDevices = [this] { Queue([this] { BluetoothLE1EndDiscoverDevices(); }); };
    events.servicesDiscovered = [this](const QList<BleService>& services) {
        Queue([this, services] { BluetoothLE1ServicesDiscovered(services); });
    };
    events.characteristicRead = [this](const BleCharacteristic& characteristic, int status,
                                       const QByteArray& value) {
        BluetoothLE1CharacteristicRead(characteristic, status, value);
    };
    events.disconnectDevice = [this](const BleDevice& device) {
        Queue([this, device] { BluetoothLE1DisconnectDevice(device); });
    };
    bluetoothLE1->setEvents(std::move(events));
}

void TForm1::DetachBluetoothEvents() {
    if (!bluetoothLE1)
        return;
    bluetoothLE1->setEvents({});
    bluetoothLE1->setEnabled(false);
}

void TForm1::TearDownBluetooth() {
    connTimeoutTimer.stop();
    if (bluetoothLE1)
        BleDisconnect();
    keepAliveTimer.stop();
    connTimeoutTimer.disconnect(this);
    keepAliveTimer.disconnect(this);
    scanIndex.clear();
    // Its thread ends here, so no stack callback outlives the window.
    bluetoothLE1.reset();
}

// ---- Target and status ----

bool TForm1::HasBleAdapter() const {
    return bluetoothLE1 && bluetoothLE1->hasAdapter();
}

void TForm1::ParseDeviceTarget(const QString& text) {
    const BleTarget target = ::ParseDeviceTarget(text);
    targetName = target.name;
    targetAddress = target.address;
}

bool TForm1::DeviceMatches(const BleDevice& device) const {
    return ::DeviceMatches({targetName, targetAddress}, device);
}

void TForm1::SetBleStatus(const QString& text) {
    if (Memo2->lineCount() == 0)
        Memo2->addLine(text);
    else
        Memo2->setLine(0, text);
    QScrollBar* bar = Memo2->verticalScrollBar();
    bar->setValue(bar->minimum());
}

void TForm1::SetBleIndicator(const QColor& color) {
    Shape1->setBrushColor(color);
}

void TForm1::ResetIndicatorOnMouseMove() {
    if (!Shape1 || bleConnecting || bleSubscribing || bleConnected || Shape1->brushColor() != kRed)
        return;
    Shape1->setBrushColor(kSilver);
    Shape1->setPenColor(Qt::black);
}

void TForm1::ClearBleTextBuffer() {
    std::lock_guard lock(bleReadMutex);
    bleTextBuffer.clear();
}

void TForm1::SetNotifyCharacteristic(const std::optional<BleCharacteristic>& characteristic) {
    std::lock_guard lock(bleReadMutex);
    notifyCharacteristic = characteristic;
}

// ---- Buttons ----

void TForm1::TakeLinkDownQuietly() {
    ++bleAttempt;
    if (bleDevice) {
        bluetoothLE1->clearDeviceHooks(*bleDevice);
        bluetoothLE1->disconnectDevice(*bleDevice);
    }
    bleDevice.reset();
    SetNotifyCharacteristic(std::nullopt);
    writeCharacteristic.reset();
    ClearBleTextBuffer();
    bleConnecting = false;
    bleSubscribing = false;
    bleConnected = false;
    connTimeoutTimer.stop();
}

void TForm1::SCANClick() {
    Memo2->clearLines();
    scanIndex.clear();
    connectAfterScan = false;
    if (!HasBleAdapter()) {
        SetBleStatus(BleStatus::NoAdapter);
        SetBleIndicator(kSilver);
        return;
    }
    targetName.clear();
    targetAddress.clear();
    TakeLinkDownQuietly();
    SetBleIndicator(kBlue);
    bluetoothLE1->discoverDevices(options.bleTimings.scanMs);
}

void TForm1::CONNECTClick() {
    if (bleConnecting)
        return;
    if (!HasBleAdapter()) {
        SetBleStatus(BleStatus::NoAdapter);
        SetBleIndicator(kSilver);
        return;
    }
    const QString target = Edit2->text().trimmed();
    if (target.isEmpty())
        return;
    if (refreshPending) {
        RefreshShots();
        memoEdited = false;
        refreshPending = false;
    }
    ParseDeviceTarget(target);
    Memo2->clearLines();
    scanIndex.clear();
    TakeLinkDownQuietly();
    connectAfterScan = true;
    ResetAutosave(false);
    SetBleIndicator(kBlue);
    SetBleStatus(BleStatus::Connecting);
    bluetoothLE1->discoverDevices(options.bleTimings.scanMs);
}

void TForm1::BleAutoConnect() {
    if (!CheckBox3->isChecked() || !HasBleAdapter() || Edit2->text().trimmed().isEmpty() || bleConnecting ||
        bleConnected)
        return;
    CONNECTClick();
}

// ---- Discovery ----

void TForm1::BluetoothLE1DiscoverLEDevice(const BleDevice& device, int rssi) {
    if (connectAfterScan) {
        // The last matching report of the scan wins.
        if (DeviceMatches(device))
            bleDevice = device;
        return;
    }
    const QString line = ScanLine(device, rssi);
    const QString key = ScanKey(device);
    if (const std::optional<int> existing = scanIndex.lineFor(key, Memo2->lineCount())) {
        Memo2->setLine(*existing, line);
        return;
    }
    Memo2->addLine(line);
    scanIndex.remember(key, Memo2->lineCount() - 1);
}

void TForm1::BluetoothLE1EndDiscoverDevices() {
    if (!connectAfterScan) {
        SetBleIndicator(kSilver);
        return;
    }
    connectAfterScan = false;
    if (!bleDevice) {
        SetBleStatus(BleStatus::NotFound);
        SetBleIndicator(kRed);
        return;
    }
    StartBleConnection();
}

// Connect, then the connected step and service discovery; the services arrive as an event of their own.
void TForm1::StartBleConnection() {
    const BleDevice device = *bleDevice;
    const quint64 attempt = bleAttempt;
    BleBackend* stack = bluetoothLE1.get();
    stack->setDeviceHooks(device, {[] {}, [this] { DeviceDisconnect(); }});
    bleConnecting = true;
    connTimeoutTimer.start(options.bleTimings.connectTimeoutMs);
    stack->connectDevice(device, [this, stack, device, attempt](bool ok) {
        if (!ok) {
            Queue([this, attempt] { BleFailureStep(attempt); });
            return;
        }
        Queue([this, attempt] { BleConnectedStep(attempt); });
        stack->discoverServices(device, [this, attempt](bool discovered) {
            if (!discovered)
                Queue([this, attempt] { BleFailureStep(attempt); });
        });
    });
}

void TForm1::BleConnectedStep(quint64 attempt) {
    if (attempt != bleAttempt)
        return;
    SetBleStatus(BleStatus::Connected);
    bleConnected = true;
    SetBleIndicator(kLime);
    SaveLastDevice();
}

// The flags stay: the running time-out takes the link down.
void TForm1::BleFailureStep(quint64 attempt) {
    if (attempt != bleAttempt)
        return;
    SetBleStatus(BleStatus::Failed);
    SetBleIndicator(kRed);
}

void TForm1::BluetoothLE1ServicesDiscovered(const QList<BleService>& services) {
    // A list that arrives after the attempt was given up belongs to no link.
    if (!bleConnecting)
        return;
    connTimeoutTimer.stop();
    bleConnecting = false;
    FindNotifyCharacteristicAndSubscribe(services);
}

// ---- Subscription and notifications ----

void TForm1::FindNotifyCharacteristicAndSubscribe(const QList<BleService>& services) {
    const std::optional<BleCharacteristic> found = FindNotifyCharacteristic(services);
    if (!found)
        return;
    SetNotifyCharacteristic(found);
    writeCharacteristic = found;
    bleSubscribing = true;
    connTimeoutTimer.start(options.bleTimings.subscribeTimeoutMs);
    const quint64 attempt = bleAttempt;
    // The device needs a moment after service discovery before it accepts the subscription.
    QTimer::singleShot(options.bleTimings.subscribeDelayMs, this, [this, attempt] {
        if (!shuttingDown)
            BleSubscribeStep(attempt);
    });
}

void TForm1::BleSubscribeStep(quint64 attempt) {
    if (attempt != bleAttempt || !bleDevice || !notifyCharacteristic)
        return;
    bluetoothLE1->subscribeToCharacteristic(*bleDevice, *notifyCharacteristic, [this, attempt](bool ok) {
        Queue([this, attempt, ok] { BleSubscribedStep(attempt, ok); });
    });
}

void TForm1::BleSubscribedStep(quint64 attempt, bool ok) {
    if (attempt != bleAttempt)
        return;
    if (!ok) {
        BleDisconnect();
        return;
    }
    connTimeoutTimer.stop();
    bleSubscribing = false;
    keepAliveTimer.start();
}

void TForm1::BluetoothLE1CharacteristicRead(const BleCharacteristic& characteristic, int status,
                                            const QByteArray& value) {
    if (status != 0)
        return;
    QStringList lines;
    {
        std::lock_guard lock(bleReadMutex);
        if (!notifyCharacteristic || notifyCharacteristic->uuid != characteristic.uuid)
            return;
        FrameBlePayload(
            value, bleTextBuffer, intakePaused.load(), [&lines](const QString& line) { lines.append(line); },
            [this](const QString& hex) { Log(hex); });
    }
    for (const QString& line : std::as_const(lines))
        EnqueueMeterLineAndPost(line);
}

void TForm1::KeepAliveTimer() {
    if (!bleDevice || !writeCharacteristic || !bleConnected) {
        keepAliveTimer.stop();
        return;
    }
    bluetoothLE1->writeCharacteristic(*bleDevice, *writeCharacteristic, QByteArray(1, '\0'));
}

void TForm1::ConnTimeoutTimer() {
    connTimeoutTimer.stop();
    if (bleConnecting || bleSubscribing)
        BleDisconnect();
}

// ---- Taking the link down ----

void TForm1::BleDisconnect() {
    if (!bleConnected && !bleConnecting && !bleSubscribing)
        return;
    ++bleAttempt;
    connTimeoutTimer.stop();
    keepAliveTimer.stop();
    bleConnecting = false;
    bleSubscribing = false;
    const bool wasConnected = std::exchange(bleConnected, false);
    SetBleIndicator(kRed);
    // Hooks go first, so a disconnect made here never comes back as a loss.
    if (bleDevice) {
        bluetoothLE1->clearDeviceHooks(*bleDevice);
        bluetoothLE1->disconnectDevice(*bleDevice);
    }
    if (wasConnected)
        SetBleStatus(BleStatus::Disconnected);
}

void TForm1::DeviceDisconnect() {
    Queue([this] {
        const bool wasConnected = bleConnected;
        const QString target = Edit2->text();
        BleDisconnect();
        if (!wasConnected || target.isEmpty())
            return;
        SetBleStatus(BleStatus::Reconnecting);
        QTimer::singleShot(options.bleTimings.reconnectDelayMs, this, [this, target] {
            if (shuttingDown)
                return;
            Edit2->setText(target);
            CONNECTClick();
        });
    });
}

void TForm1::BluetoothLE1DisconnectDevice(const BleDevice&) {
    BleDisconnect();
}

// ---- Remembered device and the panel ----

void TForm1::SaveLastDevice() {
    if (!bleDevice)
        return;
    Settings().writeString(kBleSection, QStringLiteral("Last"), LastDeviceValue(*bleDevice));
}

void TForm1::LoadLastDevice() {
    IniFile ini = Settings();
    if (!ini.exists()) {
        ini.writeString(kBleSection, QStringLiteral("Last"), QString());
        Edit2->setText(kDefaultTarget);
        return;
    }
    Edit2->setText(TargetFromLastDevice(ini.readString(kBleSection, QStringLiteral("Last"), QString())));
}

void TForm1::ShowBlePanel(bool visible, bool save) {
    if (!Panel1)
        return;
    {
        const QSignalBlocker block(CheckBox4);
        CheckBox4->setChecked(visible);
    }
    Panel1->setVisible(visible);
    if (save)
        Settings().writeInteger(kBleSection, QStringLiteral("BLEP"), visible ? 1 : 0);
    SetLayoutBaseHeight(visible);
    if (!startupDone)
        return;
    barPixelWidth = -1;
    UpdateBarWidth(false);
    InvalidateChart();
    RepaintChart();
}

void TForm1::CheckBox4Click() {
    ShowBlePanel(CheckBox4->isChecked(), true);
}

void TForm1::ButtonBTClick() {
    ShowBlePanel(Panel1->isHidden(), true);
}
