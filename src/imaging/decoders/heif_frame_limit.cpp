/*
 * Gives the codecs the frame bound in force from two places: a per-thread pointer to the innermost
 * HeifFrameLimit's size, and a process-wide pointer that only the HeifTileThreadsLimit holding the
 * mutex sets. Each HeifFrameLimit saves the pointer before it and puts it back, so limits on one
 * thread must end in the reverse order of their start.
 */
#include "imaging/decoders/heif_frame_limit.h"

#include <algorithm>
#include <atomic>

#include "imaging/limits.h"

namespace {

thread_local const PictureSize* limitInForce = nullptr;

std::mutex& tileThreadsTurn() {
    static std::mutex turn;
    return turn;
}

// Set only while a grid decode holds the turn.
std::atomic<const PictureSize*> tileThreadsLimit{nullptr};

}  // namespace

HeifFrameBound HeifFrameBound::inForce() {
    const PictureSize* limit = limitInForce != nullptr ? limitInForce : tileThreadsLimit.load();
    return HeifFrameBound(limit == nullptr ? std::nullopt : std::optional<PictureSize>(*limit));
}

bool HeifFrameBound::allows(std::int64_t width, std::int64_t height) const {
    if (!isAcceptedPictureSize(width, height)) return false;
    if (!largest_) return true;
    // The size fits either way round. For example, a bound of 4000×3000 allows 3000×4000.
    return (width <= largest_->width && height <= largest_->height) ||
           (width <= largest_->height && height <= largest_->width);
}

std::int64_t HeifFrameBound::pixels() const {
    if (!largest_) return maxPicturePixels;
    return std::min(largest_->width * largest_->height, maxPicturePixels);
}

HeifFrameLimit::HeifFrameLimit(PictureSize largest) : previous_(limitInForce), largest_(largest) {
    limitInForce = &largest_;
}

HeifFrameLimit::~HeifFrameLimit() { limitInForce = previous_; }

HeifTileThreadsLimit::HeifTileThreadsLimit(PictureSize largest) : turn_(tileThreadsTurn()), largest_(largest) {
    tileThreadsLimit = &largest_;
}

// The pointer is cleared in the body, before turn_ is destroyed, so it is null before the next
// grid decode can take the mutex.
HeifTileThreadsLimit::~HeifTileThreadsLimit() { tileThreadsLimit = nullptr; }
