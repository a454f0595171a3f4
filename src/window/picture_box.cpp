/*
 * Shows one of three things in the client area: a decoded still picture, an animation played on
 * its player's thread, or a square fitted from a kept source picture. The square is drawn once and
 * cached until its side, source or choice changes. paint picks among them in that order, after
 * taking in an exact decode that has finished. The setters that replace the content stop the
 * player and detach the pending decode first. Repaints go through a callback guarded by a mutex,
 * because the player thread also asks for them.
 */
#include "window/picture_box.h"

#include <algorithm>
#include <utility>

#include "app/bytes.h"
#include "imaging/draw/clear_square.h"
#include "imaging/draw/fitted_square.h"
#include "imaging/draw/render_picture.h"
#include "imaging/draw/stretch.h"
#include "window/display.h"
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

    // Example: 836 x 418 in 418 x 418. The width does not fit, so x is 0 and width 418; the height
    // fits, so y is 0 and height 418. The scale is min(0.5, 1) = 0.5, the drawn size 418 x 209,
    // and y moves down (418 - 209) / 2 = 104.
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

// The checkerboard that clear pixels show on: squares of 8 pixels, white
// and light grey.
constexpr std::int32_t checkSide = 8;
constexpr std::uint32_t lightCheck = 0xFFFFFF;
constexpr std::uint32_t darkCheck = 0xCCCCCC;

// Mixes the blue, green and red bytes with rounding: over 255, under 0 and alpha 128 give (32640 +
// 127) / 255 = 128. The result's top byte is 0.
std::uint32_t blend(std::uint32_t over, std::uint32_t under, std::uint32_t alpha) {
    std::uint32_t blended = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t a = (over >> shift) & 0xFF;
        const std::uint32_t b = (under >> shift) & 0xFF;
        blended |= ((a * alpha + b * (255 - alpha) + 127) / 255) << shift;
    }
    return blended;
}

// Lays a square of straight alpha onto the checkerboard at x, y of client.
void drawOnCheckerboard(const Raster& square, Raster& client, std::int32_t x, std::int32_t y) {
    for (std::int32_t row = 0; row < square.height(); ++row) {
        const std::uint32_t* from = square.row(row);
        std::uint32_t* to = client.row(y + row) + x;
        for (std::int32_t column = 0; column < square.width(); ++column) {
            // The squares count from the drawn square's own top-left corner, which is light.
            const bool dark = ((row / checkSide) + (column / checkSide)) % 2 == 1;
            to[column] = blend(from[column], dark ? darkCheck : lightCheck, from[column] >> 24);
        }
    }
}

// Clears the top byte, so the client gets the colour alone.
void copyOpaque(const Raster& square, Raster& client, std::int32_t x, std::int32_t y) {
    for (std::int32_t row = 0; row < square.height(); ++row) {
        const std::uint32_t* from = square.row(row);
        std::uint32_t* to = client.row(y + row) + x;
        for (std::int32_t column = 0; column < square.width(); ++column) to[column] = from[column] & 0xFFFFFF;
    }
}

// Decides whether the cached square still matches the choice: the fit, the focus point and share,
// and the ground's kind and colour.
bool sameChoice(const FitChoice& a, const FitChoice& b) {
    return a.fit == b.fit && a.focus.point.x == b.focus.point.x && a.focus.point.y == b.focus.point.y &&
           a.focus.share == b.focus.share && a.ground.kind == b.ground.kind && a.ground.colour == b.ground.colour;
}

// Only a pad on a clear ground keeps alpha; a crop's ground is ignored here.
bool clearGround(const FitChoice& choice) {
    return choice.fit == Fit::Pad && choice.ground.kind == PadGround::Kind::Clear;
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
    // Clearing source_ turns the fitted-square view off, since fittedSquareSide then gives 0.
    picture_.reset();
    source_.reset();
    drawn_.reset();
    drawnFrom_.reset();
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
    // picture_ and source_ share one object, so takeExactPictureWhenDecoded can tell when the
    // shown picture is the source itself.
    source_ = picture_;
    requestRepaint();
}

void PictureBox::setSquareOfSource(ByteView bytes) {
    // Both are moved out before setPicture, which would reset them; the decode's callback is set
    // again below.
    const std::shared_ptr<const Picture> source = std::move(source_);
    const std::shared_ptr<PendingPicture> pending = std::move(pending_);
    setPicture(bytes);
    source_ = source;
    pending_ = pending;
    if (pending_) pending_->whenDone([this] { requestRepaint(); });
}

void PictureBox::setSquareView(const FitChoice& choice, std::int32_t edge) {
    choice_ = choice;
    squareEdge_ = edge;
    requestRepaint();
}

std::int32_t PictureBox::fittedSquareSide() const {
    if (choice_.fit == Fit::Stretch || source_ == nullptr) return 0;
    // Example: an edge of 0 or 600 gives 418; an edge of 300 gives 300.
    return squareEdge_ > 0 ? std::min(squareEdge_, clientSize) : clientSize;
}

void PictureBox::setReducedThenExact(std::shared_ptr<const Picture> reduced, std::shared_ptr<PendingPicture> exact) {
    setDecodedPicture(std::move(reduced));
    // Set after setDecodedPicture, because that call lets go of any earlier pending decode.
    pending_ = std::move(exact);
    if (pending_) pending_->whenDone([this] { requestRepaint(); });
}

void PictureBox::letGoOfPendingDecode() {
    // The callback is cleared before the box drops its share, so a decode that ends later does not
    // call into the box.
    if (pending_) pending_->whenDone(nullptr);
    pending_.reset();
}

// The exact picture takes the reduced one's place, also where the box shows
// it as it is.
void PictureBox::takeExactPictureWhenDecoded() {
    // ready() is checked first, so wait() is reached only once the decode has finished.
    if (!pending_ || !pending_->ready()) return;
    std::shared_ptr<const Picture> exact = pending_->wait();
    // When the box shows a square's own bytes, picture_ differs from source_ and stays as it is.
    if (picture_ == source_) picture_ = exact;
    source_ = std::move(exact);
    letGoOfPendingDecode();
}

void PictureBox::paint(Raster& client) {
    takeExactPictureWhenDecoded();
    client.fill(pixelFromColour(backgroundColour));
    // A fitted square wins over picture_ whenever the fit is not a stretch and a source is kept.
    if (fittedSquareSide() > 0) {
        paintFittedSquare(client);
    } else if (picture_) {
        paintPicture(client, fitPlacement(client.width(), client.height(), picture_->width, picture_->height));
    } else if (player_) {
        paintAnimation(client, fitPlacement(client.width(), client.height(), player_->width(), player_->height()));
    }
}

void PictureBox::paintPicture(Raster& client, const Placement& place) {
    // Two-colour pictures take the surface's default colours.
    Surface surface{client};
    surface.quality = stretchQuality();
    renderPicture(*picture_, surface, place.x, place.y, place.width, place.height, RasterOp::Copy,
                  backgroundColour);
}

// The square is drawn as the saves draw it, at the size shown, and kept
// for the paints that follow until the picture or the choice changes.
const Raster* PictureBox::fittedSquare(std::int32_t side) {
    // drawnFrom_ is compared as a pointer, so a new Picture object, even one decoded from the same
    // file, is drawn again.
    if (drawn_ && drawn_->width() == side && drawnFrom_ == source_ && sameChoice(drawnAs_, choice_)) return &*drawn_;
    SquareLook look = squareLook(side, choice_, DecodeOptions{}, displayDrawingStyle());
    look.keepsAlpha = clearGround(choice_);
    drawn_ = drawFittedPicture(*source_, source_->width, source_->height, look);
    drawnFrom_ = source_;
    drawnAs_ = choice_;
    // Without a raster there is no square, and paintFittedSquare falls back to picture_.
    return drawn_ ? &*drawn_ : nullptr;
}

void PictureBox::paintFittedSquare(Raster& client) {
    // The copy loops index client rows without bounds, so side must fit both client sides. With a
    // 418 x 418 client and an edge of 300, x and y are (418 - 300) / 2 = 59.
    const std::int32_t side = std::min({fittedSquareSide(), client.width(), client.height()});
    const Raster* square = fittedSquare(side);
    if (square == nullptr) {
        if (picture_) {
            paintPicture(client, fitPlacement(client.width(), client.height(), picture_->width, picture_->height));
        }
        return;
    }
    const std::int32_t x = (client.width() - side) / 2;
    const std::int32_t y = (client.height() - side) / 2;
    if (clearGround(choice_)) {
        drawOnCheckerboard(*square, client, x, y);
    } else {
        copyOpaque(*square, client, x, y);
    }
}

void PictureBox::paintAnimation(Raster& client, const Placement& place) {
    player_->drawShown(client, place.x, place.y, place.width, place.height, stretchQuality());
    player_->start();
}

void PictureBox::requestRepaint() {
    RepaintRequest request;
    {
        const std::lock_guard<std::mutex> lock(repaintLock_);
        // The request is copied and then called after the lock is released, so the front end never
        // runs under the lock. A call that reached setRepaintRequest would otherwise deadlock on
        // this mutex.
        request = repaintRequest_;
    }
    if (request) request();
}
