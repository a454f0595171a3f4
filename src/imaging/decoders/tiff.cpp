// TIFF through libtiff: the first page, in whatever layout and compression
// the library reads (RGB, grey, palette, 1 to 16 bits a sample, strips or
// tiles, LZW, Deflate, PackBits, JPEG and the others it was built with),
// turned by its RGBA interface into 8-bit blue, green, red and straight
// alpha, its rows as stored: the Orientation tag is left to the caller.
// The file is read from memory through callbacks that stay within the
// data; the library's messages go nowhere, and its failures come back as
// results.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <memory>
#include <optional>

#include <tiffio.h>

#include "imaging/decoders/decoders.h"
#include "imaging/limits.h"
#include "platform/memory.h"

namespace {

constexpr std::size_t bytesPerPixel = 4;  // blue, green, red, alpha

// The largest single buffer the library may ask for while reading: a
// strip, a tile or a tag's values. A whole decoded picture is allocated
// here, not by the library, so its buffers stay far below this.
constexpr tmsize_t largestLibraryRequest = tmsize_t(256) << 20;

// The data being read, and where the library stands in it.
struct MemoryFile {
    ByteView data;
    std::uint64_t position = 0;
};

tmsize_t readFromMemory(thandle_t handle, void* buffer, tmsize_t count) {
    MemoryFile& file = *static_cast<MemoryFile*>(handle);
    if (count <= 0 || file.position >= file.data.size) return 0;
    const std::uint64_t available = file.data.size - file.position;
    const std::size_t taken = static_cast<std::size_t>(std::min<std::uint64_t>(available, std::uint64_t(count)));
    std::memcpy(buffer, file.data.data + file.position, taken);
    file.position += taken;
    return static_cast<tmsize_t>(taken);
}

tmsize_t refuseWrite(thandle_t, void*, tmsize_t) { return -1; }

// A position past the end is allowed, as for a file; reads from it give
// nothing. A negative or overflowing one fails.
toff_t seekInMemory(thandle_t handle, toff_t offset, int whence) {
    MemoryFile& file = *static_cast<MemoryFile*>(handle);
    std::uint64_t base = 0;
    if (whence == SEEK_CUR) base = file.position;
    if (whence == SEEK_END) base = file.data.size;
    if (offset > UINT64_MAX - base || base + offset > UINT64_MAX / 2) return static_cast<toff_t>(-1);
    file.position = base + offset;
    return file.position;
}

int closeMemory(thandle_t) { return 0; }

toff_t memorySize(thandle_t handle) { return static_cast<MemoryFile*>(handle)->data.size; }

// No mapping: every read goes through readFromMemory.
int refuseMap(thandle_t, void**, toff_t*) { return 0; }
void unmapNothing(thandle_t, void*, toff_t) {}

// Swallows a message; returning 1 keeps it from the global handlers too.
int dropMessage(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The library's global handlers print to the standard error; the few
// messages not tied to an open file would reach them. Cleared once.
void silenceGlobalHandlers() {
    static const bool silenced = [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)silenced;
}

struct OptionsDeleter {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};
struct TiffDeleter {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using Tiff = std::unique_ptr<TIFF, TiffDeleter>;

// Opens the file in memory at its first directory, or null. The memory
// file must outlive the handle.
Tiff openTiff(MemoryFile& file) {
    silenceGlobalHandlers();
    const std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
    if (!options) return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), largestLibraryRequest);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), dropMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), dropMessage, nullptr);
    // "r": read only; "m": no mapping.
    return Tiff(TIFFClientOpenExt("memory", "rm", &file, readFromMemory, refuseWrite, seekInMemory, closeMemory,
                                  memorySize, refuseMap, unmapNothing, options.get()));
}

std::optional<PictureSize> firstPageSize(TIFF* tiff) {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) != 1 || TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) != 1) {
        return std::nullopt;
    }
    return PictureSize{width, height};
}

// The RGBA interface's state, ended on every path.
class RgbaImage {
public:
    RgbaImage() = default;
    RgbaImage(const RgbaImage&) = delete;
    RgbaImage& operator=(const RgbaImage&) = delete;
    ~RgbaImage() {
        if (begun_) TIFFRGBAImageEnd(&image_);
    }

    // Stops at the first damaged strip or tile instead of drawing around it.
    bool begin(TIFF* tiff) {
        char message[1024] = {};
        if (TIFFRGBAImageOK(tiff, message) != 1) return false;
        begun_ = TIFFRGBAImageBegin(&image_, tiff, 1, message) == 1;
        return begun_;
    }
    TIFFRGBAImage& image() { return image_; }

private:
    TIFFRGBAImage image_{};
    bool begun_ = false;
};

// Whether the interface gives colours with alpha multiplied in: it does so
// for colour pictures with alpha of either kind, but passes grey ones on as
// the file stores them, multiplied only when the file says so.
bool givesPremultipliedColours(const TIFFRGBAImage& image) {
    const bool grey = image.photometric == PHOTOMETRIC_MINISBLACK || image.photometric == PHOTOMETRIC_MINISWHITE;
    return !grey || image.alpha == EXTRASAMPLE_ASSOCALPHA;
}

// The interface writes each pixel as one 32-bit value, red in the low
// byte; the layout here is blue, green, red and straight alpha.
void toStraightBgra(Bytes& pixels, bool premultiplied) {
    for (std::size_t at = 0; at < pixels.size(); at += bytesPerPixel) {
        std::uint32_t abgr = 0;
        std::memcpy(&abgr, pixels.data() + at, sizeof abgr);
        std::uint32_t red = abgr & 0xFF;
        std::uint32_t green = (abgr >> 8) & 0xFF;
        std::uint32_t blue = (abgr >> 16) & 0xFF;
        const std::uint32_t alpha = abgr >> 24;
        if (premultiplied && alpha != 0 && alpha != 255) {
            red = std::min<std::uint32_t>(255, (red * 255 + alpha / 2) / alpha);
            green = std::min<std::uint32_t>(255, (green * 255 + alpha / 2) / alpha);
            blue = std::min<std::uint32_t>(255, (blue * 255 + alpha / 2) / alpha);
        }
        std::uint8_t* pixel = pixels.data() + at;
        pixel[0] = static_cast<std::uint8_t>(blue);
        pixel[1] = static_cast<std::uint8_t>(green);
        pixel[2] = static_cast<std::uint8_t>(red);
        pixel[3] = static_cast<std::uint8_t>(alpha);
    }
}

}  // namespace

std::optional<PictureSize> readTiffSize(ByteView data) {
    MemoryFile file{data};
    const Tiff tiff = openTiff(file);
    if (!tiff) return std::nullopt;
    return firstPageSize(tiff.get());
}

std::uint32_t tiffOrientationTag(ByteView data) {
    MemoryFile file{data};
    const Tiff tiff = openTiff(file);
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    if (tiff) TIFFGetField(tiff.get(), TIFFTAG_ORIENTATION, &orientation);
    return orientation;
}

// The tag's values belong to the library until the file is closed.
Bytes tiffProfile(ByteView data) {
    MemoryFile file{data};
    const Tiff tiff = openTiff(file);
    std::uint32_t size = 0;
    void* profile = nullptr;
    if (!tiff || TIFFGetField(tiff.get(), TIFFTAG_ICCPROFILE, &size, &profile) != 1 || profile == nullptr) return {};
    if (!memoryCanHold(size)) return {};
    Bytes copy = Bytes::tryOfSize(size);
    if (!copy.empty()) std::memcpy(copy.data(), profile, size);
    return copy;
}

std::optional<Picture> decodeTiff(ByteView data) {
    MemoryFile file{data};
    const Tiff tiff = openTiff(file);
    if (!tiff) return std::nullopt;
    const std::optional<PictureSize> size = firstPageSize(tiff.get());
    if (!size || !isAcceptedPictureSize(size->width, size->height)) return std::nullopt;
    const auto width = static_cast<std::uint32_t>(size->width);
    const auto height = static_cast<std::uint32_t>(size->height);

    RgbaImage rgba;
    if (!rgba.begin(tiff.get())) return std::nullopt;
    // The pixels as stored: the orientation is turned where every
    // picture's is, or kept when asked.
    rgba.image().req_orientation = rgba.image().orientation;
    const std::size_t bytes = std::size_t(width) * height * bytesPerPixel;
    if (!memoryCanHold(bytes)) return std::nullopt;
    Bytes pixels = Bytes::tryOfSize(bytes);
    if (pixels.empty()) return std::nullopt;
    // The buffer holds whole 32-bit pixels: malloc aligns it for them.
    auto* raster = reinterpret_cast<std::uint32_t*>(pixels.data());
    if (TIFFRGBAImageGet(&rgba.image(), raster, width, height) != 1) return std::nullopt;
    toStraightBgra(pixels, givesPremultipliedColours(rgba.image()));

    Picture picture;
    picture.kind = PictureKind::Tiff;
    picture.width = static_cast<std::int32_t>(width);
    picture.height = static_cast<std::int32_t>(height);
    picture.pixels = std::move(pixels);
    return picture;
}
