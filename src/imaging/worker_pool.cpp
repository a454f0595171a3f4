#include "imaging/worker_pool.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The hardware threads less the calling one; none on a one-core machine.
std::size_t workerCountOfMachine() {
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 1 ? hardware - 1 : 0;
}

// One job's pieces. A worker that comes late holds on to the job it saw and
// finds no piece left in it, so it never runs a piece of a later job by
// mistake, nor one of a job whose caller has gone.
struct Job {
    Job(const std::function<void(std::size_t)>& piece, std::size_t count)
        : piece(piece), count(count), unfinished(count) {}

    const std::function<void(std::size_t)>& piece;
    const std::size_t count;
    std::atomic<std::size_t> next{0};
    std::size_t unfinished;  // guarded by the pool's mutex
};

class WorkerPool {
public:
    WorkerPool() {
        const std::size_t count = workerCountOfMachine();
        workers_.reserve(count);
        for (std::size_t i = 0; i < count; ++i) workers_.emplace_back([this] { serve(); });
    }

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    ~WorkerPool() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }

    std::size_t threadCount() const { return workers_.size() + 1; }

    void run(std::size_t count, const std::function<void(std::size_t)>& piece) {
        std::unique_lock<std::mutex> jobLock(jobMutex_, std::try_to_lock);
        if (!jobLock.owns_lock() || workers_.empty() || count < 2) {
            for (std::size_t i = 0; i < count; ++i) piece(i);
            return;
        }
        const auto job = std::make_shared<Job>(piece, count);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            job_ = job;
        }
        wake_.notify_all();
        takePieces(*job);
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return job->unfinished == 0; });
        job_.reset();
    }

private:
    // Runs pieces of job until none is left, and counts them done.
    void takePieces(Job& job) {
        std::size_t ran = 0;
        for (std::size_t i = job.next.fetch_add(1); i < job.count; i = job.next.fetch_add(1)) {
            job.piece(i);
            ++ran;
        }
        if (ran == 0) return;
        const std::lock_guard<std::mutex> lock(mutex_);
        job.unfinished -= ran;
        if (job.unfinished == 0) done_.notify_all();
    }

    void serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        std::shared_ptr<Job> last;
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || (job_ != nullptr && job_ != last); });
            if (stopping_) return;
            last = job_;
            lock.unlock();
            takePieces(*last);
            lock.lock();
        }
    }

    std::vector<std::thread> workers_;
    std::mutex jobMutex_;  // held by the one job that runs

    std::mutex mutex_;  // guards what follows
    std::condition_variable wake_;
    std::condition_variable done_;
    std::shared_ptr<Job> job_;
    bool stopping_ = false;
};

WorkerPool& pool() {
    static WorkerPool workers;
    return workers;
}

}  // namespace

void runPieces(std::size_t count, const std::function<void(std::size_t)>& piece) { pool().run(count, piece); }

std::size_t poolThreadCount() { return pool().threadCount(); }
