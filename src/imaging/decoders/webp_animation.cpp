/*
 * Opens an animated WebP with libwebp's animation decoder, after first checking from the file's
 * header that the canvas is within the picture limit and that memory can hold two canvases of that
 * size. open sets the decoder to blue, green, red and alpha without threads, reads the canvas and
 * frame count, and hands the decoder to the new object. nextFrame and rewind step that decoder
 * through its composed frames. frameDurations walks the demuxer beneath it with an iterator of its
 * own.
 */
#include "imaging/decoders/webp_animation.h"

#include <algorithm>

#include <webp/decode.h>
#include <webp/demux.h>

#include "imaging/limits.h"
#include "imaging/pixel_layout.h"
#include "platform/memory.h"

namespace {

// Whether the canvas the file announces is within the picture limit and
// the decoder's two canvases of it fit in memory.
bool canvasFits(ByteView data) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data.data, data.size, &features) != VP8_STATUS_OK || features.has_animation == 0) {
        return false;
    }
    if (!isAcceptedPictureSize(features.width, features.height)) return false;
    // The 2 stands for the decoder's two canvases. Multiplying as std::size_t keeps a large width
    // times height from overflowing int.
    return memoryCanHold(2 * std::size_t(features.width) * std::size_t(features.height) * bgraBytesPerPixel);
}

}  // namespace

void WebPAnimation::DecoderDeleter::operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }

std::unique_ptr<WebPAnimation> WebPAnimation::open(ByteView data) {
    if (!canvasFits(data)) return nullptr;
    WebPAnimDecoderOptions options;
    if (WebPAnimDecoderOptionsInit(&options) == 0) return nullptr;
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    const WebPData webpData{data.data, data.size};
    std::unique_ptr<WebPAnimDecoder, DecoderDeleter> decoder(WebPAnimDecoderNew(&webpData, &options));
    if (!decoder) return nullptr;
    WebPAnimInfo info;
    // The canvas is the one checked above: both come from the same header.
    if (WebPAnimDecoderGetInfo(decoder.get(), &info) == 0 || info.frame_count == 0 ||
        !isAcceptedPictureSize(info.canvas_width, info.canvas_height)) {
        return nullptr;
    }
    // info.frame_count is at least one here, since zero was refused above.
    return std::unique_ptr<WebPAnimation>(new WebPAnimation(decoder.release(), std::int32_t(info.canvas_width),
                                                             std::int32_t(info.canvas_height), info.frame_count));
}

WebPAnimation::~WebPAnimation() = default;

std::vector<std::uint32_t> WebPAnimation::frameDurations(std::size_t count) const {
    count = std::min<std::size_t>(count, frameCount_);
    std::vector<std::uint32_t> durations;
    durations.reserve(count);
    WebPIterator frame;
    // The demuxer numbers frames from 1.
    if (count > 0 && WebPDemuxGetFrame(WebPAnimDecoderGetDemuxer(decoder_.get()), 1, &frame) != 0) {
        do {
            // A negative duration is stored as 0.
            durations.push_back(frame.duration > 0 ? std::uint32_t(frame.duration) : 0);
        } while (durations.size() < count && WebPDemuxNextFrame(&frame) != 0);
        WebPDemuxReleaseIterator(&frame);
    }
    durations.resize(count);  // a frame the walk did not reach takes no time of its own
    return durations;
}

const std::uint8_t* WebPAnimation::nextFrame() {
    std::uint8_t* frame = nullptr;
    int timestamp = 0;
    // A zero status, at the end or on a failed decode, becomes null.
    if (WebPAnimDecoderGetNext(decoder_.get(), &frame, &timestamp) == 0) return nullptr;
    return frame;
}

void WebPAnimation::rewind() { WebPAnimDecoderReset(decoder_.get()); }
