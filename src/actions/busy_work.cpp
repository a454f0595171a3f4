#include "actions/busy_work.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "app/fatal.h"
#include "window/controls.h"

namespace {

// A fatal stop's message, carried from the background thread to the
// user-interface thread without obtaining a block: the stop may come from
// an exhausted heap. The messages are short; a longer one is cut.
class StopMessage {
public:
    void keep(std::string_view message) {
        length_ = std::min(message.size(), sizeof bytes_);
        std::copy(message.data(), message.data() + length_, bytes_);
    }
    std::string_view view() const { return {bytes_, length_}; }

private:
    char bytes_[256] = {};
    std::size_t length_ = 0;
};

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

    // After the work has ended: raises on the calling thread the fatal stop
    // that ended it, if one did.
    void raiseStop() {
        StopMessage message;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!stopped_) return;
            message = stopMessage_;
        }
        fatalStop(message.view());
    }

private:
    // Ends the work with a fatal stop: the waiting thread raises it, while
    // this one waits for the program's end.
    [[noreturn]] void handOver(std::string_view message) {
        std::unique_lock<std::mutex> lock(mutex_);
        stopMessage_.keep(message);
        stopped_ = true;
        ended_ = true;
        changed_.notify_all();
        for (;;) changed_.wait(lock);
    }

    static void handOverToServing(std::string_view message) { serving_->handOver(message); }

    void serve() {
        serving_ = this;
        handOverFatalStops(&BackgroundThread::handOverToServing);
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

    static thread_local BackgroundThread* serving_;

    std::mutex mutex_;  // guards what follows
    std::condition_variable changed_;
    const std::function<void()>* work_ = nullptr;
    bool ended_ = true;
    bool stopping_ = false;
    bool stopped_ = false;  // the work ended in a fatal stop
    StopMessage stopMessage_;

    std::thread thread_;  // last: it starts once the rest is made
};

thread_local BackgroundThread* BackgroundThread::serving_ = nullptr;

// Null when the system gives no thread: the work then runs on the
// user-interface thread itself.
BackgroundThread* backgroundThread() {
    static const std::unique_ptr<BackgroundThread> thread = []() -> std::unique_ptr<BackgroundThread> {
        try {
            return std::make_unique<BackgroundThread>();
        } catch (const std::system_error&) {
            return nullptr;
        }
    }();
    return thread.get();
}

}  // namespace

void runShowingBusy(const std::function<void()>& work) {
    BackgroundThread* background = backgroundThread();
    if (background == nullptr) {
        work();
        return;
    }
    background->start(work);
    if (!background->waitUntil(std::chrono::steady_clock::now() + busyPointerDelay)) {
        Host* host = windowHost();
        if (host != nullptr) host->showBusyPointer(true);
        background->wait();
        if (host != nullptr) host->showBusyPointer(false);
    }
    background->raiseStop();
}
