#include "window/webp_animation_frames.h"

#include <cstring>

#include "imaging/limits.h"
#include "imaging/picture_rows.h"
#include "platform/memory.h"

namespace {

constexpr std::size_t bytesPerPixel = 4;  // blue, green, red, alpha

// A picture of the canvas's size for the frames to be copied into.
std::optional<Picture> canvasPicture(const WebPAnimation& animation) {
    const std::size_t bytes = std::size_t(animation.width()) * std::size_t(animation.height()) * bytesPerPixel;
    if (!memoryCanHold(bytes)) return std::nullopt;
    Picture canvas;
    canvas.kind = PictureKind::WebP;
    canvas.width = animation.width();
    canvas.height = animation.height();
    canvas.pixels = Bytes::tryOfSize(bytes);
    if (canvas.pixels.empty()) return std::nullopt;
    return canvas;
}

}  // namespace

std::unique_ptr<AnimationFrames> WebPAnimationFrames::create(Bytes webp, std::uint32_t backgroundColour) {
    // The decoder reads from the bytes' block, which moving the bytes keeps.
    std::unique_ptr<WebPAnimation> animation = WebPAnimation::open(webp.view());
    if (!animation) return nullptr;
    std::optional<Picture> canvas = canvasPicture(*animation);
    if (!canvas) return nullptr;
    std::vector<std::uint32_t> durations = animation->frameDurations(maxAnimationFrames);
    std::unique_ptr<WebPAnimationFrames> frames(new WebPAnimationFrames(
        std::move(webp), std::move(animation), std::move(*canvas), std::move(durations), backgroundColour));
    // The first frame shows from the start, as a GIF's does.
    if (!frames->takeFrame(frames->animation_->nextFrame())) return nullptr;
    return frames;
}

WebPAnimationFrames::WebPAnimationFrames(Bytes webp, std::unique_ptr<WebPAnimation> animation, Picture canvas,
                                         std::vector<std::uint32_t> durations, std::uint32_t backgroundColour)
    : webp_(std::move(webp)),
      animation_(std::move(animation)),
      canvas_(std::move(canvas)),
      rows_(pictureRows(canvas_, backgroundColour, 0x000000, 0xFFFFFF)),
      durations_(std::move(durations)) {}

std::chrono::milliseconds WebPAnimationFrames::shownFor() const {
    return frameTime(std::chrono::milliseconds(durations_[shownFrame_]));
}

// After the last frame played the first comes again. A frame that cannot
// be decoded ends the round as the last one does, so the frames before it
// go on playing, as a GIF's frames before a damaged one do.
void WebPAnimationFrames::composeNext() {
    std::size_t next = shownFrame_ + 1 < durations_.size() ? shownFrame_ + 1 : 0;
    if (next == 0) animation_->rewind();
    const std::uint8_t* frame = animation_->nextFrame();
    if (frame == nullptr && next != 0) {
        animation_->rewind();
        next = 0;
        frame = animation_->nextFrame();
    }
    if (takeFrame(frame)) shownFrame_ = next;
}

bool WebPAnimationFrames::takeFrame(const std::uint8_t* frame) {
    if (frame == nullptr) return false;
    std::memcpy(canvas_.pixels.data(), frame, canvas_.pixels.size());
    return true;
}
