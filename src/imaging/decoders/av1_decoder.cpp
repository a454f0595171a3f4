// The AV1 decoder libheif calls for an AVIF's coded images: libheif pushes
// one image's coded data (its av1C configuration OBUs, then the item's
// data), asks for the picture once, and takes it as YCbCr planes with the
// colour description of the sequence header. Every failure goes back to
// libheif as a status; nothing throws or jumps out of these callbacks.

#include "imaging/decoders/av1_decoder.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include <dav1d/dav1d.h>
#include <libheif/heif_plugin.h>

#include "imaging/decoders/heif_frame_limit.h"
#include "imaging/decoders/heif_plugin_support.h"

namespace {

using heif_plugin::failure;
using heif_plugin::Image;
using heif_plugin::success;

// Above the 150 that libheif's own dav1d decoder answers with.
constexpr int priority = 200;

// A still picture is one frame of a few tiles: more threads than this add
// their memory and their start, not speed, and the batch decodes several
// pictures side by side.
constexpr unsigned mostThreads = 4;

// One image's decoder: the coded data libheif pushes, then one decode.
struct Decoder {
    std::vector<std::uint8_t> coded;
    bool strict = false;
};

struct ContextCloser {
    void operator()(Dav1dContext* context) const { dav1d_close(&context); }
};
using Context = std::unique_ptr<Dav1dContext, ContextCloser>;

// The coded data as dav1d reads it, in place; what dav1d has not taken is
// given back when it goes.
struct CodedData {
    Dav1dData data{};
    ~CodedData() { dav1d_data_unref(&data); }
};

// A picture dav1d decoded, given back when it goes.
struct DecodedPicture {
    Dav1dPicture picture{};
    ~DecodedPicture() { dav1d_picture_unref(&picture); }
};

// The bytes stay the decoder's: dav1d has nothing to free.
void keepBytes(const std::uint8_t*, void*) {}

// dav1d's settings for a still picture. No logger: dav1d would print its
// complaints about damaged data to standard error. The frame size limit is
// the decode's frame limit as an area (a 32-bit dav1d lowers it further,
// to 8192 x 8192); dav1d checks it on each frame header, before it
// allocates the frame.
Dav1dSettings settingsFor(const Decoder& decoder, const HeifFrameBound& bound) {
    Dav1dSettings settings;
    dav1d_default_settings(&settings);
    settings.n_threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, mostThreads));
    settings.max_frame_delay = 1;  // the one frame comes back as soon as it is decoded
    settings.all_layers = 0;       // only the highest spatial layer of a scalable stream
    settings.frame_size_limit = static_cast<unsigned>(std::min<std::int64_t>(bound.pixels(), UINT_MAX));
    settings.logger.callback = nullptr;
    settings.strict_std_compliance = decoder.strict ? 1 : 0;
    return settings;
}

// Sends the coded data and takes the first picture dav1d gives: false when
// it refuses the data or has decoded all of it without giving one.
bool decodeFirstPicture(Dav1dContext* context, const std::vector<std::uint8_t>& coded, Dav1dPicture& picture) {
    CodedData input;
    if (dav1d_data_wrap(&input.data, coded.data(), coded.size(), keepBytes, nullptr) != 0) return false;
    for (;;) {
        if (input.data.sz > 0) {
            const int sent = dav1d_send_data(context, &input.data);
            if (sent < 0 && sent != DAV1D_ERR(EAGAIN)) return false;
        }
        const int got = dav1d_get_picture(context, &picture);
        if (got == 0) return true;
        if (got != DAV1D_ERR(EAGAIN) || input.data.sz == 0) return false;
    }
}

struct PlaneLayout {
    heif_colorspace colorspace;
    heif_chroma chroma;
    int planes;
};

std::optional<PlaneLayout> layoutOf(Dav1dPixelLayout layout) {
    switch (layout) {
        case DAV1D_PIXEL_LAYOUT_I400: return PlaneLayout{heif_colorspace_monochrome, heif_chroma_monochrome, 1};
        case DAV1D_PIXEL_LAYOUT_I420: return PlaneLayout{heif_colorspace_YCbCr, heif_chroma_420, 3};
        case DAV1D_PIXEL_LAYOUT_I422: return PlaneLayout{heif_colorspace_YCbCr, heif_chroma_422, 3};
        case DAV1D_PIXEL_LAYOUT_I444: return PlaneLayout{heif_colorspace_YCbCr, heif_chroma_444, 3};
    }
    return std::nullopt;
}

// A plane's size: the chroma planes of 4:2:0 are halved both ways, those
// of 4:2:2 across only, rounded up.
void planeSize(const Dav1dPicture& picture, int plane, int& width, int& height) {
    const bool chroma = plane > 0;
    const Dav1dPixelLayout layout = picture.p.layout;
    const bool halvedAcross = chroma && (layout == DAV1D_PIXEL_LAYOUT_I420 || layout == DAV1D_PIXEL_LAYOUT_I422);
    const bool halvedDown = chroma && layout == DAV1D_PIXEL_LAYOUT_I420;
    width = halvedAcross ? (picture.p.w + 1) / 2 : picture.p.w;
    height = halvedDown ? (picture.p.h + 1) / 2 : picture.p.h;
}

// Copies one plane's rows; samples deeper than 8 bits take two bytes in
// both.
bool copyPlane(const Dav1dPicture& picture, int plane, heif_image* image) {
    constexpr heif_channel channels[] = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
    int width = 0;
    int height = 0;
    planeSize(picture, plane, width, height);
    const int depth = picture.p.bpc;
    if (heif_image_add_plane(image, channels[plane], width, height, depth).code != heif_error_Ok) return false;
    int toStride = 0;
    std::uint8_t* to = heif_image_get_plane(image, channels[plane], &toStride);
    if (to == nullptr) return false;
    const auto* from = static_cast<const std::uint8_t*>(picture.data[plane]);
    const std::ptrdiff_t fromStride = picture.stride[plane > 0 ? 1 : 0];
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>((depth + 7) / 8);
    for (int y = 0; y < height; ++y) std::memcpy(to + std::ptrdiff_t(y) * toStride, from + y * fromStride, rowBytes);
    return true;
}

// The colours as the sequence header describes them.
heif_plugin::ColourDescription coloursOf(const Dav1dSequenceHeader& header) {
    heif_plugin::ColourDescription colours;
    colours.primaries = static_cast<std::uint16_t>(header.pri);
    colours.transfer = static_cast<std::uint16_t>(header.trc);
    colours.matrix = static_cast<std::uint16_t>(header.mtrx);
    colours.fullRange = header.color_range != 0;
    return colours;
}

Image imageOf(const Dav1dPicture& picture) {
    const std::optional<PlaneLayout> layout = layoutOf(picture.p.layout);
    if (!layout || picture.seq_hdr == nullptr) return nullptr;
    heif_image* created = nullptr;
    if (heif_image_create(picture.p.w, picture.p.h, layout->colorspace, layout->chroma, &created).code !=
        heif_error_Ok) {
        return nullptr;
    }
    Image image(created);
    for (int plane = 0; plane < layout->planes; ++plane) {
        if (!copyPlane(picture, plane, image.get())) return nullptr;
    }
    heif_plugin::describeColours(coloursOf(*picture.seq_hdr), image.get());
    return image;
}

// ------------------------------------------------------------ libheif's callbacks

const char* pluginName() { return "dav1d, quiet and held to the pixel limit"; }

int supportsFormat(heif_compression_format format) { return format == heif_compression_AV1 ? priority : 0; }

heif_error newDecoder(void** decoder) {
    *decoder = new (std::nothrow) Decoder;
    return *decoder != nullptr ? success() : failure(heif_error_Memory_allocation_error, "No memory for a decoder");
}

void freeDecoder(void* decoder) { delete static_cast<Decoder*>(decoder); }

void setStrictDecoding(void* decoder, int strict) { static_cast<Decoder*>(decoder)->strict = strict != 0; }

heif_error pushData(void* decoder, const void* data, std::size_t size) {
    std::vector<std::uint8_t>& coded = static_cast<Decoder*>(decoder)->coded;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    try {
        coded.insert(coded.end(), bytes, bytes + size);
    } catch (const std::exception&) {
        return failure(heif_error_Memory_allocation_error, "No memory for the coded data");
    }
    return success();
}

heif_error decodeImage(void* decoder, heif_image** decoded) {
    const Decoder& state = *static_cast<const Decoder*>(decoder);
    const HeifFrameBound bound = HeifFrameBound::inForce();
    const Dav1dSettings settings = settingsFor(state, bound);
    Dav1dContext* opened = nullptr;
    if (dav1d_open(&opened, &settings) != 0) return failure(heif_error_Decoder_plugin_error, "dav1d did not start");
    const Context context(opened);
    DecodedPicture picture;
    if (state.coded.empty() || !decodeFirstPicture(context.get(), state.coded, picture.picture)) {
        return failure(heif_error_Decoder_plugin_error, "The AV1 data does not decode");
    }
    // The area was held by dav1d; the sides are held here, before the frame
    // is copied on.
    if (!bound.allows(picture.picture.p.w, picture.picture.p.h)) {
        return failure(heif_error_Decoder_plugin_error, "The AV1 frame is larger than the picture");
    }
    Image image = imageOf(picture.picture);
    if (!image) return failure(heif_error_Decoder_plugin_error, "The AV1 picture cannot be handed on");
    *decoded = image.release();
    return success();
}

heif_decoder_plugin pluginOfCallbacks() {
    heif_decoder_plugin plugin{};
    plugin.plugin_api_version = 3;
    plugin.get_plugin_name = pluginName;
    plugin.does_support_format = supportsFormat;
    plugin.new_decoder = newDecoder;
    plugin.free_decoder = freeDecoder;
    plugin.push_data = pushData;
    plugin.decode_image = decodeImage;
    plugin.set_strict_decoding = setStrictDecoding;
    plugin.id_name = av1DecoderName;
    return plugin;
}

}  // namespace

const heif_decoder_plugin& av1DecoderPlugin() {
    static const heif_decoder_plugin plugin = pluginOfCallbacks();
    return plugin;
}
