#pragma once

// Work that follows a producer of lines on a thread of its own: the
// producer finishes lines 0, 1, 2, ... in order and says how far it has
// come, and the thread works on the finished lines meanwhile, so that on
// two cores the two overlap. Without a thread the work runs on the
// producer's thread as the lines come.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class LinesBehind {
public:
    // Works on lines [first, end), once each, in order.
    using Work = std::function<void(std::int32_t first, std::int32_t end)>;

    explicit LinesBehind(Work work);
    LinesBehind(const LinesBehind&) = delete;
    LinesBehind& operator=(const LinesBehind&) = delete;
    // Stops once the lines at hand are worked on, caught up or not.
    ~LinesBehind();

    // Lines [0, end) are finished; end never goes back.
    void finishedUpTo(std::int32_t end);
    // Returns once every finished line has been worked on.
    void waitUntilCaughtUp();

private:
    void follow();

    const Work work_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::int32_t finished_ = 0;  // guarded by mutex_, as are the two below
    std::int32_t done_ = 0;
    bool stopping_ = false;
    std::thread thread_;  // started last, once the rest is in place
};
