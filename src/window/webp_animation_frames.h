#pragma once

// An animated WebP's frames for the animation player. The library composes
// each frame on the whole canvas with its alpha; the frame is then turned
// upright and converted to sRGB as the file's EXIF orientation and ICC
// profile say, and the player's canvas shows it composited onto a
// background colour, exactly as a still WebP is drawn. Frames are decoded
// one at a time as their turn comes: an animation costs its file and three
// canvases (two of the library's, one here), however many frames it holds.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/bytes.h"
#include "imaging/colour/colour.h"
#include "imaging/decoders/webp_animation.h"
#include "imaging/orientation.h"
#include "imaging/picture.h"
#include "imaging/draw/stretch.h"
#include "window/animation_player.h"

class WebPAnimationFrames final : public AnimationFrames {
public:
    // Takes the bytes of an animated WebP file; null when they hold no
    // animation, its canvas is refused, or its first frame cannot be
    // decoded. Only the first maxAnimationFrames frames are played.
    static std::unique_ptr<AnimationFrames> create(Bytes webp, std::uint32_t backgroundColour);

    // The frames the file holds, up to the limit, including any that turn
    // out not to decode.
    std::size_t frameCount() const override { return durations_.size(); }
    const RowSource& shown() const override { return *rows_; }
    std::chrono::milliseconds shownFor() const override;
    // Decodes the next frame into the library's canvas; the one shown is
    // a copy, so it stays as it is meanwhile.
    bool prepareNext() override;
    void showPrepared() override;

private:
    // How each frame the library composes becomes the frame shown.
    struct FrameFinish {
        Orientation orientation = Orientation::AsStored;
        std::optional<SrgbConversion> toSrgb;
    };

    WebPAnimationFrames(Bytes webp, std::unique_ptr<WebPAnimation> animation, Picture canvas, FrameFinish finish,
                        std::vector<std::uint32_t> durations, std::uint32_t backgroundColour);

    void show(const std::uint8_t* frame);

    Bytes webp_;  // the decoder reads from it
    std::unique_ptr<WebPAnimation> animation_;
    Picture canvas_;  // the frame shown, upright and in sRGB, with its alpha
    FrameFinish finish_;
    std::unique_ptr<RowSource> rows_;
    std::vector<std::uint32_t> durations_;
    // The frames of a round: all of them, or those before the first one
    // found not to decode.
    std::size_t roundLength_;
    std::size_t shownFrame_ = 0;
    const std::uint8_t* preparedFrame_ = nullptr;  // in the library's canvas
    std::size_t preparedNumber_ = 0;
};
