// Helpers for window tests of shot files: expected file bytes, captured error displays and failing disks.
#pragma once

#include "app/VeloraApplication.h"

#include <QByteArray>
#include <QStringList>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The bytes of a shot file: byte order mark, every line followed by CR LF.
inline QByteArray ShotFileOf(const QStringList& lines) {
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

// Collects what reaches the application's general error display while it lives.
class ErrorDisplayCapture {
public:
    ErrorDisplayCapture() {
        VeloraApplication::SetErrorDisplay([this](const QString& text) { shown.append(text); });
    }
    ~ErrorDisplayCapture() { VeloraApplication::SetErrorDisplay({}); }
    ErrorDisplayCapture(const ErrorDisplayCapture&) = delete;
    ErrorDisplayCapture& operator=(const ErrorDisplayCapture&) = delete;

    QStringList shown;
};

// Files written while it lives may not grow beyond `bytes`, as on a disk that is full.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved{};
    void (*previousHandler)(int) = SIG_DFL;
};

// Runs `body` with the rights of an ordinary user; under root (which writes into read-only folders) in a
// child process that gives its rights away. The result is what the body returned, false when the rights could
// not be dropped.
inline bool RunAsOrdinaryUser(const std::function<bool()>& body) {
    if (geteuid() != 0)
        return body();
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        _exit(body() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}
