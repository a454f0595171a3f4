#include "cli/square_writers.h"

#include <system_error>

// The system may give fewer threads than asked for; without any, each
// write runs on the thread that hands it over.
SquareWriters::SquareWriters(unsigned threads, std::size_t queueLength) : queueLength_(queueLength) {
    try {
        for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
    } catch (const std::system_error&) {
    }
}

SquareWriters::~SquareWriters() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void SquareWriters::write(std::function<void()> job) {
    if (threads_.empty()) {
        job();
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return jobs_.size() < queueLength_; });
    jobs_.push_back(std::move(job));
    changed_.notify_all();
}

void SquareWriters::run() {
    for (;;) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // closing, and nothing is left
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        changed_.notify_all();
        job();
    }
}
