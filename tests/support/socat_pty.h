// Serial stand-ins for tests and benchmarks: socat pseudo-terminal pairs and a process that holds a port.
#pragma once

#include "files/run_apart.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

// A linked pair of pseudo-terminals made by socat: `dir`/`name` stands for the meter's serial device, and the
// test writes the meter's bytes at the other end ("meter-end-" + name in the same folder, which no port list
// shows).
class SocatPty {
public:
    explicit SocatPty(const QString& dir, const QString& name = QStringLiteral("ttyUSB0"))
        : devicePath(dir + QLatin1Char('/') + name), farPath(dir + QStringLiteral("/meter-end-") + name) {
        const QByteArray device = "pty,raw,echo=0,link=" + QFile::encodeName(devicePath);
        const QByteArray far = "pty,raw,echo=0,link=" + QFile::encodeName(farPath);
        char* argv[] = {const_cast<char*>("socat"), const_cast<char*>(device.constData()),
                        const_cast<char*>(far.constData()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid, "socat", &actions, nullptr, argv, environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (pid > 0 && WaitForLinks())
            farFd = ::open(QFile::encodeName(farPath).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    ~SocatPty() { vanish(); }
    SocatPty(const SocatPty&) = delete;
    SocatPty& operator=(const SocatPty&) = delete;

    bool ready() const { return farFd >= 0; }
    QString device() const { return devicePath; }

    // Writes at the meter's end; blocks while the pair's buffers are full.
    bool send(const QByteArray& bytes) { return WriteAll(farFd, bytes.constData(), bytes.size()); }

    // True once socat has taken everything written at the meter's end.
    bool sent() const {
        int waiting = 0;
        return ::ioctl(farFd, TIOCOUTQ, &waiting) == 0 && waiting == 0;
    }

    // The device goes away as an unplugged adapter does: socat ends and removes both links.
    void vanish() {
        if (farFd >= 0)
            ::close(farFd);
        farFd = -1;
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }

private:
    bool WaitForLinks() const {
        struct stat info {};
        for (int i = 0; i < 2000; ++i) {
            if (::stat(QFile::encodeName(devicePath).constData(), &info) == 0 &&
                ::stat(QFile::encodeName(farPath).constData(), &info) == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    QString devicePath;
    QString farPath;
    pid_t pid = -1;
    int farFd = -1;
};

// Bytes that arrived at an open device and wait to be read.
inline int BytesWaiting(int fd) {
    int waiting = 0;
    return ::ioctl(fd, FIONREAD, &waiting) == 0 ? waiting : -1;
}

// Another program holding a serial device with an exclusive lock, as long as the object lives.
class PortHolder {
public:
    explicit PortHolder(const QString& path) {
        const QByteArray native = QFile::encodeName(path);
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        pid = ::fork();
        if (pid == 0)
            HoldAndWait(native.constData(), ready[1]);
        ::close(ready[1]);
        char held = 0;
        holding = pid > 0 && ::read(ready[0], &held, 1) == 1 && held == 1;
        ::close(ready[0]);
    }
    ~PortHolder() {
        if (pid <= 0)
            return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

    bool holds() const { return holding; }

private:
    // The child does only async-signal-safe calls: the test process has threads.
    [[noreturn]] static void HoldAndWait(const char* path, int ready) {
        const int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
        const char held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
        [[maybe_unused]] const ssize_t n = ::write(ready, &held, 1);
        for (;;)
            ::pause();
    }

    pid_t pid = -1;
    bool holding = false;
};
