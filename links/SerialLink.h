// The serial link: the open device and its reader thread, handing meter lines to the intake queue.
#pragma once

#include "links/pending_queue.h"
#include "links/serial_port.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <thread>

// Opened, closed and read-started on the thread that owns it; only the reader thread runs elsewhere, and it
// touches nothing but the intake queue and `linesQueued`.
class SerialLink : public QObject {
    Q_OBJECT

public:
    explicit SerialLink(PendingShotQueue& intake, QObject* parent = nullptr);
    // Stops the reader and closes the device without signalling: the receivers may be going away too.
    ~SerialLink() override;

    // Empty on success (then `opened`), else the message for the user (then `failed`).
    QString open(const QString& path);
    // Stops the reader first, so no line is queued from a closed device; always ends with `closed`.
    void close();
    bool isOpen() const { return port.isOpen(); }
    int handle() const { return port.handle(); }

    // No-op while a reader runs or no device is open.
    void startReader();
    void stopReader();
    bool readerActive() const { return readerThread.joinable(); }
    // For CPU accounting of the reader; only meaningful while readerActive().
    std::thread::native_handle_type readerHandle() { return readerThread.native_handle(); }
    void purgeInput() { port.purgeInput(); }

signals:
    void opened();
    void closed();
    void failed(const QString& error);
    // Emitted on the reader thread after a read queued at least one line; connect it directly.
    void linesQueued();
    // A note for the log, emitted on the owner's thread.
    void log(const QString& text);

private:
    // Stops and joins the reader without signalling; how many bytes of a cut-off line it dropped.
    qsizetype joinReader();

    PendingShotQueue& intake;
    SerialPort port;
    std::atomic<bool> running{false};
    std::unique_ptr<SerialReader> reader;
    std::thread readerThread; // not joinable while no reader runs
};
