// The serial link: opening and closing the device and running its reader thread.
#include "links/SerialLink.h"

SerialLink::SerialLink(PendingShotQueue& intake, QObject* parent) : QObject(parent), intake(intake) {}

SerialLink::~SerialLink() {
    joinReader();
    port.close();
}

QString SerialLink::open(const QString& path) {
    const QString error = port.open(path);
    if (error.isEmpty())
        emit opened();
    else
        emit failed(error);
    return error;
}

void SerialLink::close() {
    stopReader();
    port.close();
    emit closed();
}

void SerialLink::startReader() {
    if (readerThread.joinable() || !port.isOpen())
        return;
    running.store(true);
    SerialReaderHooks hooks{
        [this] { return intake.paused(); },
        [this](const QString& line) { return intake.push(line); },
        [this] { emit linesQueued(); },
    };
    reader = std::make_unique<SerialReader>(port.handle(), running, std::move(hooks));
    readerThread = std::thread([r = reader.get()] { r->run(); });
}

void SerialLink::stopReader() {
    if (joinReader() > 0)
        emit log(QStringLiteral("Serial: an incomplete last line was discarded when reading stopped."));
}

qsizetype SerialLink::joinReader() {
    running.store(false);
    if (reader)
        reader->wake();
    if (readerThread.joinable())
        readerThread.join();
    const qsizetype dropped = reader ? reader->droppedAtStop() : 0;
    reader.reset();
    return dropped;
}
