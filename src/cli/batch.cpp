#include "cli/batch.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "cli/batch_square.h"
#include "cli/memory_budget.h"
#include "cli/batch_plan.h"
#include "cli/batch_progress.h"
#include "cli/square_writers.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// How often the progress line is drawn anew.
constexpr auto progressInterval = std::chrono::milliseconds(200);

// What the workers share with the thread that shows progress.
class BatchState {
public:
    explicit BatchState(std::size_t total) : total_(total) {}

    // The next item for a worker; total or more when none is left.
    std::size_t next() { return next_++; }

    void started(const fs::path& source) {
        std::lock_guard<std::mutex> lock(mutex_);
        current_ = source.string();
    }
    void finished() {
        std::lock_guard<std::mutex> lock(mutex_);
        ++done_;
        changed_.notify_all();
    }

    // Waits out the interval, or less when the last file is done; what is
    // done by then, and false once all are.
    bool waitForProgress(std::size_t& done, std::string& current) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, progressInterval, [&] { return done_ == total_; });
        done = done_;
        current = current_;
        return done_ < total_;
    }

private:
    const std::size_t total_;
    std::atomic<std::size_t> next_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t done_ = 0;
    std::string current_;
};

unsigned workerCount(const BatchOptions& options, std::size_t items) {
    unsigned jobs = options.jobs != 0 ? options.jobs : std::thread::hardware_concurrency();
    if (jobs == 0) jobs = 1;
    if (items < jobs) jobs = static_cast<unsigned>(std::max<std::size_t>(items, 1));
    return jobs;
}

void showProgress(BatchState& state, std::size_t total) {
    const Clock::time_point start = Clock::now();
    const std::size_t columns = terminalColumns();
    std::size_t done = 0;
    std::string current;
    for (bool going = true; going;) {
        going = state.waitForProgress(done, current);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const std::string line = progressLine(done, total, seconds, going ? current : "", columns);
        std::printf("\r%s\x1b[K", line.c_str());
        std::fflush(stdout);
    }
    std::putchar('\n');
}

// Up to count threads running work; the system may give fewer, or none.
std::vector<std::thread> startWorkers(unsigned count, const std::function<void()>& work) {
    std::vector<std::thread> workers;
    try {
        for (unsigned i = 0; i < count; ++i) workers.emplace_back(work);
    } catch (const std::system_error&) {
    }
    return workers;
}

// Each worker makes squares, one file at a time, and hands them to the
// writers; the outcomes are complete once the writers are done too.
std::vector<FileOutcome> squareAll(const std::vector<BatchItem>& items, const BatchOptions& options,
                                   bool progress) {
    std::vector<FileOutcome> outcomes(items.size());
    MemoryBudget budget(batchMemoryBudget());
    BatchState state(items.size());
    const unsigned workerTotal = workerCount(options, items.size());
    {
        SquareWriters writers(workerTotal, 2 * std::size_t(workerTotal));
        const auto work = [&] {
            for (std::size_t i = state.next(); i < items.size(); i = state.next()) {
                state.started(items[i].source);
                PreparedSquare prepared = prepareSquare(items[i], options, budget);
                if (prepared.outcome.kind != FileOutcome::Squared) {
                    outcomes[i] = std::move(prepared.outcome);
                    state.finished();
                    continue;
                }
                auto square = std::make_shared<Bytes>(std::move(prepared.square));
                writers.write([&, i, square] {
                    outcomes[i] = writeSquare(items[i], *square);
                    state.finished();
                });
            }
        };
        std::vector<std::thread> workers = startWorkers(workerTotal, work);
        // Without a thread of its own, the files are squared here, one by one.
        if (workers.empty()) work();
        if (progress) showProgress(state, items.size());
        for (std::thread& worker : workers) worker.join();
    }
    return outcomes;
}

// Each failed file with its reason on standard error; the counts on
// standard output unless quiet. True when nothing failed.
bool summarise(const std::vector<BatchItem>& items, const std::vector<FileOutcome>& outcomes, bool quiet) {
    std::size_t counts[4] = {};
    for (std::size_t i = 0; i < items.size(); ++i) {
        ++counts[outcomes[i].kind];
        if (outcomes[i].kind == FileOutcome::Failed) {
            std::fprintf(stderr, "squarepic-cli: %s: %s\n", items[i].source.string().c_str(),
                         outcomes[i].reason.c_str());
        }
    }
    if (!quiet) {
        std::printf("%zu squared, %zu already there, %zu not pictures, %zu failed\n", counts[FileOutcome::Squared],
                    counts[FileOutcome::AlreadyThere], counts[FileOutcome::NotAPicture], counts[FileOutcome::Failed]);
        // A square of an earlier run stays whatever its size or fit, which
        // may not be this run's.
        if (counts[FileOutcome::AlreadyThere] != 0) {
            std::printf("%zu already there kept as they were, whatever their size or fit; --overwrite replaces them\n",
                        counts[FileOutcome::AlreadyThere]);
        }
    }
    return counts[FileOutcome::Failed] == 0;
}

}  // namespace

int runBatch(const std::vector<std::string>& arguments) {
    const ParsedBatchOptions parsed = parseBatchOptions(arguments);
    if (!parsed.options) {
        std::fprintf(stderr, "squarepic-cli: batch: %s (see squarepic-cli --help)\n", parsed.error.c_str());
        return 2;
    }
    const BatchOptions& options = *parsed.options;
    std::error_code error;
    fs::create_directories(options.outputFolder, error);
    if (!fs::is_directory(options.outputFolder, error)) {
        std::fprintf(stderr, "squarepic-cli: %s: cannot be made as a folder\n", options.outputFolder.c_str());
        return 1;
    }
    const std::vector<BatchItem> items = planBatch(options);
    const bool progress = !options.quiet && ::isatty(STDOUT_FILENO) == 1;
    const std::vector<FileOutcome> outcomes = squareAll(items, options, progress);
    return summarise(items, outcomes, options.quiet) ? 0 : 1;
}
