// WebP through libwebp: lossy, lossless and with alpha, as 8-bit blue,
// green, red and straight alpha, top row first. An animation gives its
// first frame, composed on its canvas by the demux library's animation
// decoder. The library reports every failure as a status; nothing jumps.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include <webp/decode.h>
#include <webp/demux.h>

#include "imaging/decoders/decoders.h"
#include "imaging/decoders/webp_animation.h"
#include "imaging/formats/new_picture.h"
#include "imaging/pixel_layout.h"

namespace {

struct DemuxerDeleter {
    void operator()(WebPDemuxer* demuxer) const { WebPDemuxDelete(demuxer); }
};
using Demuxer = std::unique_ptr<WebPDemuxer, DemuxerDeleter>;

// What the file's headers say, as the library reads them: the size (an
// animation's canvas) and whether it is animated.
std::optional<WebPBitstreamFeatures> readFeatures(ByteView data) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data.data, data.size, &features) != VP8_STATUS_OK) return std::nullopt;
    return features;
}

// Decodes a still picture straight into its buffer, width pixels a row,
// with the options already in config.
bool decodeStillWith(WebPDecoderConfig& config, ByteView data, Bytes& pixels, int width) {
    config.output.colorspace = MODE_BGRA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixels.data();
    config.output.u.RGBA.stride = width * static_cast<int>(bgraBytesPerPixel);
    config.output.u.RGBA.size = pixels.size();
    const VP8StatusCode status = WebPDecode(data.data, data.size, &config);
    WebPFreeDecBuffer(&config.output);  // the library's own state; the pixels stay ours
    return status == VP8_STATUS_OK;
}

bool decodeStill(ByteView data, Bytes& pixels, int width) {
    WebPDecoderConfig config;
    return WebPInitDecoderConfig(&config) != 0 && decodeStillWith(config, data, pixels, width);
}

// Whether region lies within a picture of width x height and starts on
// even pixels.
bool isCroppable(const PictureRegion& region, int width, int height) {
    return region.left % 2 == 0 && region.top % 2 == 0 && region.left >= 0 && region.top >= 0 &&
           region.width > 0 && region.height > 0 && region.left <= width - region.width &&
           region.top <= height - region.height;
}

// The first frame of an animation, composed on the whole canvas. The
// decoder holds two canvases of its own; the caller has checked their size.
bool decodeFirstFrame(ByteView data, Bytes& pixels) {
    const std::unique_ptr<WebPAnimation> animation = WebPAnimation::open(data);
    if (!animation) return false;
    if (std::size_t(animation->width()) * std::size_t(animation->height()) * bgraBytesPerPixel != pixels.size()) {
        return false;
    }
    const std::uint8_t* frame = animation->nextFrame();
    if (frame == nullptr) return false;
    std::memcpy(pixels.data(), frame, pixels.size());
    return true;
}

// The payload of the file's first chunk of the four-character type, a view
// into data: the demuxer points into the data rather than copying it.
ByteView chunkPayload(ByteView data, const char* type) {
    const WebPData webpData{data.data, data.size};
    const Demuxer demuxer(WebPDemux(&webpData));
    if (!demuxer) return {};
    WebPChunkIterator chunk;
    if (WebPDemuxGetChunk(demuxer.get(), type, 1, &chunk) == 0) return {};
    const ByteView payload{chunk.chunk.bytes, chunk.chunk.size};
    WebPDemuxReleaseChunkIterator(&chunk);
    return payload;
}

}  // namespace

ByteView webpExifChunk(ByteView data) { return chunkPayload(data, "EXIF"); }

ByteView webpProfileChunk(ByteView data) { return chunkPayload(data, "ICCP"); }

std::optional<PictureSize> readWebPSize(ByteView data) {
    const std::optional<WebPBitstreamFeatures> features = readFeatures(data);
    if (!features) return std::nullopt;
    return PictureSize{features->width, features->height};
}

bool isAnimatedWebP(ByteView data) {
    const std::optional<WebPBitstreamFeatures> features = readFeatures(data);
    return features && features->has_animation != 0;
}

std::optional<Picture> decodeWebP(ByteView data) {
    const std::optional<WebPBitstreamFeatures> features = readFeatures(data);
    if (!features) return std::nullopt;
    std::optional<Picture> picture = newPicture(PictureKind::WebP, features->width, features->height);
    if (!picture) return std::nullopt;
    const bool decoded = features->has_animation != 0 ? decodeFirstFrame(data, picture->pixels)
                                                      : decodeStill(data, picture->pixels, features->width);
    if (!decoded) return std::nullopt;
    return picture;
}

std::optional<Picture> decodeScaledWebP(ByteView data, const PictureRegion& region, std::int32_t width,
                                        std::int32_t height) {
    const std::optional<WebPBitstreamFeatures> features = readFeatures(data);
    if (!features || features->has_animation != 0 || !isCroppable(region, features->width, features->height)) {
        return std::nullopt;
    }
    std::optional<Picture> picture = newPicture(PictureKind::WebP, width, height);
    WebPDecoderConfig config;
    if (!picture || WebPInitDecoderConfig(&config) == 0) return std::nullopt;
    config.options.use_cropping = 1;
    config.options.crop_left = region.left;
    config.options.crop_top = region.top;
    config.options.crop_width = region.width;
    config.options.crop_height = region.height;
    config.options.use_scaling = 1;
    config.options.scaled_width = width;
    config.options.scaled_height = height;
    if (!decodeStillWith(config, data, picture->pixels, width)) return std::nullopt;
    return picture;
}
