// Bluetooth LE link: scan, connect, subscribe, keep alive and reconnect.
#include "app/MemoBox.h"
#include "app/TForm1.h"

#include <QFrame>

void TForm1::LoadLastDevice() {}
void TForm1::ShowBlePanel(bool visible, bool) { Panel1->setVisible(visible); }
void TForm1::CheckBox4Click() {}
void TForm1::ButtonBTClick() {}
void TForm1::BleAutoConnect() {}
void TForm1::BleDisconnect() {}
void TForm1::ResetIndicatorOnMouseMove() {}
void TForm1::SetupBluetooth() { Memo2->setLines({QStringLiteral("Bluetooth scanner")}); }
void TForm1::DetachBluetoothEvents() {}
void TForm1::TearDownBluetooth() {}
