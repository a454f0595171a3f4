#include <atomic>
#include <chrono>
#include <new>
#include <thread>

#include <gtest/gtest.h>

#include "imaging/rows/worker_pool.h"

namespace {

enum class FailingThread { Calling, Worker };

// A job in which one piece fails while another, on a second thread, is
// still at work: run() must wait for it, and hand the failure back.
class PoolFailure : public testing::TestWithParam<FailingThread> {};

TEST_P(PoolFailure, RunWaitsForEveryPieceAndThrowsTheFailureOnTheCallingThread) {
    if (poolThreadCount() < 2) GTEST_SKIP() << "no worker threads on this machine";
    const std::thread::id caller = std::this_thread::get_id();
    const bool failOnCaller = GetParam() == FailingThread::Calling;
    std::atomic<bool> failing{false};
    std::atomic<int> working{0};
    std::atomic<int> ended{0};
    const auto piece = [&](std::size_t) {
        const bool onCaller = std::this_thread::get_id() == caller;
        if (onCaller == failOnCaller && !failing.exchange(true)) {
            // The other thread is at work on a piece of its own before this one fails.
            while (working.load() == 0) std::this_thread::yield();
            throw std::bad_alloc();
        }
        ++working;
        // Held up past the failure, so that a run() that stopped waiting
        // would return before this piece has ended.
        while (!failing.load()) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ++ended;
    };
    const std::size_t pieces = 64;
    EXPECT_THROW(runPieces(pieces, piece), std::bad_alloc);
    EXPECT_EQ(ended.load(), working.load());
    EXPECT_LT(static_cast<std::size_t>(ended.load()), pieces - 1) << "the pieces after the failure were left out";

    // The pool is whole again: the next job runs every piece.
    std::atomic<std::size_t> ran{0};
    runPieces(pieces, [&](std::size_t) { ++ran; });
    EXPECT_EQ(ran.load(), pieces);
}

INSTANTIATE_TEST_SUITE_P(WorkerPool, PoolFailure, testing::Values(FailingThread::Calling, FailingThread::Worker));

}  // namespace
