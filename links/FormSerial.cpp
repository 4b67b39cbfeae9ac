// Serial link: the port list, opening and closing a port and its reader thread.
#include "app/TForm1.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>

namespace {
const QString kSettings = QStringLiteral("Settings");
}

void TForm1::ListComPorts() {
    ComboBox1->setEditable(false);
    Label1->setText(QStringLiteral("Port COM:"));
    ComboBox1->clear();
    ComboBox1->addItems(ListSerialPorts(serialDeviceDir));
}

bool TForm1::OpenSerialPort(bool interactive) {
    if (serialPort.isOpen()) {
        Button1->setText(QStringLiteral("CLOSE"));
        return true;
    }
    const QString name = ComboBox1->currentText().trimmed();
    QString error;
    if (ComboBox1->currentIndex() < 0 || name.isEmpty())
        error = QStringLiteral("Select port COM.");
    else
        error = serialPort.open(QDir(serialDeviceDir).filePath(name));
    if (!error.isEmpty()) {
        if (interactive)
            prompts().showMessage(this, error);
        Button1->setText(QStringLiteral("OPEN"));
        return false;
    }

    Button1->setText(QStringLiteral("CLOSE"));
    SetShotAxisAutomatic(false);
    ResetAutosave(false);
    if (refreshPending) {
        RefreshShots();
        memoEdited = false;
        refreshPending = false;
    }
    StartReadThread();
    Settings().writeString(kSettings, QStringLiteral("ComPort"), name);
    return true;
}

void TForm1::CloseSerialPort() {
    StopReadThread();
    serialPort.close();
    Button1->setText(QStringLiteral("OPEN"));
}

void TForm1::Button1Click() {
    if (serialPort.isOpen())
        CloseSerialPort();
    else
        OpenSerialPort(true);
}

void TForm1::StartReadThread() {
    if (readerThread.joinable() || !serialPort.isOpen())
        return;
    readerWindow = this;
    readerRunning.store(true);
    TForm1* const window = readerWindow;
    SerialReaderHooks hooks{
        [this] { return intakePaused.load(); },
        [this](const QString& line) { return EnqueueMeterLine(line); },
        [window] { window->PostShotsReady(); },
    };
    serialReader = std::make_unique<SerialReader>(serialPort.handle(), readerRunning, std::move(hooks));
    readerThread = std::thread([reader = serialReader.get()] { reader->run(); });
}

void TForm1::StopReadThread() {
    readerRunning.store(false);
    if (serialReader)
        serialReader->wake();
    if (readerThread.joinable())
        readerThread.join();
    serialReader.reset();
    readerWindow = nullptr;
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
    const QString openCom = ini.readString(kSettings, QStringLiteral("OpenCom"), QString()).trimmed();
    if (openCom.isEmpty() || openCom == QLatin1String("0"))
        return false;
    const QString port = ini.readString(kSettings, QStringLiteral("ComPort"), QString()).trimmed();
    if (!SelectPortByName(port))
        return false;
    return OpenSerialPort(false);
}

void TForm1::PurgeSerialInput() {
    serialPort.purgeInput();
}
