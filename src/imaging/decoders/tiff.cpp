// TIFF through libtiff: the first page, in whatever layout and compression
// the library reads (RGB, grey, palette, 1 to 16 bits a sample, strips or
// tiles, LZW, Deflate, PackBits, JPEG and the others it was built with),
// turned by its RGBA interface into 8-bit blue, green, red and straight
// alpha, or read here for grey of the depths that interface leaves out;
// its rows as stored: the Orientation tag is left to the caller.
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
#include "imaging/formats/new_picture.h"
#include "imaging/formats/opened_picture.h"
#include "imaging/pixel_layout.h"
#include "platform/memory.h"

namespace {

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

// The data is in memory already, so the library reads it in place, as it
// reads a mapped file, within the size given here; it writes nothing to a
// file opened for reading. (libtiff 4.5 reads tiles wrongly through the
// read callback: it refuses every tile's byte count.)
int mapMemory(thandle_t handle, void** base, toff_t* size) {
    const MemoryFile& file = *static_cast<const MemoryFile*>(handle);
    *base = const_cast<std::uint8_t*>(file.data.data);
    *size = file.data.size;
    return 1;
}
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
Tiff openInMemory(MemoryFile& file) {
    silenceGlobalHandlers();
    const std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
    if (!options) return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), largestLibraryRequest);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), dropMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), dropMessage, nullptr);
    // "r": read only, the data mapped in place.
    return Tiff(TIFFClientOpenExt("memory", "r", &file, readFromMemory, refuseWrite, seekInMemory, closeMemory,
                                  memorySize, mapMemory, unmapNothing, options.get()));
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
    for (std::size_t at = 0; at < pixels.size(); at += bgraBytesPerPixel) {
        std::uint32_t abgr = 0;
        std::memcpy(&abgr, pixels.data() + at, sizeof abgr);
        std::uint32_t red = abgr & 0xFF;
        std::uint32_t green = (abgr >> 8) & 0xFF;
        std::uint32_t blue = (abgr >> 16) & 0xFF;
        const std::uint32_t alpha = abgr >> 24;
        if (premultiplied) {
            red = straightChannel(red, alpha);
            green = straightChannel(green, alpha);
            blue = straightChannel(blue, alpha);
        }
        std::uint8_t* pixel = pixels.data() + at;
        pixel[0] = static_cast<std::uint8_t>(blue);
        pixel[1] = static_cast<std::uint8_t>(green);
        pixel[2] = static_cast<std::uint8_t>(red);
        pixel[3] = static_cast<std::uint8_t>(alpha);
    }
}

// A grey page of one unsigned sample a pixel, 2 to 16 bits deep, packed
// first bit first (16-bit samples come in the machine's order).
struct DeepGrey {
    unsigned bits = 0;
    bool whiteIsZero = false;
};

std::optional<DeepGrey> deepGreyOf(TIFF* tiff) {
    std::uint16_t photometric = 0;
    std::uint16_t samples = 1;
    std::uint16_t bits = 1;
    std::uint16_t format = SAMPLEFORMAT_UINT;
    if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) != 1) return std::nullopt;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    if (!grey || samples != 1 || bits < 2 || bits > 16 || format != SAMPLEFORMAT_UINT) return std::nullopt;
    return DeepGrey{bits, photometric == PHOTOMETRIC_MINISWHITE};
}

// Whether libtiff's RGBA interface reads grey of this depth. It misplaces
// the rows of a 16-bit tile cut by the picture's edge (libtiff 4.5 steps
// over the rest of a tile's row in samples, not bytes), so tiled 16-bit
// grey is read here too.
bool readByTheRgbaInterface(const DeepGrey& grey, bool tiled) {
    if (grey.bits == 16) return !tiled;
    return grey.bits == 2 || grey.bits == 4 || grey.bits == 8;
}

// One sample of a row, as an 8-bit level: 16-bit samples keep their high
// byte, as the RGBA interface does; other depths are scaled from their
// largest value, as other viewers show them.
std::uint8_t levelOf(const std::uint8_t* packed, std::uint32_t index, unsigned bits) {
    if (bits == 16) {
        std::uint16_t value = 0;
        std::memcpy(&value, packed + std::size_t(index) * 2, sizeof value);
        return static_cast<std::uint8_t>(value >> 8);
    }
    std::uint32_t value = 0;
    const std::size_t first = std::size_t(index) * bits;
    for (std::size_t bit = first; bit < first + bits; ++bit) {
        value = (value << 1) | ((packed[bit / 8] >> (7 - bit % 8)) & 1);
    }
    const std::uint32_t largest = (1u << bits) - 1;
    return static_cast<std::uint8_t>((value * 255 + largest / 2) / largest);
}

// The count samples of a packed row, into opaque grey pixels.
void unpackGrey(const std::uint8_t* packed, const DeepGrey& grey, std::uint32_t count, std::uint8_t* pixels) {
    for (std::uint32_t i = 0; i < count; ++i, pixels += bgraBytesPerPixel) {
        std::uint8_t level = levelOf(packed, i, grey.bits);
        if (grey.whiteIsZero) level = static_cast<std::uint8_t>(255 - level);
        pixels[0] = pixels[1] = pixels[2] = level;
        pixels[3] = 255;
    }
}

// A buffer of the library's strip or tile size, within the bound on what
// the library itself may take.
Bytes blockBuffer(tmsize_t size) {
    if (size <= 0 || size > largestLibraryRequest || !memoryCanHold(std::size_t(size))) return {};
    return Bytes::tryOfSize(std::size_t(size));
}

bool readGreyRows(TIFF* tiff, const DeepGrey& grey, std::uint32_t width, std::uint32_t height, Bytes& pixels) {
    Bytes row = blockBuffer(TIFFScanlineSize(tiff));
    if (row.empty() || std::uint64_t(row.size()) * 8 < std::uint64_t(width) * grey.bits) return false;
    for (std::uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(tiff, row.data(), y, 0) != 1) return false;
        unpackGrey(row.data(), grey, width, pixels.data() + std::size_t(y) * width * bgraBytesPerPixel);
    }
    return true;
}

bool readGreyTiles(TIFF* tiff, const DeepGrey& grey, std::uint32_t width, std::uint32_t height, Bytes& pixels) {
    std::uint32_t tileWidth = 0;
    std::uint32_t tileHeight = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
    Bytes tile = blockBuffer(TIFFTileSize(tiff));
    const std::size_t tileRowBytes = (std::size_t(tileWidth) * grey.bits + 7) / 8;
    if (tile.empty() || tileWidth == 0 || tileHeight == 0 || tile.size() < tileRowBytes * tileHeight) return false;
    for (std::uint32_t top = 0; top < height; top += tileHeight) {
        for (std::uint32_t left = 0; left < width; left += tileWidth) {
            if (TIFFReadTile(tiff, tile.data(), left, top, 0, 0) < 0) return false;
            const std::uint32_t columns = std::min(tileWidth, width - left);
            for (std::uint32_t y = top; y < std::min(height, top + tileHeight); ++y) {
                unpackGrey(tile.data() + std::size_t(y - top) * tileRowBytes, grey, columns,
                           pixels.data() + (std::size_t(y) * width + left) * bgraBytesPerPixel);
            }
        }
    }
    return true;
}

std::uint32_t orientationTagOf(TIFF* tiff) {
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation);
    return orientation;
}

// The tag's values belong to the library until the file is closed.
Bytes profileOf(TIFF* tiff) {
    std::uint32_t size = 0;
    void* profile = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &size, &profile) != 1 || profile == nullptr) return {};
    if (!memoryCanHold(size)) return {};
    Bytes copy = Bytes::tryOfSize(size);
    if (!copy.empty()) std::memcpy(copy.data(), profile, size);
    return copy;
}

std::optional<Picture> decodeFirstPage(TIFF* tiff) {
    const std::optional<PictureSize> size = firstPageSize(tiff);
    if (!size || !isAcceptedPictureSize(size->width, size->height)) return std::nullopt;
    const auto width = static_cast<std::uint32_t>(size->width);
    const auto height = static_cast<std::uint32_t>(size->height);

    std::optional<Picture> picture = newPicture(PictureKind::Tiff, width, height);
    if (!picture) return std::nullopt;
    Bytes& pixels = picture->pixels;
    const std::optional<DeepGrey> grey = deepGreyOf(tiff);
    const bool tiled = TIFFIsTiled(tiff) != 0;
    RgbaImage rgba;
    if (grey && !readByTheRgbaInterface(*grey, tiled)) {
        const bool read = tiled ? readGreyTiles(tiff, *grey, width, height, pixels)
                                : readGreyRows(tiff, *grey, width, height, pixels);
        if (!read) return std::nullopt;
    } else if (rgba.begin(tiff)) {
        // The pixels as stored: the orientation is turned where every
        // picture's is, or kept when asked.
        rgba.image().req_orientation = rgba.image().orientation;
        // The buffer holds whole 32-bit pixels: malloc aligns it for them.
        auto* raster = reinterpret_cast<std::uint32_t*>(pixels.data());
        if (TIFFRGBAImageGet(&rgba.image(), raster, width, height) != 1) return std::nullopt;
        toStraightBgra(pixels, givesPremultipliedColours(rgba.image()));
    } else {
        return std::nullopt;
    }

    return picture;
}

// The first page, its headers read when the file is opened and its pixels
// from that same opening. The memory file stays where the handle reads it.
class OpenedTiff final : public OpenedPicture {
public:
    static std::unique_ptr<OpenedPicture> open(ByteView data) {
        auto file = std::make_unique<MemoryFile>(MemoryFile{data});
        Tiff tiff = openInMemory(*file);
        const std::optional<PictureSize> size = tiff ? firstPageSize(tiff.get()) : std::nullopt;
        if (!size) return nullptr;
        const PictureHeader header{*size, orientationFromTag(orientationTagOf(tiff.get()))};
        return std::unique_ptr<OpenedPicture>(new OpenedTiff(header, std::move(file), std::move(tiff)));
    }

    std::optional<StoredPicture> decode(bool) override {
        std::optional<Picture> picture = decodeFirstPage(tiff_.get());
        if (!picture) return std::nullopt;
        return StoredPicture{std::move(*picture), header().orientation, profileOf(tiff_.get())};
    }

private:
    OpenedTiff(PictureHeader header, std::unique_ptr<MemoryFile> file, Tiff tiff)
        : OpenedPicture(header), file_(std::move(file)), tiff_(std::move(tiff)) {}

    std::unique_ptr<MemoryFile> file_;
    Tiff tiff_;
};

}  // namespace

// The library reads the file in place, as a mapped file: it is read whole
// before the library opens it.
std::unique_ptr<OpenedPicture> openTiff(PictureSource& source) {
    const std::optional<ByteView> whole = source.whole();
    return whole ? OpenedTiff::open(*whole) : nullptr;
}

std::optional<Picture> decodeTiff(ByteView data) { return decodeByOpening(openTiff, data); }
