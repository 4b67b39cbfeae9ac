// The queue of meter lines handed from the link threads to the window's thread, with the intake's pause, the
// cap on unread lines and the one drain notice on its way.
#pragma once

#include "core/shot_limits.h"

#include <QString>
#include <atomic>
#include <cstddef>
#include <deque>
#include <iterator>
#include <mutex>
#include <utility>

class PendingShotQueue {
public:
    explicit PendingShotQueue(std::size_t capacity = kMaxUnreadMeterLines) : capacity(capacity) {}

    // Appends unless the intake is paused or `capacity` lines wait already (the line is then counted as
    // dropped), checked under the lock so a pause's emptying cannot be overtaken; true when the line was
    // queued.
    bool push(const QString& line) {
        return push(line, [] {});
    }
    // The same, running `whileLocked` after the append with the lock still held (the Bluetooth LE producer
    // posts there).
    template <typename F> bool push(const QString& line, F&& whileLocked) {
        std::lock_guard lock(mutex);
        if (pausedFlag.load())
            return false;
        if (lines.size() >= capacity) {
            ++dropped;
            return false;
        }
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
    std::deque<QString> takeAll() { return takeUpTo(capacity); }
    // The oldest `count` lines (fewer when fewer wait), in their order. A take answers every drain notice
    // given before it, so the next producer gives a new one.
    std::deque<QString> takeUpTo(std::size_t count) {
        std::lock_guard lock(mutex);
        drainDue.store(false);
        if (count >= lines.size())
            return std::exchange(lines, {});
        const auto end = lines.begin() + static_cast<std::ptrdiff_t>(count);
        std::deque<QString> taken(std::make_move_iterator(lines.begin()), std::make_move_iterator(end));
        lines.erase(lines.begin(), end);
        return taken;
    }
    // True for the first caller since the last take: that one tells the consumer that lines wait, and the
    // others rely on the notice already on its way, so a flood leaves one notice pending rather than
    // thousands.
    bool claimDrainNotice() { return !drainDue.exchange(true); }
    // How many lines the cap refused since the last call.
    std::size_t takeDroppedCount() {
        std::lock_guard lock(mutex);
        return std::exchange(dropped, 0);
    }
    std::size_t size() {
        std::lock_guard lock(mutex);
        return lines.size();
    }

private:
    const std::size_t capacity;
    std::mutex mutex;
    // Guarded by `mutex` for writers; read without it where a stale answer only delays a drop.
    std::atomic<bool> pausedFlag{false};
    std::atomic<bool> drainDue{false};
    std::deque<QString> lines;
    std::size_t dropped = 0;
};
