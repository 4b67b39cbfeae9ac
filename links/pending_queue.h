// The queue of meter lines handed from the link threads to the window's thread.
#pragma once

#include <QString>
#include <atomic>
#include <deque>
#include <mutex>

class PendingShotQueue {
public:
    void push(const QString& line) {
        std::lock_guard lock(mutex);
        lines.push_back(line);
    }
    // Appends unless `paused` is set, checked under the lock so a pause's emptying cannot be overtaken.
    bool pushUnless(const std::atomic<bool>& paused, const QString& line) {
        std::lock_guard lock(mutex);
        if (paused.load())
            return false;
        lines.push_back(line);
        return true;
    }
    // The same, running `whileLocked` after the append with the lock still held (the Bluetooth LE producer
    // posts there).
    template <typename F>
    void pushUnless(const std::atomic<bool>& paused, const QString& line, F&& whileLocked) {
        std::lock_guard lock(mutex);
        if (paused.load())
            return;
        lines.push_back(line);
        whileLocked();
    }
    std::deque<QString> takeAll() {
        std::deque<QString> taken;
        std::lock_guard lock(mutex);
        taken.swap(lines);
        return taken;
    }
    void clear() {
        std::lock_guard lock(mutex);
        lines.clear();
    }
    std::size_t size() {
        std::lock_guard lock(mutex);
        return lines.size();
    }

private:
    std::mutex mutex;
    std::deque<QString> lines;
};
