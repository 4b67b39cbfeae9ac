// Serial devices of the meter link: finding them, opening one with the meter's line settings, and the reader
// loop.
#pragma once

#include "links/meter_protocol.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

// Names of the kernel's serial device nodes (ttyUSB0, ttyACM3, ttyS1, rfcomm0, ...).
bool IsSerialDeviceName(const QString& name);
// Digit runs compare by their value: ttyUSB2 comes before ttyUSB10.
bool NaturalLess(const QString& a, const QString& b);
// What a system error code of opening a port means for the user, or an empty text for other codes.
QString SerialErrorReason(int code);
// The serial devices in `deviceDir` that can be opened, or that exist but are held by another program or may
// not be opened by this user, in natural order. The probe never changes a terminal's exclusive mode.
QStringList ListSerialPorts(const QString& deviceDir);

// One open serial device: exclusive to this program, 19200 baud, 8N1, raw, DTR and RTS raised. Used without
// blocking: the reader waits with poll().
class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Empty on success, else the message for the user: the step, the system code and, for the common codes,
    // what it means ("CreateFile error: 11 (the port is in use by another program)", "GetCommState error: 25
    // (...)"). A terminal that another program keeps exclusive counts as in use, even for root.
    QString open(const QString& path);
    void close();
    bool isOpen() const { return fd >= 0; }
    int handle() const { return fd; }
    // Discards what arrived but has not been read yet.
    void purgeInput();

private:
    int fd = -1;
};

// What the reader does with its lines; called on the reader's thread.
struct SerialReaderHooks {
    std::function<bool()> paused;                  // input is dropped while this holds
    std::function<bool(const QString& line)> push; // true when the line was queued
    std::function<void()> post;                    // once per read that queued at least one line
};

// The body of the serial reader thread: waits for input without busy-waiting, cuts it into meter lines and
// hands them on. A device that goes away (unplugged adapter, closed far end of a pseudo-terminal) is polled
// quietly until the reader is stopped.
class SerialReader {
public:
    SerialReader(int fd, const std::atomic<bool>& running, SerialReaderHooks hooks);
    ~SerialReader();
    SerialReader(const SerialReader&) = delete;
    SerialReader& operator=(const SerialReader&) = delete;

    // Runs until `running` is cleared and the reader is woken; a partial last line is then dropped, not
    // handed on.
    void run();
    // After run(): how many bytes of a line without its line end were dropped at the stop.
    qsizetype droppedAtStop() const { return partialDropped; }
    // Any thread: ends the current wait at once.
    void wake();

    static constexpr int kReadChunk = 4096;
    static constexpr int kPollPeriodMs = 10;

private:
    enum class Wait { Idle, Input, Gone };
    Wait waitForInput();
    void readInput();
    void restQuietly();
    void drainWake();

    int fd;
    int wakeFd;
    const std::atomic<bool>& running;
    SerialReaderHooks hooks;
    bool queued = false;
    qsizetype partialDropped = 0;
    SerialFramer framer;
};
