#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Threads that only write files. A save waits for the disk to flush the
// file and its folder; on threads of their own those waits overlap each
// other and the squaring, instead of leaving a core idle for each.
class SquareWriters {
public:
    // At most queueLength writes wait at a time; more make write() wait.
    SquareWriters(unsigned threads, std::size_t queueLength);
    SquareWriters(const SquareWriters&) = delete;
    SquareWriters& operator=(const SquareWriters&) = delete;
    // Finishes every write handed over, then ends the threads.
    ~SquareWriters();

    void write(std::function<void()> job);

private:
    void run();

    const std::size_t queueLength_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    bool closing_ = false;
    std::vector<std::thread> threads_;
};
