#pragma once

// An animated WebP through libwebp's animation decoder, which composes each
// frame on the whole canvas as the file asks (the frames' places, blending
// and disposal): blue, green, red and straight alpha, top row first. The
// canvas is held to the picture limit, and the memory of the decoder's two
// canvases asked for, before the decoder is made. Used for the still
// picture's first frame and by the preview's player.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/byte_view.h"

struct WebPAnimDecoder;

class WebPAnimation {
public:
    // None when data holds no animation the library reads, its canvas is
    // refused, or the decoder cannot be had. data must outlive the animation.
    static std::unique_ptr<WebPAnimation> open(ByteView data);

    WebPAnimation(const WebPAnimation&) = delete;
    WebPAnimation& operator=(const WebPAnimation&) = delete;
    ~WebPAnimation();

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    std::uint32_t frameCount() const { return frameCount_; }
    // How long each of the first count frames (at most all of them) is
    // shown, in milliseconds as the file gives them.
    std::vector<std::uint32_t> frameDurations(std::size_t count) const;

    // Composes the next frame, the first one at the first call and after
    // rewind: width x height pixels, held by the decoder until the next
    // call. Null after the last frame, and when the frame cannot be decoded.
    const std::uint8_t* nextFrame();
    // Goes back to before the first frame.
    void rewind();

private:
    struct DecoderDeleter {
        void operator()(WebPAnimDecoder* decoder) const;
    };

    WebPAnimation(WebPAnimDecoder* decoder, std::int32_t width, std::int32_t height, std::uint32_t frameCount)
        : decoder_(decoder), width_(width), height_(height), frameCount_(frameCount) {}

    std::unique_ptr<WebPAnimDecoder, DecoderDeleter> decoder_;
    std::int32_t width_;
    std::int32_t height_;
    std::uint32_t frameCount_;
};
