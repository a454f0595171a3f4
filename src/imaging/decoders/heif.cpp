// HEIC and AVIF through libheif, which reads the ISO-BMFF boxes and hands
// the coded image to the program's own decoders over libde265 (HEVC) and
// dav1d (AV1). The file's canvases are read first (heif_canvas.h), and
// the decoders hold every frame to the largest of them while the file
// decodes (heif_frame_limit.h). The primary image is
// decoded with the file's transformations applied (rotation, mirror,
// crop), as 8-bit blue, green, red and straight alpha, top row first: it
// comes out upright, so no EXIF orientation is turned on top of it. For
// an item that is one HEVC image with no alpha, the program's decoder
// makes the step from YCbCr to RGB itself, over the worker pool, where it
// can match libheif's pixels exactly (heif_rgb_planes.h). The library
// reads straight from the caller's bytes and reports every failure as a
// status; nothing throws or jumps across this file.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <libheif/heif.h>

#include "imaging/decoders/av1_decoder.h"
#include "imaging/decoders/heif_bgra_copy.h"
#include "imaging/decoders/decoders.h"
#include "imaging/decoders/heif_canvas.h"
#include "imaging/decoders/heif_frame_limit.h"
#include "imaging/decoders/heif_frame_region.h"
#include "imaging/decoders/heif_items.h"
#include "imaging/decoders/heif_limits.h"
#include "imaging/decoders/heif_rgb_request.h"
#include "imaging/decoders/hevc_decoder.h"
#include "imaging/limits.h"
#include "imaging/formats/new_picture.h"
#include "imaging/formats/opened_picture.h"
#include "imaging/pixel_layout.h"
#include "platform/memory.h"

namespace {

// The library refuses, as it reads the boxes, any image with a side
// longer than this: the primary image, a grid's tiles, an alpha plane.
// No camera or encoder writes sides beyond 2^16, and the bound keeps what
// the library allocates for the parts of a picture as small as the whole.
constexpr std::int64_t largestSide = std::min<std::int64_t>(maxPicturePixels, std::int64_t(1) << 16);

// Loads the decoders once for the process: built in or, where the library
// comes with plugins, from its plugin folder; then the program's own HEVC
// and AV1 decoders, which libheif prefers to its libde265 and dav1d ones.
// The library stays initialised until the process ends, so the
// registration holds.
void initialiseLibrary() {
    struct Library {
        Library() {
            heif_init(nullptr);
            heif_register_decoder_plugin(&hevcDecoderPlugin());
            heif_register_decoder_plugin(&av1DecoderPlugin());
        }
        ~Library() { heif_deinit(); }
        Library(const Library&) = delete;
        Library& operator=(const Library&) = delete;
    };
    static const Library library;
}

struct ContextDeleter {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
struct DecodingOptionsDeleter {
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};
using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;
using Image = std::unique_ptr<heif_image, ImageDeleter>;
using DecodingOptions = std::unique_ptr<heif_decoding_options, DecodingOptionsDeleter>;

// The file's primary image, its boxes read from data in place: data must
// outlive the handle and its context. Null when the file cannot be read.
struct PrimaryImage {
    Context context;
    Handle handle;
};

std::optional<PrimaryImage> openPrimaryImage(ByteView data) {
    initialiseLibrary();
    Context context(heif_context_alloc());
    if (!context) return std::nullopt;
    heif_context_set_maximum_image_size_limit(context.get(), static_cast<int>(largestSide));
    applyHeifSecurityLimits(context.get());
    // A grid's tiles decode on the calling thread unless its decode takes
    // libheif's tile threads (decodeImage).
    heif_context_set_max_decoding_threads(context.get(), 0);
    if (heif_context_read_from_memory_without_copy(context.get(), data.data, data.size, nullptr).code !=
        heif_error_Ok) {
        return std::nullopt;
    }
    heif_image_handle* handle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &handle).code != heif_error_Ok) return std::nullopt;
    return PrimaryImage{std::move(context), Handle(handle)};
}

// The size of the primary image as decoded: its transformations applied,
// a quarter turn swapping the sides, a crop making them smaller.
PictureSize sizeOf(const heif_image_handle* handle) {
    return PictureSize{heif_image_handle_get_width(handle), heif_image_handle_get_height(handle)};
}

// Whether the library's decode and its colour conversion may be asked for
// beside the picture's own buffer: the library holds the coded planes and
// the converted copy, at most three times the largest canvas's bytes as
// 32-bit pixels in all.
bool memoryForDecodeOf(PictureSize canvas) {
    std::size_t pixels = 0;
    std::size_t decoding = 0;
    return multiplySizes(static_cast<std::size_t>(canvas.width), static_cast<std::size_t>(canvas.height), pixels) &&
           multiplySizes(pixels, 3 * bgraBytesPerPixel, decoding) && memoryCanHold(decoding);
}

// The image as 8-bit red, green and blue, in the chroma asked for: planes
// (heif_chroma_444), or interleaved with alpha, which is 255 where the
// file has none. Deeper samples are reduced to 8 bits.
Image decodeAs(const heif_image_handle* handle, heif_chroma chroma) {
    const DecodingOptions options(heif_decoding_options_alloc());
    if (!options) return nullptr;
    options->convert_hdr_to_8bit = 1;
    heif_image* image = nullptr;
    if (heif_decode_image(handle, &image, heif_colorspace_RGB, chroma, options.get()).code != heif_error_Ok) {
        return nullptr;
    }
    return Image(image);
}

// Where the item's picture lies in its decoded frame: all of it, or, where
// the coded frame was larger than the picture by the codec's rounding, the
// part the picture's header accounts for.
std::optional<PictureRegion> pictureIn(const heif_image* image, heif_channel channel, PictureSize size,
                                       const HeifItem& item) {
    const PictureSize frame{heif_image_get_width(image, channel), heif_image_get_height(image, channel)};
    const PictureRegion whole{0, 0, static_cast<std::int32_t>(size.width), static_cast<std::int32_t>(size.height)};
    if (frame.width == size.width && frame.height == size.height) return whole;
    return pictureInTurnedFrame(item, frame, size);
}

// The colours of the item's nclx box, where it has one.
std::optional<YcbcrColours> itemColoursOf(const heif_image_handle* handle) {
    heif_color_profile_nclx* nclx = nullptr;
    if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code != heif_error_Ok || nclx == nullptr) {
        return std::nullopt;
    }
    const YcbcrColours colours{static_cast<std::uint16_t>(nclx->matrix_coefficients), nclx->full_range_flag != 0};
    heif_nclx_color_profile_free(nclx);
    return colours;
}

// The HEVC decoder may convert the picture to RGB itself where the item is
// one coded image with no alpha: the only picture decoded is then the
// item's own.
std::optional<HeifRgbRequest> rgbRequestFor(const heif_image_handle* handle, const HeifItem& item) {
    if (item.type != "hvc1" || heif_image_handle_has_alpha_channel(handle) != 0) return std::nullopt;
    return HeifRgbRequest{itemColoursOf(handle)};
}

// Whether the image's luma and chroma are coded in 8 bits, as the HEVC
// decoder's RGB planes are made from.
bool eightBitSamples(const heif_image_handle* handle) {
    return heif_image_handle_get_luma_bits_per_pixel(handle) == 8 &&
           heif_image_handle_get_chroma_bits_per_pixel(handle) == 8;
}

// A decodable image of the file: the item's handle and its identifier.
struct ImageItem {
    Handle handle;
    heif_item_id id = 0;
};

// A derived image (a grid, or an overlay that may hold grids) has its
// tiles decoded on libheif's threads, one a core, each held to the same
// limit as the calling thread. One such decode runs at a time.
class TileThreads {
public:
    TileThreads(heif_context* context, const HeifItem& item, PictureSize canvas) {
        if (item.type == "hvc1" || item.type == "av01") return;
        limit_.emplace(canvas);
        const unsigned cores = std::max(std::thread::hardware_concurrency(), 1u);
        heif_context_set_max_decoding_threads(context, static_cast<int>(std::min(cores, mostTileThreads)));
    }

private:
    static constexpr unsigned mostTileThreads = 16;
    std::optional<HeifTileThreadsLimit> limit_;
};

// Decodes the image item, holding every frame the codecs make to the
// largest canvas of the file's items.
std::optional<Picture> decodeImage(heif_context* context, const ImageItem& image, const HeifItems& items,
                                   PictureSize canvas) {
    const heif_image_handle* handle = image.handle.get();
    const auto item = items.find(image.id);
    if (item == items.end()) return std::nullopt;
    const PictureSize size = sizeOf(handle);
    std::optional<Picture> picture = newPicture(PictureKind::Heif, size.width, size.height);
    if (!picture) return std::nullopt;

    const HeifFrameLimit frameLimit(canvas);
    const TileThreads tileThreads(context, item->second, canvas);
    std::optional<HeifRgbRequestScope> rgbRequest;
    if (const std::optional<HeifRgbRequest> request = rgbRequestFor(handle, item->second)) rgbRequest.emplace(*request);
    // Where the HEVC decoder makes the RGB planes, they are asked for as
    // they are: libheif then neither interleaves them on one thread nor
    // allocates the interleaved copy, and the copy here is the only one.
    const bool planes = rgbRequest && eightBitSamples(handle);
    const Image decoded = decodeAs(handle, planes ? heif_chroma_444 : heif_chroma_interleaved_RGBA);
    if (!decoded) return std::nullopt;
    const heif_channel channel = planes ? heif_channel_R : heif_channel_interleaved;
    const std::optional<PictureRegion> region = pictureIn(decoded.get(), channel, size, item->second);
    if (!region) return std::nullopt;
    const bool premultiplied = heif_image_handle_is_premultiplied_alpha(handle) != 0;
    const bool copied = planes ? copyRgbPlanesAsBgra(decoded.get(), *region, picture->pixels)
                               : copyInterleavedRgbaAsBgra(decoded.get(), *region, premultiplied, picture->pixels);
    if (!copied) return std::nullopt;
    return picture;
}

std::int64_t areaOf(PictureSize size) { return size.width * size.height; }

// The smallest thumbnail of the primary image whose sides, as decoded, are
// each at least half of leastSide (a quarter of its area); none unless the
// primary image's sides are each at least twice leastSide, where a
// thumbnail saves a decode worth saving.
std::optional<ImageItem> thumbnailFor(const heif_image_handle* primary, std::int32_t leastSide) {
    const PictureSize size = sizeOf(primary);
    if (size.width < 2 * std::int64_t(leastSide) || size.height < 2 * std::int64_t(leastSide)) return std::nullopt;
    const int count = heif_image_handle_get_number_of_thumbnails(primary);
    if (count <= 0) return std::nullopt;
    std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
    const int listed = heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
    ids.resize(static_cast<std::size_t>(std::clamp(listed, 0, count)));
    std::optional<ImageItem> chosen;
    for (const heif_item_id id : ids) {
        heif_image_handle* thumbnail = nullptr;
        if (heif_image_handle_get_thumbnail(primary, id, &thumbnail).code != heif_error_Ok) continue;
        ImageItem candidate{Handle(thumbnail), id};
        const PictureSize side = sizeOf(candidate.handle.get());
        const bool fits = 2 * side.width >= leastSide && 2 * side.height >= leastSide && side.width <= size.width &&
                          side.height <= size.height;
        if (fits && (!chosen || areaOf(side) < areaOf(sizeOf(chosen->handle.get())))) chosen = std::move(candidate);
    }
    return chosen;
}

}  // namespace

// Only a profile in the colr box counts: colours given as nclx numbers
// alone are taken for sRGB and left as they are.
namespace {

Bytes profileOf(const heif_image_handle* handle, ByteView data) {
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC) return {};
    const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle);
    if (size == 0 || size > data.size || !memoryCanHold(size)) return {};
    Bytes profile = Bytes::tryOfSize(size);
    if (profile.empty() || heif_image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok) {
        return {};
    }
    return profile;
}

// What the gate reads of the file's own boxes before the library may
// decode: its items, and the largest canvas any of them may make.
struct GatedItems {
    HeifItems items;
    PictureSize canvas;
};

std::optional<GatedItems> gateOf(ByteView data) {
    std::optional<HeifItems> items = readHeifItems(data);
    if (!items) return std::nullopt;
    const std::optional<PictureSize> canvas = largestHeifCanvas(*items);
    if (!canvas || !memoryForDecodeOf(*canvas)) return std::nullopt;
    return GatedItems{std::move(*items), *canvas};
}

// The primary image, its boxes read by the gate and by the library once;
// the decode goes on from that opening. The data must outlive it.
class OpenedHeif final : public OpenedPicture {
public:
    static std::unique_ptr<OpenedPicture> open(ByteView data) {
        std::optional<GatedItems> gated = gateOf(data);
        if (!gated) return nullptr;
        std::optional<PrimaryImage> primary = openPrimaryImage(data);
        if (!primary) return nullptr;
        // The decode turns the picture as the file says.
        const PictureHeader header{sizeOf(primary->handle.get()), Orientation::AsStored};
        return std::unique_ptr<OpenedPicture>(new OpenedHeif(header, data, std::move(*gated), std::move(*primary)));
    }

    std::optional<StoredPicture> decode(bool) override {
        heif_item_id id = 0;
        if (heif_context_get_primary_image_ID(primary_.context.get(), &id).code != heif_error_Ok) return std::nullopt;
        Bytes profile = profileOf(primary_.handle.get(), data_);
        std::optional<Picture> picture = decodeImage(primary_.context.get(), ImageItem{std::move(primary_.handle), id},
                                                     gated_.items, gated_.canvas);
        if (!picture) return std::nullopt;
        return StoredPicture{std::move(*picture), Orientation::AsStored, std::move(profile)};
    }

private:
    OpenedHeif(PictureHeader header, ByteView data, GatedItems gated, PrimaryImage primary)
        : OpenedPicture(header), data_(data), gated_(std::move(gated)), primary_(std::move(primary)) {}

    ByteView data_;
    GatedItems gated_;
    PrimaryImage primary_;
};

}  // namespace

// The gate and the library read the boxes in place: the file is read
// whole before either reads it.
std::unique_ptr<OpenedPicture> openHeif(PictureSource& source) {
    const std::optional<ByteView> whole = source.whole();
    return whole ? OpenedHeif::open(*whole) : nullptr;
}

std::optional<Picture> decodeHeif(ByteView data) { return decodeByOpening(openHeif, data); }

std::optional<HeifImage> decodeHeifThumbnail(ByteView data, std::int32_t leastSide) {
    const std::optional<GatedItems> gated = gateOf(data);
    if (!gated) return std::nullopt;
    const std::optional<PrimaryImage> primary = openPrimaryImage(data);
    if (!primary) return std::nullopt;
    const std::optional<ImageItem> thumbnail = thumbnailFor(primary->handle.get(), leastSide);
    if (!thumbnail) return std::nullopt;
    std::optional<Picture> picture = decodeImage(primary->context.get(), *thumbnail, gated->items, gated->canvas);
    if (!picture) return std::nullopt;
    return HeifImage{std::move(*picture), profileOf(primary->handle.get(), data)};
}
