/*
 * Runs decodePicture on a thread of its own and hands the result to waiters through done_ and
 * picture_, both guarded by mutex_. A fatal stop on that thread goes to keepStopOfDecoding, which
 * records the message and parks the thread for good. wait and the destructor then raise that
 * message with fatalStop on their own thread. whenDone's callback runs under the lock when the
 * decode ends, or at once if it has ended already.
 */
#include "imaging/rows/pending_picture.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "app/fatal.h"

// Each decode thread sets its own copy, so the static stop handler finds the PendingPicture that
// thread is decoding.
thread_local PendingPicture* PendingPicture::decoding_ = nullptr;

std::shared_ptr<PendingPicture> PendingPicture::start(std::shared_ptr<const Bytes> bytes, DecodeOptions options) {
    std::shared_ptr<PendingPicture> pending(new PendingPicture(std::move(bytes), options));
    try {
        pending->thread_ = std::thread([raw = pending.get()] { raw->decode(); });
    } catch (const std::system_error&) {
        // Setting done_ lets the destructor, which runs when pending is dropped on return, get
        // past its wait.
        pending->done_ = true;  // nothing to wait for
        return nullptr;
    }
    return pending;
}

PendingPicture::PendingPicture(std::shared_ptr<const Bytes> bytes, DecodeOptions options)
    : bytes_(std::move(bytes)), options_(options) {}

PendingPicture::~PendingPicture() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ended_.wait(lock, [this] { return done_; });
    }
    // A stopped decode's thread waits for the program's end, which this
    // brings about.
    raiseKeptStop();
    if (thread_.joinable()) thread_.join();
}

bool PendingPicture::ready() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return done_;
}

std::shared_ptr<const Picture> PendingPicture::wait() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ended_.wait(lock, [this] { return done_; });
    }
    raiseKeptStop();
    const std::lock_guard<std::mutex> lock(mutex_);
    return picture_;
}

void PendingPicture::whenDone(std::function<void()> done) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!done_) {
        whenDone_ = std::move(done);
        return;
    }
    lock.unlock();
    if (done) done();
}

void PendingPicture::decode() {
    decoding_ = this;
    handOverFatalStops(&PendingPicture::keepStopOfDecoding);
    std::shared_ptr<const Picture> picture = decodePicture(bytes_->view(), options_);
    // Releases the shared bytes as soon as the decode no longer needs them.
    bytes_.reset();
    const std::lock_guard<std::mutex> lock(mutex_);
    picture_ = std::move(picture);
    done_ = true;
    ended_.notify_all();
    // Called under the lock, so that whenDone can promise that a done it
    // replaced is over.
    if (whenDone_) whenDone_();
}

void PendingPicture::keepStopOfDecoding(std::string_view message) { decoding_->keepStop(message); }

void PendingPicture::keepStop(std::string_view message) {
    std::unique_lock<std::mutex> lock(mutex_);
    stopMessageLength_ = std::min(message.size(), sizeof stopMessage_);
    std::copy(message.data(), message.data() + stopMessageLength_, stopMessage_);
    stopped_ = true;
    done_ = true;
    ended_.notify_all();
    // Parks the decoding thread for good: a notify only wakes it to wait again, so keepStop never
    // returns.
    for (;;) ended_.wait(lock);
}

void PendingPicture::raiseKeptStop() const {
    // The message is copied onto the stack under the lock, so fatalStop runs with mutex_ released.
    char message[sizeof stopMessage_];
    std::size_t length = 0;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!stopped_) return;
        length = stopMessageLength_;
        std::copy(stopMessage_, stopMessage_ + length, message);
    }
    fatalStop(std::string_view(message, length));
}
