#include "imaging/rows/worker_pool.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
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

    // The next piece to run; count or more once none is left, or once one
    // has failed.
    std::size_t take() { return next.fetch_add(1); }

    const std::function<void(std::size_t)>& piece;
    const std::size_t count;
    std::atomic<std::size_t> next{0};
    std::size_t unfinished;        // pieces not yet done or left out; guarded by the pool's mutex
    std::exception_ptr failure;    // the first one; guarded by the pool's mutex
};

class WorkerPool {
public:
    // The system may give fewer threads than asked for, or none: the pool
    // works with those it has.
    WorkerPool() {
        const std::size_t count = workerCountOfMachine();
        try {
            workers_.reserve(count);
            for (std::size_t i = 0; i < count; ++i) workers_.emplace_back([this] { serve(); });
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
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
        if (job->failure) std::rethrow_exception(job->failure);
    }

private:
    // Runs pieces of job until none is left, and counts them done. A piece
    // that fails is kept as the job's failure, unless one came first, and
    // the pieces that nobody has begun are counted out.
    void takePieces(Job& job) {
        std::size_t ran = 0;
        std::exception_ptr failure;
        for (std::size_t i = job.take(); i < job.count; i = job.take()) {
            ++ran;
            try {
                job.piece(i);
            } catch (...) {
                failure = std::current_exception();
                break;
            }
        }
        if (ran == 0) return;
        const std::lock_guard<std::mutex> lock(mutex_);
        job.unfinished -= ran;
        if (failure) {
            if (!job.failure) job.failure = failure;
            job.unfinished -= leaveOut(job);
        }
        if (job.unfinished == 0) done_.notify_all();
    }

    // Stops the job handing out pieces; the number that it will never run.
    static std::size_t leaveOut(Job& job) {
        const std::size_t taken = job.next.exchange(job.count);
        return taken < job.count ? job.count - taken : 0;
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
