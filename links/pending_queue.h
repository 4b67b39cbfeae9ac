// The queue of meter lines handed from the link threads to the window's thread, with the intake's pause.
#pragma once

#include <QString>
#include <atomic>
#include <deque>
#include <mutex>

class PendingShotQueue {
public:
    // Appends unless the intake is paused, checked under the lock so a pause's emptying cannot be overtaken;
    // true when the line was queued.
    bool push(const QString& line) {
        return push(line, [] {});
    }
    // The same, running `whileLocked` after the append with the lock still held (the Bluetooth LE producer
    // posts there).
    template <typename F> bool push(const QString& line, F&& whileLocked) {
        std::lock_guard lock(mutex);
        if (pausedFlag.load())
            return false;
        lines.push_back(line);
        whileLocked();
        return true;
    }
    // Pausing and resuming both empty the queue, under the lock that producers check the flag under.
    void setPaused(bool paused) {
        std::lock_guard lock(mutex);
        pausedFlag.store(paused);
        lines.clear();
    }
    // Lock-free, for a reader that drops input while paused.
    bool paused() const { return pausedFlag.load(); }
    std::deque<QString> takeAll() {
        std::deque<QString> taken;
        std::lock_guard lock(mutex);
        taken.swap(lines);
        return taken;
    }
    std::size_t size() {
        std::lock_guard lock(mutex);
        return lines.size();
    }

private:
    std::mutex mutex;
    // Guarded by `mutex` for writers; read without it where a stale answer only delays a drop.
    std::atomic<bool> pausedFlag{false};
    std::deque<QString> lines;
};
