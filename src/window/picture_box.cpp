#include "window/picture_box.h"

#include <algorithm>
#include <utility>

#include "app/bytes.h"
#include "imaging/render_picture.h"
#include "imaging/stretch.h"
#include "window/gif_animation.h"
#include "window/webp_animation_frames.h"

Placement fitPlacement(std::int32_t clientWidth, std::int32_t clientHeight, std::int32_t pictureWidth,
                       std::int32_t pictureHeight) {
    Placement place{0, 0, clientWidth, clientHeight};
    if (pictureWidth <= clientWidth) {
        place.x = (clientWidth - pictureWidth) / 2;
        place.width = pictureWidth;
    }
    if (pictureHeight <= clientHeight) {
        place.y = (clientHeight - pictureHeight) / 2;
        place.height = pictureHeight;
    }
    if (pictureWidth <= place.width && pictureHeight <= place.height) return place;

    const double scale = std::min(static_cast<double>(place.width) / pictureWidth,
                                  static_cast<double>(place.height) / pictureHeight);
    const auto drawnWidth = static_cast<std::int32_t>(pictureWidth * scale);
    const auto drawnHeight = static_cast<std::int32_t>(pictureHeight * scale);
    place.x += (place.width - drawnWidth) / 2;
    place.y += (place.height - drawnHeight) / 2;
    place.width = drawnWidth;
    place.height = drawnHeight;
    return place;
}

namespace {

// The frames of the animation bytes hold, composed on the box's background.
std::unique_ptr<AnimationFrames> animationFrames(ByteView bytes) {
    if (detectPictureKind(bytes) == PictureKind::WebP) {
        return WebPAnimationFrames::create(Bytes::copyOf(bytes), PictureBox::backgroundColour);
    }
    return GifAnimationFrames::create(Bytes::copyOf(bytes), PictureBox::backgroundColour);
}

}  // namespace

// The player goes first: its thread must have ended before the box is gone.
// So must any call of a pending decode's end into the box.
PictureBox::~PictureBox() {
    player_.reset();
    letGoOfPendingDecode();
}

void PictureBox::setRepaintRequest(RepaintRequest request) {
    const std::lock_guard<std::mutex> lock(repaintLock_);
    repaintRequest_ = std::move(request);
}

void PictureBox::setPicture(ByteView bytes) {
    // Resetting the player stops its thread and waits for its end before
    // the player's bytes and surface go.
    player_.reset();
    letGoOfPendingDecode();
    picture_.reset();
    if (holdsAnimation(bytes)) {
        player_ = AnimationPlayer::create(animationFrames(bytes), [this] { requestRepaint(); });
    } else if (!bytes.empty()) {
        // The decoded picture keeps all it shows; the bytes are not needed
        // after decoding, so no copy of them is kept.
        picture_ = decodePicture(bytes);
    }
    requestRepaint();
}

void PictureBox::setDecodedPicture(std::shared_ptr<const Picture> picture) {
    player_.reset();
    letGoOfPendingDecode();
    picture_ = std::move(picture);
    requestRepaint();
}

void PictureBox::setReducedThenExact(std::shared_ptr<const Picture> reduced, std::shared_ptr<PendingPicture> exact) {
    setDecodedPicture(std::move(reduced));
    pending_ = std::move(exact);
    if (pending_) pending_->whenDone([this] { requestRepaint(); });
}

void PictureBox::letGoOfPendingDecode() {
    if (pending_) pending_->whenDone(nullptr);
    pending_.reset();
}

void PictureBox::takeExactPictureWhenDecoded() {
    if (!pending_ || !pending_->ready()) return;
    picture_ = pending_->wait();
    letGoOfPendingDecode();
}

void PictureBox::paint(Raster& client) {
    takeExactPictureWhenDecoded();
    client.fill(pixelFromColour(backgroundColour));
    if (picture_) {
        paintPicture(client, fitPlacement(client.width(), client.height(), picture_->width, picture_->height));
    } else if (player_) {
        paintAnimation(client, fitPlacement(client.width(), client.height(), player_->width(), player_->height()));
    }
}

void PictureBox::paintPicture(Raster& client, const Placement& place) {
    // Two-colour pictures take the surface's default colours.
    Surface surface{client};
    renderPicture(*picture_, surface, place.x, place.y, place.width, place.height, RasterOp::Copy,
                  backgroundColour);
}

void PictureBox::paintAnimation(Raster& client, const Placement& place) {
    player_->drawShown(client, place.x, place.y, place.width, place.height, stretchQuality());
    player_->start();
}

void PictureBox::requestRepaint() {
    RepaintRequest request;
    {
        const std::lock_guard<std::mutex> lock(repaintLock_);
        request = repaintRequest_;
    }
    if (request) request();
}
