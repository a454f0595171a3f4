/*
 * Plays an animation on its own thread. run reads the shown frame's time under framesLock_ and
 * prepares the next frame without that lock. It then waits on stopLock_ until the time is due or
 * stop is asked, shows the prepared frame under framesLock_ and calls frameDrawn_. drawShown
 * paints under the same framesLock_, so a paint never meets a canvas that is half changed. stop
 * sets the flag, wakes the wait and joins the thread; the destructor calls it.
 */
#include "window/animation_player.h"

#include <algorithm>
#include <system_error>

namespace {

constexpr std::chrono::milliseconds timeForZero{50};
constexpr std::chrono::milliseconds shortestTime{10};

}  // namespace

// For example, 0 gives 50 ms, 3 gives 10, 80 stays 80, and a negative time also gives 10.
std::chrono::milliseconds frameTime(std::chrono::milliseconds given) {
    return given.count() == 0 ? timeForZero : std::max(given, shortestTime);
}

std::unique_ptr<AnimationPlayer> AnimationPlayer::create(std::unique_ptr<AnimationFrames> frames,
                                                         FrameDrawn frameDrawn) {
    if (!frames) return nullptr;
    return std::unique_ptr<AnimationPlayer>(new AnimationPlayer(std::move(frames), std::move(frameDrawn)));
}

AnimationPlayer::~AnimationPlayer() { stop(); }

void AnimationPlayer::start() {
    // A start while the thread runs, or for a single frame, does nothing. The flag check under
    // stopLock_ keeps a start after stop from launching a thread.
    if (thread_.joinable() || frames_->frameCount() < 2) return;
    {
        const std::lock_guard<std::mutex> lock(stopLock_);
        if (stopRequested_) return;
    }
    // A thread the system refuses leaves the first frame standing still.
    try {
        thread_ = std::thread(&AnimationPlayer::run, this);
    } catch (const std::system_error&) {
    }
}

void AnimationPlayer::stop() {
    {
        const std::lock_guard<std::mutex> lock(stopLock_);
        stopRequested_ = true;
    }
    stopSignal_.notify_all();
    // A thread still decoding sees the flag as soon as it reaches its wait, so the join ends after
    // at most one decode.
    if (thread_.joinable()) thread_.join();
}

void AnimationPlayer::drawShown(Raster& target, std::int32_t x, std::int32_t y, std::int32_t width,
                                std::int32_t height, StretchQuality quality) {
    const std::lock_guard<std::mutex> lock(framesLock_);
    stretchDraw(frames_->shown(), target, x, y, width, height, quality);
}

void AnimationPlayer::run() {
    for (;;) {
        std::chrono::milliseconds time{};
        {
            const std::lock_guard<std::mutex> lock(framesLock_);
            time = frames_->shownFor();
        }
        // The next frame is decoded while the one shown stays, so its decode
        // time is taken out of that stay rather than added to it.
        const auto due = std::chrono::steady_clock::now() + time;
        if (!frames_->prepareNext()) return;
        if (!waitUnlessStopped(due)) return;
        {
            const std::lock_guard<std::mutex> lock(framesLock_);
            frames_->showPrepared();
        }
        if (frameDrawn_) frameDrawn_();
    }
}

bool AnimationPlayer::waitUnlessStopped(std::chrono::steady_clock::time_point due) {
    std::unique_lock<std::mutex> lock(stopLock_);
    // wait_until returns the predicate's last value, so a stop gives false. A due time already
    // past returns at once with the flag as it stands.
    return !stopSignal_.wait_until(lock, due, [this] { return stopRequested_; });
}
