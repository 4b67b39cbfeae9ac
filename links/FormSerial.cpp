// Serial link: the port list, opening and closing a port and its reader thread.
#include "app/TForm1.h"
#include "app/settings_keys.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>

void TForm1::ListComPorts() {
    const QString current = ComboBox1->currentText();
    ComboBox1->setEditable(false);
    Label1->setText(QStringLiteral("Port COM:"));
    ComboBox1->clear();
    ComboBox1->addItems(ListSerialPorts(serialDeviceDir));
    const int kept = ComboBox1->findText(current, Qt::MatchExactly);
    if (kept >= 0)
        ComboBox1->setCurrentIndex(kept);
}

void TForm1::SetupSerialLink() {
    // Only the person's choice replaces the stored port: the list shows whatever happens to be plugged in.
    connect(ComboBox1, &QComboBox::activated, this, [this] { storedComPort = ComboBox1->currentText(); });
    connect(&serialLink, &SerialLink::opened, this, [this] { Button1->setText(QStringLiteral("CLOSE")); });
    connect(&serialLink, &SerialLink::closed, this, [this] { Button1->setText(QStringLiteral("OPEN")); });
    connect(&serialLink, &SerialLink::failed, this, [this] { Button1->setText(QStringLiteral("OPEN")); });
    connect(&serialLink, &SerialLink::log, this, [this](const QString& text) { Log(text); });
    // The reader's thread posts the drain itself: the window's event queue is the hand-over.
    connect(
        &serialLink, &SerialLink::linesQueued, this, [this] { intake.NotifyLinesWaiting(); },
        Qt::DirectConnection);
}

bool TForm1::OpenSerialPort(bool interactive) {
    if (serialLink.isOpen()) {
        Button1->setText(QStringLiteral("CLOSE"));
        return true;
    }
    const QString name = ComboBox1->currentText().trimmed();
    const bool chosen = ComboBox1->currentIndex() >= 0 && !name.isEmpty();
    const QString error =
        chosen ? serialLink.open(QDir(serialDeviceDir).filePath(name)) : QStringLiteral("Select port COM.");
    if (!error.isEmpty()) {
        if (interactive)
            prompts().showMessage(this, error);
        Button1->setText(QStringLiteral("OPEN"));
        return false;
    }

    SetShotAxisAutomatic(false);
    ResetAutosave(false);
    ApplyPendingRefresh();
    StartReadThread();
    storedComPort = name;
    Settings().writeString(IniSection::Settings, IniKey::ComPort, name);
    return true;
}

void TForm1::CloseSerialPort() {
    serialLink.close();
}

void TForm1::Button1Click() {
    if (serialLink.isOpen())
        CloseSerialPort();
    else
        OpenSerialPort(true);
}

void TForm1::StartReadThread() {
    serialLink.startReader();
}

void TForm1::StopReadThread() {
    serialLink.stopReader();
}

bool TForm1::SelectPortByName(const QString& name) {
    if (!ComboBox1)
        return false;
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return false;
    const int index = ComboBox1->findText(wanted, Qt::MatchFixedString);
    if (index < 0)
        return false;
    ComboBox1->setCurrentIndex(index);
    return true;
}

bool TForm1::ReopenLastPort() {
    if (!ComboBox1 || !Button1)
        return false;
    const IniFile ini = Settings();
    const QString openCom = ini.readString(IniSection::Settings, IniKey::OpenCom, QString()).trimmed();
    if (openCom.isEmpty() || openCom == QLatin1String("0"))
        return false;
    const QString port = ini.readString(IniSection::Settings, IniKey::ComPort, QString()).trimmed();
    if (!SelectPortByName(port))
        return false;
    return OpenSerialPort(false);
}

void TForm1::PurgeSerialInput() {
    serialLink.purgeInput();
}
