// Bluetooth LE link in the window: its buttons, status list, indicator, panel and remembered device.
#include "app/IndicatorShape.h"
#include "app/MemoBox.h"
#include "app/TForm1.h"
#include "app/settings_keys.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

namespace {

const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kRed(0xFF, 0x00, 0x00);

// The link's state stays on the log's first line, in view.
void ShowBleStatus(MemoBox* log, const QString& text) {
    if (log->lineCount() == 0)
        log->addLine(text);
    else
        log->setLine(0, text);
    QScrollBar* bar = log->verticalScrollBar();
    bar->setValue(bar->minimum());
}

} // namespace

// ---- Start-up and close ----

void TForm1::SetupBluetooth() {
    connect(bleLink.get(), &BleLink::statusChanged, this,
            [this](const QString& text) { ShowBleStatus(Memo2, text); });
    connect(bleLink.get(), &BleLink::indicatorChanged, this,
            [this](const QColor& color) { Shape1->setBrushColor(color); });
    connect(bleLink.get(), &BleLink::scanListCleared, this, [this] { Memo2->clearLines(); });
    connect(bleLink.get(), &BleLink::scanLineAdded, this,
            [this](const QString& line) { Memo2->addLine(line); });
    connect(bleLink.get(), &BleLink::scanLineChanged, this,
            [this](int row, const QString& line) { Memo2->setLine(row, line); });
    connect(bleLink.get(), &BleLink::deviceConnected, this, [this] { SaveLastDevice(); });
    connect(bleLink.get(), &BleLink::deviceLost, this, [this] { DeviceDisconnect(); });
    connect(bleLink.get(), &BleLink::reconnectDue, this, [this](const QString& target) {
        Edit2->setText(target);
        ConnectBle(false);
    });
    // Both arrive on the notification thread: the post happens under the queue's lock, the log queues itself.
    connect(
        bleLink.get(), &BleLink::linesQueued, this, [this] { intake.NotifyLinesWaiting(); },
        Qt::DirectConnection);
    connect(
        bleLink.get(), &BleLink::log, this, [this](const QString& text) { Log(text); }, Qt::DirectConnection);

    bleLink->start(options.bleBackendFactory ? options.bleBackendFactory() : MakeQtBleBackend());
    Shape1->setBrushColor(kSilver);
    Shape1->setPenColor(Qt::black);
    LoadLastDevice();
    connect(SCAN, &QPushButton::clicked, this, [this] { SCANClick(); });
    connect(CONNECT, &QPushButton::clicked, this, [this] { CONNECTClick(); });
    bleAutoConnectTimer.setInterval(options.bleTimings.autoConnectDelayMs);
}

void TForm1::DetachBluetoothEvents() {
    bleLink->detach();
}

void TForm1::TearDownBluetooth() {
    bleLink->tearDown();
}

// ---- Status ----

void TForm1::ResetIndicatorOnMouseMove() {
    if (!Shape1 || bleLink->busy() || Shape1->brushColor() != kRed)
        return;
    Shape1->setBrushColor(kSilver);
    Shape1->setPenColor(Qt::black);
}

// ---- Buttons and the link's requests ----

void TForm1::SCANClick() {
    bleLink->scan();
}

void TForm1::CONNECTClick() {
    ConnectBle(true);
}

void TForm1::ConnectBle(bool fresh) {
    const QString target = Edit2->text().trimmed();
    if (!bleLink->readyToConnect(target))
        return;
    ApplyPendingRefresh();
    if (fresh)
        ResetAutosave(false);
    bleLink->connectTo(target);
}

void TForm1::BleAutoConnect() {
    if (!CheckBox3->isChecked() || Edit2->text().trimmed().isEmpty() || bleLink->connecting() ||
        bleLink->connected() || !bleLink->readyToAutoConnect())
        return;
    CONNECTClick();
}

void TForm1::BleDisconnect() {
    bleLink->takeDown();
}

// The reconnection goes to the target as typed when the link was lost.
void TForm1::DeviceDisconnect() {
    bleLink->handleLoss(Edit2->text());
}

// ---- Remembered device and the panel ----

void TForm1::SaveLastDevice() {
    if (!bleLink->device())
        return;
    Settings().writeString(IniSection::Ble, IniKey::Last, LastDeviceValue(*bleLink->device()));
}

void TForm1::LoadLastDevice() {
    IniFile ini = Settings();
    if (!ini.exists()) {
        ini.writeString(IniSection::Ble, IniKey::Last, QString());
        Edit2->setText(kDefaultTarget);
        return;
    }
    Edit2->setText(TargetFromLastDevice(ini.readString(IniSection::Ble, IniKey::Last, QString())));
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
        Settings().writeInteger(IniSection::Ble, IniKey::Blep, visible ? 1 : 0);
    SetLayoutBaseHeight(visible);
    if (!startupDone)
        return;
    chart.view().RemeasureBars();
    UpdateBarWidth(false);
    chart.Invalidate();
    chart.Repaint();
}

void TForm1::CheckBox4Click() {
    ShowBlePanel(CheckBox4->isChecked(), true);
}

void TForm1::ButtonBTClick() {
    ShowBlePanel(Panel1->isHidden(), true);
}
