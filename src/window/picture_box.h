#pragma once

// The preview picture box: a 420 x 420 control with a one-pixel sunken
// edge, so a 418 x 418 client area on a green background. It shows the
// picture its bytes hold, fitted into the client area and never enlarged,
// and plays the frames of a GIF or an animated WebP. It paints itself into a raster that a front end
// puts on the screen.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "app/byte_view.h"
#include "imaging/rows/pending_picture.h"
#include "imaging/picture.h"
#include "imaging/raster.h"
#include "imaging/draw/square_fit.h"
#include "window/animation_player.h"

// Where a picture is drawn in the client area and at what size.
struct Placement {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool operator==(const Placement& other) const {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

// Fits a pictureWidth x pictureHeight picture into a client area: centred,
// at its own size when it fits, else scaled down by one factor for both
// directions, computed in floating point, the drawn sizes truncated.
Placement fitPlacement(std::int32_t clientWidth, std::int32_t clientHeight, std::int32_t pictureWidth,
                       std::int32_t pictureHeight);

class PictureBox {
public:
    static constexpr std::int32_t outerSize = 420;
    static constexpr std::int32_t clientSize = outerSize - 2;
    static constexpr std::uint32_t backgroundColour = 0x0080E000;  // 0x00BBGGRR: red 0, green 224, blue 128

    // Asks the front end to repaint the box. It may be called on the
    // animation thread, and must then only ask: waiting there for the
    // user-interface thread could wait for ever.
    using RepaintRequest = std::function<void()>;

    PictureBox() = default;
    PictureBox(const PictureBox&) = delete;
    PictureBox& operator=(const PictureBox&) = delete;
    // Stops a running animation and waits for its thread to end.
    ~PictureBox();

    void setRepaintRequest(RepaintRequest request);

    // Shows the picture that bytes hold: any running animation is stopped
    // first, and its thread has ended before anything of it is released. A
    // GIF or an animated WebP goes to the animation player; empty,
    // unrecognised or undecodable bytes leave the box without a picture.
    // Asks for a repaint.
    void setPicture(ByteView bytes);
    // Shows a picture decoded from a picture file's bytes, as setPicture
    // shows those bytes when they hold no animation; null leaves the box without
    // a picture. The box shares the picture with whoever decoded it.
    void setDecodedPicture(std::shared_ptr<const Picture> picture);
    // Shows reduced, a reduced decode of a picture file, until the exact
    // decode of the same file has ended, then the exact picture (none when
    // that decode found none): the decode's end asks for a repaint, and the
    // paint takes the exact picture.
    void setReducedThenExact(std::shared_ptr<const Picture> reduced, std::shared_ptr<PendingPicture> exact);
    // Shows a square made from the dropped picture the box holds (a decoded
    // picture, as setDecodedPicture and setReducedThenExact give it): the
    // square's bytes are shown while the fit is a stretch, and the dropped
    // picture is kept for the squares of the other fits.
    void setSquareOfSource(ByteView bytes);
    bool hasPicture() const { return picture_ != nullptr || player_ != nullptr; }

    // How the dropped picture is shown: while the fit is a stretch, as it
    // is (or the stretched square last set); cropped or padded, as the very
    // square the fit draws, edge pixels wide (0: as wide as the client
    // area, and never wider), drawn by the box from the picture it holds.
    // Clear bands show on a checkerboard. Asks for a repaint.
    void setSquareView(const FitChoice& choice, std::int32_t edge);
    // Whether the box now draws the fitted square, and how wide it shows
    // it in a client area of clientSize; 0 when it does not.
    std::int32_t fittedSquareSide() const;

    // Paints the client area: the background, then the picture fitted into
    // it. The first paint of an animation starts its thread.
    void paint(Raster& client);

private:
    void requestRepaint();
    void letGoOfPendingDecode();
    void takeExactPictureWhenDecoded();
    void paintPicture(Raster& client, const Placement& place);
    void paintAnimation(Raster& client, const Placement& place);
    void paintFittedSquare(Raster& client);
    const Raster* fittedSquare(std::int32_t side);

    std::shared_ptr<const Picture> picture_;
    std::shared_ptr<const Picture> source_;    // the dropped picture, while the box keeps one
    std::shared_ptr<PendingPicture> pending_;  // the exact decode of what source_ holds reduced
    FitChoice choice_;
    std::int32_t squareEdge_ = 0;
    // The fitted square last drawn, and what it was drawn from and as.
    std::optional<Raster> drawn_;
    std::shared_ptr<const Picture> drawnFrom_;
    FitChoice drawnAs_;
    std::unique_ptr<AnimationPlayer> player_;

    std::mutex repaintLock_;
    RepaintRequest repaintRequest_;  // guarded by repaintLock_
};
