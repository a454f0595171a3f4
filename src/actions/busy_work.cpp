#include "actions/busy_work.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "window/controls.h"

namespace {

// One thread that stays for the program's life and runs one piece of work
// at a time for the waiting user-interface thread.
class BackgroundThread {
public:
    BackgroundThread() : thread_([this] { serve(); }) {}
    BackgroundThread(const BackgroundThread&) = delete;
    BackgroundThread& operator=(const BackgroundThread&) = delete;

    ~BackgroundThread() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    void start(const std::function<void()>& work) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            work_ = &work;
            ended_ = false;
        }
        changed_.notify_all();
    }

    // True when the work has ended by then.
    bool waitUntil(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_until(lock, deadline, [this] { return ended_; });
    }

    void wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return ended_; });
    }

private:
    void serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return stopping_ || work_ != nullptr; });
            if (stopping_) return;
            const std::function<void()>* work = work_;
            lock.unlock();
            (*work)();
            lock.lock();
            work_ = nullptr;
            ended_ = true;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;  // guards what follows
    std::condition_variable changed_;
    const std::function<void()>* work_ = nullptr;
    bool ended_ = true;
    bool stopping_ = false;

    std::thread thread_;  // last: it starts once the rest is made
};

BackgroundThread& backgroundThread() {
    static BackgroundThread thread;
    return thread;
}

}  // namespace

void runShowingBusy(const std::function<void()>& work) {
    BackgroundThread& background = backgroundThread();
    background.start(work);
    if (background.waitUntil(std::chrono::steady_clock::now() + busyPointerDelay)) return;
    Host* host = windowHost();
    if (host != nullptr) host->showBusyPointer(true);
    background.wait();
    if (host != nullptr) host->showBusyPointer(false);
}
