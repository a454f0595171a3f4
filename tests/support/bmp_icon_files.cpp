/*
 * Builds BMP files, icon images and icon files byte by byte from descriptions, every multi-byte
 * value little-endian. writeBmp writes the file header, the info header, the palette, an optional
 * gap and the pixel rows, then patches the file size in once all bytes exist. writeIconFile builds
 * each image with writeIconImage first, so its directory can give each image's size and running
 * offset. Optional description fields replace computed header values, so a header can disagree
 * with what the file holds. The pattern helpers supply palettes, index grids, colour grids and
 * checkerboard masks for icon images.
 */
#include "support/bmp_icon_files.h"

#include <algorithm>
#include <cstdlib>

namespace bmp_icon_files {
namespace {

// Sizes of the BMP file header, the info header, the icon file header and each icon directory
// entry.
constexpr std::size_t fileHeaderSize = 14;
constexpr std::size_t infoHeaderSize = 40;
constexpr std::size_t iconHeaderSize = 6;
constexpr std::size_t iconEntrySize = 16;
constexpr std::uint8_t gapFiller = 0xEE;

// Low byte first, so 0x1234 becomes 34 12; bits above the low 16 are dropped.
void putU16(FileBytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Two halves, low half first: 0x11223344 becomes 44 33 22 11.
void putU32(FileBytes& out, std::uint32_t value) {
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

// BMP rows take a multiple of 4 bytes: 3 pixels at 24 bits are 9 bytes, padded to 12.
void padTo4(FileBytes& row) {
    while (row.size() % 4 != 0) row.push_back(0);
}

// One row of values at bitCount bits each: packed from the high bits of each
// byte below 8 bits, else as little-endian bytes (nothing for 0 bits).
FileBytes packRow(const std::uint32_t* values, std::size_t count, std::uint16_t bitCount) {
    FileBytes row;
    // Each value takes bitCount / 8 bytes, rounded down, so 12 bits give one byte; at 32 bits the
    // top byte of 0xAARRGGBB goes last.
    if (bitCount >= 8) {
        for (std::size_t x = 0; x < count; ++x) {
            const std::uint64_t value = values[x];
            for (unsigned byte = 0; byte < bitCount / 8u; ++byte) {
                // Shifting a 64-bit value by 64 or more is undefined, so bytes past the eighth are
                // written as zero.
                row.push_back(byte < 8 ? static_cast<std::uint8_t>(value >> (8 * byte)) : 0);
            }
        }
        return row;
    }
    // Starting full makes the first value open a new byte, so row.back() exists before the first
    // OR.
    unsigned used = 8;
    for (std::size_t x = 0; x < count && bitCount > 0; ++x) {
        if (used + bitCount > 8) {
            row.push_back(0);
            used = 0;
        }
        used += bitCount;
        // The first value lands in the high bits: at 4 bits, values 1 and 2 give 0x12; at 3 bits,
        // a third value starts a new byte since 9 bits would not fit.
        row.back() |= static_cast<std::uint8_t>((values[x] & ((1u << bitCount) - 1)) << (8 - used));
    }
    return row;
}

void putPalette(FileBytes& out, const std::vector<std::uint32_t>& palette) {
    // The high byte is cleared, so 0x00RRGGBB goes out as B, G, R, 0.
    for (const std::uint32_t colour : palette) putU32(out, colour & 0x00FFFFFF);
}

// The rows of a top-row-first pixel grid, in file order, each padded.
// Pixels that do not cover the whole grid are written as whole rows in the
// order given, so a header may claim far more than the file holds.
void putRows(FileBytes& out, const std::vector<std::uint32_t>& pixels, std::size_t width, std::size_t height,
             std::uint16_t bitCount, bool bottomUp, bool padLastRow) {
    // A partial pixel list gives only whole rows: width 4 and 10 pixels write 2 rows, top first,
    // and drop the last 2 pixels.
    const bool complete = width != 0 && pixels.size() == width * height;
    const std::size_t rows = width == 0 ? 0 : complete ? height : pixels.size() / width;
    for (std::size_t fileRow = 0; fileRow < rows; ++fileRow) {
        // Bottom-up files start from the grid's last row.
        const std::size_t row = complete && bottomUp ? height - 1 - fileRow : fileRow;
        FileBytes bytes = packRow(pixels.data() + row * width, width, bitCount);
        // Without padLastRow the final row stays short, so the file ends before its padded size.
        if (padLastRow || fileRow + 1 < rows) padTo4(bytes);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
}

void putInfoHeader(FileBytes& out, std::uint32_t size, std::int32_t width, std::int32_t height,
                   std::uint16_t bitCount, std::uint32_t compression, std::uint32_t coloursUsed) {
    putU32(out, size);
    putU32(out, static_cast<std::uint32_t>(width));
    putU32(out, static_cast<std::uint32_t>(height));
    putU16(out, 1);  // planes
    putU16(out, bitCount);
    putU32(out, compression);
    putU32(out, 0);  // image size
    putU32(out, 2835);  // 72 dots an inch, both ways
    putU32(out, 2835);
    putU32(out, coloursUsed);
    putU32(out, 0);  // colours important
    // A larger header size is zero-filled; a smaller one still gets all 40 bytes.
    out.resize(out.size() + (size > infoHeaderSize ? size - infoHeaderSize : 0), 0);
}

// One byte holds a side, 0 standing for 256; 300 also gives 0, 48 gives 48.
std::uint8_t sideByte(std::int32_t side) { return side >= 256 ? 0 : static_cast<std::uint8_t>(side); }

std::uint8_t colourCountByte(std::uint16_t bitCount) {
    // Paletted depths give their colour count, 4 bits giving 16; 8 bits and more give 0, as 256
    // does not fit a byte.
    return bitCount < 8 ? static_cast<std::uint8_t>(1u << bitCount) : 0;
}

}  // namespace

FileBytes writeBmp(const BmpDescription& description) {
    // A negative height means top-down rows; a positive one sets bottom-up below.
    const std::size_t width = static_cast<std::size_t>(std::llabs(description.width));
    const std::size_t height = static_cast<std::size_t>(std::llabs(description.height));
    // With the 40-byte header, two palette entries and no gap: 14 + 40 + 8 = 62. The max matches
    // putInfoHeader writing at least 40 bytes.
    const std::size_t pixelStart =
        fileHeaderSize + std::max<std::size_t>(description.infoHeaderSize, infoHeaderSize) +
        4 * description.palette.size() + description.gapBeforePixels;

    FileBytes out;
    out.push_back('B');
    out.push_back('M');
    // The real size goes into bytes 2 to 5 once every byte is written.
    putU32(out, 0);  // file size, patched below
    putU32(out, 0);  // reserved
    putU32(out, description.pixelOffsetField.value_or(static_cast<std::uint32_t>(pixelStart)));
    putInfoHeader(out, description.infoHeaderSize, description.width, description.height, description.bitCount,
                  description.compression, description.coloursUsedField);
    putPalette(out, description.palette);
    out.resize(out.size() + description.gapBeforePixels, gapFiller);
    putRows(out, description.pixels, width, height, description.bitCount, description.height > 0,
            description.padLastRow);
    const auto fileSize = static_cast<std::uint32_t>(out.size());
    for (int i = 0; i < 4; ++i) out[2 + i] = static_cast<std::uint8_t>(fileSize >> (8 * i));
    return out;
}

FileBytes solidBitmap(std::int32_t width, std::int32_t height, std::uint32_t rgb) {
    BmpDescription description;
    description.width = width;
    description.height = height;
    // Each pixel gets alpha 0xFF above its colour.
    description.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFF000000u | rgb);
    return writeBmp(description);
}

FileBytes writeIconImage(const IconImageDescription& description) {
    // A PNG image is stored whole in place of a bitmap.
    if (!description.png.empty()) return description.png;
    const auto width = static_cast<std::size_t>(description.width);
    const auto height = static_cast<std::size_t>(description.height);
    FileBytes out;
    // The height field counts colour rows and mask rows together by default, so a 16 x 16 image
    // says 32.
    putInfoHeader(out, description.headerSize, description.width,
                  description.heightField.value_or(2 * description.height), description.bitCount,
                  description.compression, description.coloursUsedField);
    putPalette(out, description.palette);
    putRows(out, description.pixels, width, height, description.bitCount, true, true);
    // The mask covers the rows the pixels cover.
    std::vector<std::uint32_t> maskBits(description.pixels.size(), 0);
    for (std::size_t i = 0; i < maskBits.size() && i < description.mask.size(); ++i) {
        maskBits[i] = description.mask[i] != 0 ? 1 : 0;
    }
    putRows(out, maskBits, width, height, 1, true, true);
    return out;
}

FileBytes writeIconFile(const IconFileDescription& description) {
    std::vector<FileBytes> images;
    for (const IconEntryDescription& entry : description.entries) images.push_back(writeIconImage(entry.image));

    FileBytes out;
    putU16(out, description.reserved);
    putU16(out, description.type);
    putU16(out, description.countField.value_or(static_cast<std::uint16_t>(description.entries.size())));
    // The first image follows the header and all entries: 3 entries put it at 6 + 48 = 54.
    std::size_t imageOffset = iconHeaderSize + iconEntrySize * description.entries.size();
    for (std::size_t i = 0; i < description.entries.size(); ++i) {
        const IconEntryDescription& entry = description.entries[i];
        const IconImageDescription& image = entry.image;
        out.push_back(entry.widthByte.value_or(sideByte(image.width)));
        out.push_back(entry.heightByte.value_or(sideByte(image.height)));
        out.push_back(entry.colourCountByte.value_or(colourCountByte(image.bitCount)));
        out.push_back(0);  // reserved
        // Type 2 files put hot spot coordinates where planes and bit count would be.
        if (description.type == 2) {
            putU32(out, 0);  // hot spot x and y
        } else {
            putU16(out, 1);  // planes
            putU16(out, image.bitCount);
        }
        // Overridden size or offset fields do not move the running offset, which follows the real
        // image sizes.
        putU32(out, entry.sizeField.value_or(static_cast<std::uint32_t>(images[i].size())));
        putU32(out, entry.offsetField.value_or(static_cast<std::uint32_t>(imageOffset)));
        imageOffset += images[i].size();
    }
    for (const FileBytes& image : images) out.insert(out.end(), image.begin(), image.end());
    return out;
}

std::vector<std::uint32_t> distinctPalette(std::size_t count) {
    std::vector<std::uint32_t> palette;
    for (std::size_t i = 0; i < count; ++i) {
        // Grey repeats every 256 entries; since 37 is odd, the blue byte differs for each of 256
        // indices, index 1 giving 0x010130.
        const auto grey = static_cast<std::uint32_t>(i & 0xFF);
        const auto blue = static_cast<std::uint32_t>((i * 37 + 11) & 0xFF);
        palette.push_back(grey << 16 | grey << 8 | blue);
    }
    return palette;
}

std::vector<std::uint32_t> indexPattern(std::int32_t width, std::int32_t height, std::uint32_t period) {
    std::vector<std::uint32_t> pixels;
    for (std::int32_t y = 0; y < height; ++y) {
        // Index (x + 3y) mod period: with period 4, row 1 starts at 3, 0, 1.
        for (std::int32_t x = 0; x < width; ++x) pixels.push_back(static_cast<std::uint32_t>(x + 3 * y) % period);
    }
    return pixels;
}

std::vector<std::uint32_t> colourPattern(std::int32_t width, std::int32_t height) {
    std::vector<std::uint32_t> pixels;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const auto red = static_cast<std::uint32_t>(x * 40 + 7) & 0xFF;
            const auto green = static_cast<std::uint32_t>(y * 50 + 3) & 0xFF;
            const auto blue = static_cast<std::uint32_t>(x * 11 + y * 13 + 100) & 0xFF;
            pixels.push_back(0xFF000000u | red << 16 | green << 8 | blue);
        }
    }
    return pixels;
}

IconImageDescription patternedIconImage(std::int32_t width, std::int32_t height, std::uint16_t bitCount) {
    IconImageDescription image;
    image.width = width;
    image.height = height;
    image.bitCount = bitCount;
    // Depths up to 8 bits get a full palette of 2^bitCount entries and index pixels; deeper ones
    // get direct colours.
    if (bitCount <= 8) {
        const std::uint32_t entries = 1u << bitCount;
        image.palette = distinctPalette(entries);
        image.pixels = indexPattern(width, height, entries);
    } else {
        image.pixels = colourPattern(width, height);
    }
    for (std::int32_t y = 0; y < height; ++y) {
        // Checkerboard mask, the top-left pixel set.
        for (std::int32_t x = 0; x < width; ++x) image.mask.push_back((x + y) % 2 == 0 ? 1 : 0);
    }
    return image;
}

}  // namespace bmp_icon_files
