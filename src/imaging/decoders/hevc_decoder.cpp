// The HEVC decoder libheif calls for a HEIC's coded images: libheif pushes
// one image's NAL units (its hvcC parameter sets, then the item's data),
// each behind a 4-byte length, and asks for the picture once; it takes the
// picture as YCbCr or grey planes with the colour description of the
// stream. Every failure goes back to libheif as a status; nothing throws
// or jumps out of these callbacks.
//
// libde265 decodes on worker threads of its own, one a core: the rows of a
// stream coded in wavefronts or the tiles of a tiled one in parallel, and
// the in-loop filters of any stream. The frame bound stays where libheif
// calls in, on the decode's own thread: every SPS is read before libde265
// sees it, and the frame it makes is checked before it is handed on.

#include "imaging/decoders/hevc_decoder.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <thread>
#include <utility>

#include <libde265/de265.h>
#include <libheif/heif_plugin.h>

#include "imaging/decoders/heif_frame_limit.h"
#include "imaging/decoders/heif_plugin_support.h"
#include "imaging/decoders/heif_rgb_planes.h"
#include "imaging/decoders/heif_rgb_request.h"
#include "imaging/decoders/hevc_parameters.h"

namespace {

using heif_plugin::failure;
using heif_plugin::Image;
using heif_plugin::success;

// Above the 100 that libheif's own libde265 decoder answers with.
constexpr int priority = 200;

// libde265's worker threads for one decoder: one a core, up to a bound
// beyond which a picture's rows of coding blocks give each too little.
constexpr unsigned mostWorkerThreads = 16;

struct ContextFreer {
    void operator()(de265_decoder_context* context) const { de265_free_decoder(context); }
};
using Context = std::unique_ptr<de265_decoder_context, ContextFreer>;

// One image's decoder: libde265's context, which holds the pushed units,
// and the frame bound and RGB request in force where libheif made the
// decoder, on the thread that asked for the picture.
struct Decoder {
    Context context;
    HeifFrameBound bound = HeifFrameBound::inForce();
    std::optional<HeifRgbRequest> rgbRequest = HeifRgbRequest::inForce();
    bool strict = false;
};

std::atomic<std::uint64_t> framesBeyondTheirSps{0};
std::atomic<std::uint64_t> picturesConvertedToRgb{0};

// libde265 allocates a frame by the size its sequence parameter set gives
// and gives its caller no say, so each SPS is read here before libde265
// sees it, and one beyond the bound (or unreadable) refuses the data.
bool withinBound(const Decoder& decoder, ByteView nalUnit) {
    if (!isSpsUnit(nalUnit)) return true;
    const std::optional<PictureSize> frame = spsFrameSize(nalUnit);
    return frame && decoder.bound.allows(frame->width, frame->height);
}

std::uint32_t big32(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
}

// Decodes what has been pushed until the first picture comes out: null when
// the data ends or fails first. The picture is taken off libde265's output
// queue and stays valid until the context decodes again or is freed.
const de265_image* firstPicture(de265_decoder_context* context) {
    if (!de265_isOK(de265_flush_data(context))) return nullptr;
    for (;;) {
        int more = 0;
        const de265_error status = de265_decode(context, &more);
        if (const de265_image* picture = de265_get_next_picture(context)) return picture;
        if (!de265_isOK(status) || more == 0) return nullptr;
    }
}

std::optional<heif_chroma> chromaOf(de265_chroma chroma) {
    switch (chroma) {
        case de265_chroma_mono: return heif_chroma_monochrome;
        case de265_chroma_420: return heif_chroma_420;
        case de265_chroma_422: return heif_chroma_422;
        case de265_chroma_444: return heif_chroma_444;
    }
    return std::nullopt;
}

// Copies one plane's rows; samples deeper than 8 bits take two bytes in
// both.
bool copyPlane(const de265_image* picture, int plane, int depth, heif_image* image) {
    constexpr heif_channel channels[] = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
    const int width = de265_get_image_width(picture, plane);
    const int height = de265_get_image_height(picture, plane);
    int fromStride = 0;
    const std::uint8_t* from = de265_get_image_plane(picture, plane, &fromStride);
    if (from == nullptr || width <= 0 || height <= 0 ||
        heif_image_add_plane(image, channels[plane], width, height, depth).code != heif_error_Ok) {
        return false;
    }
    int toStride = 0;
    std::uint8_t* to = heif_image_get_plane(image, channels[plane], &toStride);
    if (to == nullptr) return false;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>((depth + 7) / 8);
    for (int y = 0; y < height; ++y) {
        std::memcpy(to + std::ptrdiff_t(y) * toStride, from + std::ptrdiff_t(y) * fromStride, rowBytes);
    }
    return true;
}

heif_plugin::ColourDescription coloursOf(const de265_image* picture) {
    heif_plugin::ColourDescription colours;
    colours.primaries = static_cast<std::uint16_t>(de265_get_image_colour_primaries(picture));
    colours.transfer = static_cast<std::uint16_t>(de265_get_image_transfer_characteristics(picture));
    colours.matrix = static_cast<std::uint16_t>(de265_get_image_matrix_coefficients(picture));
    colours.fullRange = de265_get_image_full_range_flag(picture) != 0;
    return colours;
}

// The picture as libheif's image. Every plane must have the luma plane's
// depth, as libheif's conversions expect.
Image imageOf(const de265_image* picture) {
    const std::optional<heif_chroma> chroma = chromaOf(de265_get_chroma_format(picture));
    if (!chroma) return nullptr;
    const bool grey = *chroma == heif_chroma_monochrome;
    heif_image* created = nullptr;
    if (heif_image_create(de265_get_image_width(picture, 0), de265_get_image_height(picture, 0),
                          grey ? heif_colorspace_monochrome : heif_colorspace_YCbCr, *chroma, &created)
            .code != heif_error_Ok) {
        return nullptr;
    }
    Image image(created);
    const int depth = de265_get_bits_per_pixel(picture, 0);
    for (int plane = 0; plane < (grey ? 1 : 3); ++plane) {
        if (de265_get_bits_per_pixel(picture, plane) != depth || !copyPlane(picture, plane, depth, image.get())) {
            return nullptr;
        }
    }
    heif_plugin::describeColours(coloursOf(picture), image.get());
    return image;
}

// The chroma planes' halving across and down, by the picture's chroma
// format; none for grey or an unknown format.
std::optional<std::pair<int, int>> chromaShiftsOf(de265_chroma chroma) {
    switch (chroma) {
        case de265_chroma_420: return std::pair{1, 1};
        case de265_chroma_422: return std::pair{1, 0};
        case de265_chroma_444: return std::pair{0, 0};
        case de265_chroma_mono: return std::nullopt;
    }
    return std::nullopt;
}

PlaneView planeViewOf(const de265_image* picture, int plane) {
    int stride = 0;
    const std::uint8_t* rows = de265_get_image_plane(picture, plane, &stride);
    return PlaneView{rows, de265_get_image_width(picture, plane), de265_get_image_height(picture, plane), stride};
}

PlaneTarget planeTargetOf(heif_image* image, heif_channel channel) {
    int stride = 0;
    std::uint8_t* rows = heif_image_get_plane(image, channel, &stride);
    return PlaneTarget{rows, heif_image_get_width(image, channel), heif_image_get_height(image, channel), stride};
}

// The 8-bit YCbCr planes of the picture, where it has them.
std::optional<YcbcrPlanes> eightBitPlanesOf(const de265_image* picture) {
    const std::optional<std::pair<int, int>> shifts = chromaShiftsOf(de265_get_chroma_format(picture));
    if (!shifts) return std::nullopt;
    for (int plane = 0; plane < 3; ++plane) {
        if (de265_get_bits_per_pixel(picture, plane) != 8) return std::nullopt;
    }
    return YcbcrPlanes{planeViewOf(picture, 0), planeViewOf(picture, 1), planeViewOf(picture, 2), shifts->first,
                       shifts->second};
}

// The picture as 8-bit RGB planes, converted here as libheif would convert
// it (heif_rgb_planes.h), where the decode asked for them and the picture
// is one whose conversion is reproduced; otherwise null, and the picture
// goes to libheif as it is. libheif converts by the item's nclx box where
// it has one and else by the stream's description, as it carries it.
Image rgbImageOf(const de265_image* picture, const std::optional<HeifRgbRequest>& request) {
    if (!request) return nullptr;
    const heif_plugin::ColourDescription stream = coloursOf(picture);
    const YcbcrColours colours = request->itemColours.value_or(YcbcrColours{stream.matrix, stream.fullRange});
    const std::optional<YcbcrPlanes> planes = eightBitPlanesOf(picture);
    if (!planes || !convertsExactly(colours)) return nullptr;
    heif_image* created = nullptr;
    const int width = de265_get_image_width(picture, 0);
    const int height = de265_get_image_height(picture, 0);
    if (heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_444, &created).code != heif_error_Ok) {
        return nullptr;
    }
    Image image(created);
    for (const heif_channel channel : {heif_channel_R, heif_channel_G, heif_channel_B}) {
        if (heif_image_add_plane(image.get(), channel, width, height, 8).code != heif_error_Ok) return nullptr;
    }
    const RgbPlanes rgb{planeTargetOf(image.get(), heif_channel_R), planeTargetOf(image.get(), heif_channel_G),
                        planeTargetOf(image.get(), heif_channel_B)};
    if (!convertToRgbPlanes(*planes, colours, rgb)) return nullptr;
    heif_plugin::describeColours(stream, image.get());
    ++picturesConvertedToRgb;
    return image;
}

// ------------------------------------------------------------ libheif's callbacks

const char* pluginName() { return "libde265, held to the decode's frame limit"; }

int supportsFormat(heif_compression_format format) { return format == heif_compression_HEVC ? priority : 0; }

heif_error newDecoder(void** decoder) {
    auto created = std::unique_ptr<Decoder>(new (std::nothrow) Decoder);
    if (!created) return failure(heif_error_Memory_allocation_error, "No memory for a decoder");
    created->context.reset(de265_new_decoder());
    if (!created->context) return failure(heif_error_Memory_allocation_error, "libde265 did not start");
    // Without its threads libde265 decodes on the calling thread alone.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, mostWorkerThreads);
    de265_start_worker_threads(created->context.get(), static_cast<int>(threads));
    *decoder = created.release();
    return success();
}

void freeDecoder(void* decoder) { delete static_cast<Decoder*>(decoder); }

void setStrictDecoding(void* decoder, int strict) { static_cast<Decoder*>(decoder)->strict = strict != 0; }

// The units as libheif writes them, each behind a 4-byte length whatever
// the hvcC says the item's data uses; libde265 copies each.
heif_error pushData(void* decoder, const void* data, std::size_t size) {
    const Decoder& state = *static_cast<const Decoder*>(decoder);
    de265_decoder_context* context = state.context.get();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    constexpr std::size_t lengthSize = 4;
    for (std::size_t at = 0; at < size;) {
        if (size - at < lengthSize) return failure(heif_error_Decoder_plugin_error, "A NAL unit's length is cut");
        const std::uint32_t length = big32(bytes + at);
        at += lengthSize;
        if (length > size - at || length > INT32_MAX) {
            return failure(heif_error_Decoder_plugin_error, "A NAL unit runs past the data");
        }
        if (!withinBound(state, ByteView{bytes + at, length})) {
            return failure(heif_error_Decoder_plugin_error, "The HEVC frame is larger than the picture");
        }
        if (!de265_isOK(de265_push_NAL(context, bytes + at, static_cast<int>(length), 0, nullptr))) {
            return failure(heif_error_Memory_allocation_error, "No memory for the coded data");
        }
        at += length;
    }
    return success();
}

heif_error decodeImage(void* decoder, heif_image** decoded) {
    const Decoder& state = *static_cast<const Decoder*>(decoder);
    de265_decoder_context* context = state.context.get();
    const de265_image* picture = firstPicture(context);
    if (picture == nullptr) return failure(heif_error_Decoder_plugin_error, "The HEVC data does not decode");
    if (!state.bound.allows(de265_get_image_width(picture, 0), de265_get_image_height(picture, 0))) {
        ++framesBeyondTheirSps;
        return failure(heif_error_Decoder_plugin_error, "The HEVC frame is larger than its SPS said");
    }
    Image image = rgbImageOf(picture, state.rgbRequest);
    if (!image) image = imageOf(picture);
    if (!image) return failure(heif_error_Decoder_plugin_error, "The HEVC picture cannot be handed on");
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
    plugin.id_name = hevcDecoderName;
    return plugin;
}

}  // namespace

std::uint64_t hevcFramesBeyondTheirSps() { return framesBeyondTheirSps; }

std::uint64_t hevcPicturesConvertedToRgb() { return picturesConvertedToRgb; }

const heif_decoder_plugin& hevcDecoderPlugin() {
    static const heif_decoder_plugin plugin = pluginOfCallbacks();
    return plugin;
}
