#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "app/bytes.h"
#include "imaging/picture.h"

// The exact decode of a picture file's bytes, on a thread of its own, while
// the user-interface thread goes on with a reduced decode of the same
// bytes. Whoever needs the exact picture waits for it.
//
// A fatal stop in the decode (the heap exhausted) is not raised on the
// decode's thread: it is kept, and raised on the thread that next waits
// for the picture or lets the decode go.
class PendingPicture {
public:
    // Starts decoding bytes, which the decode shares (with a reduced decode
    // beside it) until it ends. Null when the system gives no thread: the
    // caller then decodes itself.
    static std::shared_ptr<PendingPicture> start(std::shared_ptr<const Bytes> bytes, DecodeOptions options = {});

    PendingPicture(const PendingPicture&) = delete;
    PendingPicture& operator=(const PendingPicture&) = delete;
    // Waits for the decode's end.
    ~PendingPicture();

    bool ready() const;
    // Waits for the decode; the picture, or null when the bytes hold none.
    std::shared_ptr<const Picture> wait();
    // done is called once when the decode ends, on the decode's thread,
    // or at once on the calling thread when it has ended already. A later
    // call replaces it; null calls nothing. Once whenDone returns, the
    // done it replaced is not running and will not be called.
    void whenDone(std::function<void()> done);

private:
    PendingPicture(std::shared_ptr<const Bytes> bytes, DecodeOptions options);

    void decode();
    [[noreturn]] void keepStop(std::string_view message);
    static void keepStopOfDecoding(std::string_view message);
    void raiseKeptStop() const;

    static thread_local PendingPicture* decoding_;

    std::shared_ptr<const Bytes> bytes_;  // the decode's alone while it runs
    const DecodeOptions options_;

    mutable std::mutex mutex_;  // guards what follows
    std::condition_variable ended_;
    bool done_ = false;
    bool stopped_ = false;  // the decode ended in a fatal stop
    char stopMessage_[256] = {};  // no block is obtained for it: the heap may be exhausted
    std::size_t stopMessageLength_ = 0;
    std::shared_ptr<const Picture> picture_;
    std::function<void()> whenDone_;

    std::thread thread_;  // started once the rest is made
};
