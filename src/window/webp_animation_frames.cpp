#include "window/webp_animation_frames.h"

#include "imaging/limits.h"
#include "imaging/formats/new_picture.h"
#include "imaging/metadata/picture_metadata.h"
#include "imaging/rows/picture_rows.h"
#include "imaging/pixel_layout.h"

namespace {

// A picture of the upright canvas's size for the frames to be turned into.
std::optional<Picture> canvasPicture(const WebPAnimation& animation, Orientation orientation) {
    if (swapsSides(orientation)) return newPicture(PictureKind::WebP, animation.height(), animation.width());
    return newPicture(PictureKind::WebP, animation.width(), animation.height());
}

}  // namespace

std::unique_ptr<AnimationFrames> WebPAnimationFrames::create(Bytes webp, std::uint32_t backgroundColour) {
    // The decoder reads from the bytes' block, which moving the bytes keeps.
    std::unique_ptr<WebPAnimation> animation = WebPAnimation::open(webp.view());
    if (!animation) return nullptr;
    // The frames are finished as a still picture is: upright, then in sRGB
    // through one conversion made here for all of them.
    FrameFinish finish;
    finish.orientation = storedOrientation(webp.view());
    finish.toSrgb = SrgbConversion::fromProfile(embeddedProfile(webp.view()).view(), PixelLayout::Bgra);
    std::optional<Picture> canvas = canvasPicture(*animation, finish.orientation);
    if (!canvas) return nullptr;
    std::vector<std::uint32_t> durations = animation->frameDurations(maxAnimationFrames);
    std::unique_ptr<WebPAnimationFrames> frames(
        new WebPAnimationFrames(std::move(webp), std::move(animation), std::move(*canvas), std::move(finish),
                                std::move(durations), backgroundColour));
    // The first frame shows from the start, as a GIF's does.
    const std::uint8_t* first = frames->animation_->nextFrame();
    if (first == nullptr) return nullptr;
    frames->show(first);
    return frames;
}

WebPAnimationFrames::WebPAnimationFrames(Bytes webp, std::unique_ptr<WebPAnimation> animation, Picture canvas,
                                         FrameFinish finish, std::vector<std::uint32_t> durations,
                                         std::uint32_t backgroundColour)
    : webp_(std::move(webp)),
      animation_(std::move(animation)),
      canvas_(std::move(canvas)),
      finish_(std::move(finish)),
      rows_(pictureRows(canvas_, backgroundColour, 0x000000, 0xFFFFFF)),
      durations_(std::move(durations)),
      roundLength_(durations_.size()) {}

std::chrono::milliseconds WebPAnimationFrames::shownFor() const {
    return frameTime(std::chrono::milliseconds(durations_[shownFrame_]));
}

// After the last frame of the round the first comes again. A frame that
// cannot be decoded ends this round and every later one, so the frames
// before it go on playing, as a GIF's frames before a damaged one do; when
// only the first is left, it stays.
bool WebPAnimationFrames::prepareNext() {
    if (roundLength_ < 2) return false;
    std::size_t next = shownFrame_ + 1 < roundLength_ ? shownFrame_ + 1 : 0;
    if (next == 0) animation_->rewind();
    const std::uint8_t* frame = animation_->nextFrame();
    if (frame == nullptr && next != 0) {
        roundLength_ = next;
        if (roundLength_ < 2) return false;
        animation_->rewind();
        next = 0;
        frame = animation_->nextFrame();
    }
    if (frame == nullptr) return false;
    preparedFrame_ = frame;
    preparedNumber_ = next;
    return true;
}

void WebPAnimationFrames::showPrepared() {
    if (preparedFrame_ == nullptr) return;
    show(preparedFrame_);
    shownFrame_ = preparedNumber_;
    preparedFrame_ = nullptr;
}

void WebPAnimationFrames::show(const std::uint8_t* frame) {
    copyUpright(frame, animation_->width(), animation_->height(), bgraBytesPerPixel, finish_.orientation,
                canvas_.pixels.data());
    if (finish_.toSrgb) {
        finish_.toSrgb->convertInPieces(canvas_.pixels.data(), canvas_.pixels.size() / bgraBytesPerPixel);
    }
}
