// Small helpers shared by the link tests and benchmarks: CPU time of a thread or the process, and a list
// joined for messages.
#pragma once

#include <QStringList>
#include <pthread.h>
#include <string>
#include <thread>
#include <time.h>

// CPU seconds used so far by the running thread `thread`, or -1 when the clock cannot be read.
inline double ThreadCpuSeconds(std::thread::native_handle_type thread) {
    clockid_t clock{};
    timespec used{};
    if (pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &used) != 0)
        return -1;
    return used.tv_sec + used.tv_nsec / 1e9;
}
inline double ThreadCpuSeconds(std::thread& thread) {
    return ThreadCpuSeconds(thread.native_handle());
}

// CPU seconds used so far by the whole process, or -1 when the clock cannot be read.
inline double ProcessCpuSeconds() {
    timespec used{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used) != 0)
        return -1;
    return used.tv_sec + used.tv_nsec / 1e9;
}

// "a|b|c", for readable failure messages.
inline std::string Joined(const QStringList& lines) {
    return lines.join(QLatin1Char('|')).toStdString();
}
