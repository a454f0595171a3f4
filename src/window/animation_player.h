#pragma once

// The picture box's animation player: the frames of an animation, GIF or
// WebP, composed one after another on the animation's canvas, and the
// thread that moves on to the next frame when a frame's time has passed.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "imaging/raster.h"
#include "imaging/draw/stretch.h"

// How long a frame stays that its file gives: a time of 0 stands for 50
// milliseconds, as browsers take it, and no frame stays less than 10, the
// finest step a GIF can give, so that a file of tiny times cannot keep the
// player's thread drawing without a pause.
std::chrono::milliseconds frameTime(std::chrono::milliseconds given);

// An animation's frames, composed on its canvas one after another; made
// with its first frame composed. Getting a frame ready and putting it on
// the canvas are two steps, so that the player decodes outside its lock and
// a paint waits only for the canvas to change, never for a decode.
class AnimationFrames {
public:
    virtual ~AnimationFrames() = default;
    // At least one.
    virtual std::size_t frameCount() const = 0;
    // The canvas as the frame last shown left it, as opaque pixels.
    virtual const RowSource& shown() const = 0;
    // How long the frame last shown stays.
    virtual std::chrono::milliseconds shownFor() const = 0;
    // Gets the frame after the one shown ready, after the last the first,
    // leaving shown() and shownFor() as they are. False when no other frame
    // can be shown: the one shown then stays for good.
    virtual bool prepareNext() = 0;
    // Puts the frame that prepareNext got ready on the canvas.
    virtual void showPrepared() = 0;
};

// Plays an animation: the first frame shows from the start; a thread,
// started by start(), gets each further frame ready while the one before
// shows and puts it on the canvas when that one has stayed its time, going
// back to the first after the last, until stop() or until the frames have
// no other frame to show. An animation of one frame is shown still and
// starts no thread.
//
// Putting a frame on the canvas, by the thread, and drawing, by drawShown,
// take one lock, so the box's painting and the thread take turns. Only the
// thread changes the frames, so it gets the next one ready without the lock.
class AnimationPlayer {
public:
    // Called on the player's thread after each frame composed there. It
    // must only ask for a repaint; waiting for the thread that stops the
    // player would never end.
    using FrameDrawn = std::function<void()>;

    // Null when frames is.
    static std::unique_ptr<AnimationPlayer> create(std::unique_ptr<AnimationFrames> frames, FrameDrawn frameDrawn);

    AnimationPlayer(const AnimationPlayer&) = delete;
    AnimationPlayer& operator=(const AnimationPlayer&) = delete;
    // Stops the thread and waits for its end.
    ~AnimationPlayer();

    std::int32_t width() const { return frames_->shown().width(); }
    std::int32_t height() const { return frames_->shown().height(); }
    std::size_t frameCount() const { return frames_->frameCount(); }

    // Starts the thread once, when there is more than one frame; nothing
    // after stop().
    void start();
    // Asks the thread to end, wakes it from its wait and waits until it has
    // ended. When this returns, no frame is being composed or will be.
    void stop();
    // Whether the thread has been started and not yet stopped.
    bool isAnimating() const { return thread_.joinable(); }

    // Stretches the frame shown onto the rectangle at x, y of target.
    void drawShown(Raster& target, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                   StretchQuality quality);

private:
    AnimationPlayer(std::unique_ptr<AnimationFrames> frames, FrameDrawn frameDrawn)
        : frames_(std::move(frames)), frameDrawn_(std::move(frameDrawn)) {}

    void run();
    // Waits until due; false when asked to stop meanwhile.
    bool waitUnlessStopped(std::chrono::steady_clock::time_point due);

    std::mutex framesLock_;
    std::unique_ptr<AnimationFrames> frames_;  // shown and drawn under framesLock_

    FrameDrawn frameDrawn_;

    std::mutex stopLock_;
    std::condition_variable stopSignal_;
    bool stopRequested_ = false;  // guarded by stopLock_

    std::thread thread_;
};
