// Runs a reader of untrusted bytes in a child process, so a fault in a library underneath fails that one read.
#include "files/run_apart.h"

#include <QElapsedTimer>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELORA_SANITIZED_BUILD 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELORA_SANITIZED_BUILD 1
#endif
#ifdef VELORA_SANITIZED_BUILD
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// The answer starts with its length, so an answer cut short by a dying child is told from a whole one.
using LengthPrefix = quint64;
// Far above any answer a shot export gives; past it the child is stopped rather than read on.
constexpr quint64 kMaxAnswer = 512ull * 1024 * 1024;

[[noreturn]] void RunChild(int writeEnd, const std::function<QByteArray()>& work) {
#ifdef VELORA_SANITIZED_BUILD
    // A fault the sanitizer finds here is the child's and ends only the child; a crash handler inherited from
    // the parent (a fuzzer's, which files the input as the parent's crash) must not run for it.
    __sanitizer_set_death_callback(nullptr);
#endif
    const QByteArray answer = work();
    const LengthPrefix length = LengthPrefix(answer.size());
    const bool sent = WriteAll(writeEnd, reinterpret_cast<const char*>(&length), sizeof length) &&
                      WriteAll(writeEnd, answer.constData(), answer.size());
    // _exit: the child shares the parent's atexit handlers and open streams, none of which are its to run.
    ::_exit(sent ? 0 : 1);
}

enum class ReadEnd { Closed, DeadlinePassed, TooBig };

class ChildReader {
public:
    ChildReader(int readEnd, std::chrono::milliseconds deadline) : fd(readEnd), deadline(deadline) {
        clock.start();
    }

    // Reads until the child closes its end, the deadline passes or the answer grows past any sensible size.
    ReadEnd readToEnd() {
        char chunk[65536];
        for (;;) {
            const qint64 left = deadline.count() - clock.elapsed();
            if (left <= 0)
                return ReadEnd::DeadlinePassed;
            pollfd wait{fd, POLLIN, 0};
            const int ready = ::poll(&wait, 1, int(left));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return ReadEnd::DeadlinePassed;
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return ReadEnd::Closed;
            if (quint64(bytes.size()) + quint64(n) > kMaxAnswer + sizeof(LengthPrefix))
                return ReadEnd::TooBig;
            bytes.append(chunk, n);
        }
    }

    // The answer when it arrived whole, as its prefix states.
    std::optional<QByteArray> answer() const {
        LengthPrefix length = 0;
        if (bytes.size() < qsizetype(sizeof length))
            return std::nullopt;
        std::memcpy(&length, bytes.constData(), sizeof length);
        if (length != quint64(bytes.size()) - sizeof length)
            return std::nullopt;
        return bytes.mid(sizeof length);
    }

private:
    int fd;
    std::chrono::milliseconds deadline;
    QElapsedTimer clock;
    QByteArray bytes;
};

bool ExitedCleanly(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

bool WriteAll(int fd, const char* data, qsizetype size) {
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

ApartResult RunApart(const std::function<QByteArray()>& work, std::chrono::milliseconds deadline) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return {};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return {};
    }
    if (child == 0) {
        ::close(ends[0]);
        RunChild(ends[1], work);
    }
    ::close(ends[1]);
    ChildReader reader(ends[0], deadline);
    const ReadEnd end = reader.readToEnd();
    ::close(ends[0]);
    if (end != ReadEnd::Closed)
        ::kill(child, SIGKILL);
    const bool clean = ExitedCleanly(child);
    if (end == ReadEnd::DeadlinePassed)
        return {ApartOutcome::TimedOut, {}};
    const std::optional<QByteArray> answer = end == ReadEnd::Closed ? reader.answer() : std::nullopt;
    if (!clean || !answer)
        return {};
    return {ApartOutcome::Done, *answer};
}
