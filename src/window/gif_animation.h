#pragma once

// A GIF's frames for the animation player: a retained surface of the
// logical screen on which the frames are composed one after another.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/bytes.h"
#include "imaging/raster.h"
#include "imaging/draw/stretch.h"
#include "window/animation_player.h"
#include "window/gif_frames.h"

// The surface of an animation and the frames composed on it, without any
// timing: each draw first disposes of the previous frame's area as that
// frame asked, then draws the new frame over what the surface shows.
class GifComposition {
public:
    // A surface of the animation's logical screen filled with background
    // (0x00BBGGRR), nothing drawn yet; none when it, or the store for areas
    // that frames ask to have put back, cannot be had.
    static std::optional<GifComposition> create(const GifAnimation& animation, std::uint32_t backgroundColour);

    void draw(const GifFrame& frame);
    const Raster& surface() const { return surface_; }

private:
    // A frame's area on the surface, cut to the surface; empty for a frame
    // that lies wholly beyond it.
    struct Area {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;

        bool empty() const { return width == 0 || height == 0; }
    };

    GifComposition(Raster surface, std::optional<Raster> savedArea, std::uint32_t backgroundPixel)
        : surface_(std::move(surface)), savedArea_(std::move(savedArea)), backgroundPixel_(backgroundPixel) {}

    static Area areaOf(const GifFrame& frame, const Raster& surface);
    void disposePrevious();
    void fillArea(const Area& area);
    void saveArea(const Area& area);
    void restoreSavedArea(const Area& area);

    Raster surface_;
    std::optional<Raster> savedArea_;  // only when some frame asks for RestorePrevious
    std::uint32_t backgroundPixel_;
    Area previousArea_;
    GifDisposal previousDisposal_ = GifDisposal::Keep;
};

// A GIF file's frames, composed on a surface first filled with background.
class GifAnimationFrames final : public AnimationFrames {
public:
    // Takes the bytes of a GIF file; null when they hold no frame to show or
    // the surface cannot be had.
    static std::unique_ptr<AnimationFrames> create(Bytes gif, std::uint32_t backgroundColour);

    std::size_t frameCount() const override { return animation_.frames.size(); }
    const RowSource& shown() const override { return rows_; }
    std::chrono::milliseconds shownFor() const override;
    // A GIF's frame is decoded as it is drawn onto the canvas, so nothing
    // is got ready before.
    bool prepareNext() override { return true; }
    void showPrepared() override;

private:
    GifAnimationFrames(Bytes gif, GifAnimation animation, GifComposition composition)
        : gif_(std::move(gif)), animation_(std::move(animation)), composition_(std::move(composition)) {}

    Bytes gif_;  // the frames point into it
    GifAnimation animation_;
    GifComposition composition_;
    RasterRows rows_{composition_.surface()};
    std::size_t shownFrame_ = 0;
};

// How long a frame stays: its delay in hundredths of a second, as the
// player takes any frame's time.
std::chrono::milliseconds frameDuration(const GifFrame& frame);
