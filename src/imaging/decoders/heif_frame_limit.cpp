#include "imaging/decoders/heif_frame_limit.h"

#include <algorithm>

#include "imaging/limits.h"

namespace {

thread_local const PictureSize* limitInForce = nullptr;

}  // namespace

HeifFrameBound HeifFrameBound::inForce() {
    return HeifFrameBound(limitInForce == nullptr ? std::nullopt : std::optional<PictureSize>(*limitInForce));
}

bool HeifFrameBound::allows(std::int64_t width, std::int64_t height) const {
    if (!isAcceptedPictureSize(width, height)) return false;
    if (!largest_) return true;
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
