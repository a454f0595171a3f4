/*
 * Runs the work on a thread that waits for finishedUpTo to raise finished_ past done_, works on
 * that span with the mutex released, then records it as done and wakes waitUntilCaughtUp; without
 * a thread, finishedUpTo runs the work itself.
 */
#include "imaging/rows/lines_behind.h"

#include <system_error>
#include <utility>

LinesBehind::LinesBehind(Work work) : work_(std::move(work)) {
    try {
        thread_ = std::thread([this] { follow(); });
    } catch (const std::system_error&) {
        // No thread to be had: the work runs as the lines come.
    }
}

LinesBehind::~LinesBehind() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void LinesBehind::finishedUpTo(std::int32_t end) {
    if (!thread_.joinable()) {
        if (end > done_) work_(done_, end);
        done_ = finished_ = end;
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        finished_ = end;
    }
    changed_.notify_all();
}

void LinesBehind::waitUntilCaughtUp() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return done_ == finished_; });
}

void LinesBehind::follow() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // Calls that come before the thread wakes merge into one span: with done_ at 0, finished_
        // raised to 16 and then to 32 gives a single work(0, 32).
        changed_.wait(lock, [this] { return stopping_ || finished_ > done_; });
        if (stopping_) return;
        const std::int32_t first = done_;
        const std::int32_t end = finished_;
        // The lock is released during the work so that finishedUpTo can go on raising finished_
        // meanwhile.
        lock.unlock();
        work_(first, end);
        lock.lock();
        done_ = end;
        changed_.notify_all();
    }
}
