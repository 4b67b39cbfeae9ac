// Runs a reader of untrusted bytes in a child process, so a fault in a library underneath fails that one read.
#pragma once

#include <QByteArray>
#include <chrono>
#include <functional>

enum class ApartOutcome {
    Done,     // the work finished and handed back all it wrote
    Failed,   // the child could not start, stopped on a signal or exited without its answer
    TimedOut, // the child was stopped when the deadline passed
};

struct ApartResult {
    ApartOutcome outcome = ApartOutcome::Failed;
    QByteArray output;
};

// Calls `work` in a forked child and returns the bytes it produced. The child only runs `work`; it never
// returns into the caller's code, so nothing it does can reach the caller's state.
ApartResult RunApart(const std::function<QByteArray()>& work, std::chrono::milliseconds deadline);

// Writes all of `size` bytes to `fd`, going on after interrupted or partial writes; false on an error.
bool WriteAll(int fd, const char* data, qsizetype size);
