/*
 * Builds WebP and TIFF files in memory for the tests. Still WebPs come from libwebp's encoder
 * writing into a memory writer; extended and animated WebPs are put together by hand from RIFF
 * chunks (VP8X, ICCP, ANIM, ANMF, EXIF) around the chunks of lossless stills, using little-endian
 * put helpers and an even pad after each chunk. TIFFs go through libtiff opened on a client handle
 * backed by a growing byte vector, with the samples of each strip or tile packed by block at 8, 12
 * or 16 bits. Failures from either library are thrown as runtime_error.
 */
#include "support/webp_tiff_files.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <tiffio.h>
#include <webp/encode.h>

namespace webp_tiff_files {

// ---------------------------------------------------------------- WebP

RgbaPixels rgbaPattern(int width, int height, bool withAlpha) {
    RgbaPixels pixels{width, height, {}};
    pixels.samples.reserve(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int i = y * width + x;
            // Red ramps across, green down, blue steps by 37 a pixel and alpha counts the index,
            // or stays 255; max(1, n - 1) keeps a one-pixel side from dividing by zero. E.g. width
            // 3: x 0, 1, 2 give red 0, 127, 255.
            pixels.samples.push_back(static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1)));
            pixels.samples.push_back(static_cast<std::uint8_t>(y * 255 / std::max(1, height - 1)));
            pixels.samples.push_back(static_cast<std::uint8_t>(i * 37 % 256));
            pixels.samples.push_back(withAlpha ? static_cast<std::uint8_t>(i % 256) : 255);
        }
    }
    return pixels;
}

namespace {

// Owns the memory writer: it is set up on construction and cleared on destruction, so the encoded
// bytes are released even when encodeWebP throws.
struct MemoryWriter {
    MemoryWriter() { WebPMemoryWriterInit(&writer); }
    ~MemoryWriter() { WebPMemoryWriterClear(&writer); }
    WebPMemoryWriter writer;
};

FileBytes encodeWebP(const RgbaPixels& pixels, bool lossless, int quality) {
    WebPConfig config;
    if (WebPConfigInit(&config) == 0) throw std::runtime_error("WebPConfigInit");
    config.lossless = lossless ? 1 : 0;
    // exact keeps the RGB of fully transparent pixels in lossless mode rather than letting the
    // encoder alter them, so a round trip can compare every byte.
    config.exact = lossless ? 1 : 0;
    config.quality = static_cast<float>(quality);
    WebPPicture picture;
    if (WebPPictureInit(&picture) == 0) throw std::runtime_error("WebPPictureInit");
    picture.use_argb = 1;
    picture.width = pixels.width;
    picture.height = pixels.height;
    MemoryWriter memory;
    picture.writer = WebPMemoryWrite;
    // WebPMemoryWrite appends each encoded piece to the writer reached through custom_ptr.
    picture.custom_ptr = &memory.writer;
    // The stride is width times 4, so samples must hold rows packed with no padding.
    const bool imported = WebPPictureImportRGBA(&picture, pixels.samples.data(), pixels.width * 4) != 0;
    const bool encoded = imported && WebPEncode(&config, &picture) != 0;
    // The picture is freed before the throw so both paths release it; the memory writer clears
    // itself.
    WebPPictureFree(&picture);
    if (!encoded) throw std::runtime_error("WebPEncode");
    // Copies out the encoded bytes before memory's destructor clears them.
    return FileBytes(memory.writer.mem, memory.writer.mem + memory.writer.size);
}

// Little-endian writers, as RIFF needs; put24 keeps only the low three bytes, so a value of 2^24
// or more loses its top byte.
void put16(FileBytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void put24(FileBytes& out, std::uint32_t value) {
    put16(out, value);
    out.push_back(static_cast<std::uint8_t>(value >> 16));
}
void put32(FileBytes& out, std::uint32_t value) {
    put16(out, value);
    put16(out, value >> 16);
}

// A RIFF chunk: four-letter type, payload size not counting the pad, payload, then one zero byte
// when the size is odd so the next chunk starts even. E.g. a 5-byte payload takes 4 + 4 + 5 + 1 =
// 14 bytes.
void appendChunk(FileBytes& out, const char* type, const FileBytes& payload) {
    out.insert(out.end(), type, type + 4);
    put32(out, static_cast<std::uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    if (payload.size() % 2 != 0) out.push_back(0);
}

// The file of a WebP's chunks.
FileBytes riffOf(const FileBytes& chunks) {
    FileBytes file = {'R', 'I', 'F', 'F'};
    // The RIFF size counts the WEBP tag and all chunks but not its first eight bytes: 100 bytes of
    // chunks give 104.
    put32(file, static_cast<std::uint32_t>(4 + chunks.size()));
    file.insert(file.end(), {'W', 'E', 'B', 'P'});
    file.insert(file.end(), chunks.begin(), chunks.end());
    return file;
}

}  // namespace

// In lossless mode libwebp takes quality as compression effort, not fidelity.
FileBytes writeLosslessWebP(const RgbaPixels& pixels) { return encodeWebP(pixels, true, 100); }

FileBytes writeLossyWebP(const RgbaPixels& pixels, int quality) { return encodeWebP(pixels, false, quality); }

FileBytes writeAnimatedWebP(const std::vector<RgbaPixels>& frames) {
    std::vector<AnimationFrame> whole;
    // Each frame keeps only its pixels, other members at their defaults; the canvas takes the
    // first frame's size, and at(0) throws on an empty list.
    for (const RgbaPixels& pixels : frames) whole.push_back({pixels});
    return writeAnimatedWebP(whole, frames.at(0).width, frames.at(0).height);
}

FileBytes writeAnimatedWebP(const std::vector<AnimationFrame>& frames, int canvasWidth, int canvasHeight) {
    return writeAnimatedWebPWith(frames, canvasWidth, canvasHeight, {}, {});
}

namespace {

// The chunks of a lossless still (its VP8L chunk alone) with the second half
// of the bitstream left out: the header still reads, the pixels do not.
FileBytes cutShortChunks(const FileBytes& chunks) {
    if (chunks.size() < 8 || std::memcmp(chunks.data(), "VP8L", 4) != 0) throw std::runtime_error("not VP8L");
    // Reads the VP8L chunk's little-endian size, keeps the first half of its bitstream and rewraps
    // it, so the declared size matches the shortened payload. E.g. 301 bytes keep 150.
    const std::uint32_t length = chunks[4] | chunks[5] << 8 | chunks[6] << 16 | std::uint32_t(chunks[7]) << 24;
    const FileBytes half(chunks.begin() + 8, chunks.begin() + 8 + length / 2);
    FileBytes cut;
    appendChunk(cut, "VP8L", half);
    return cut;
}

}  // namespace

FileBytes writeAnimatedWebPWith(const std::vector<AnimationFrame>& frames, int canvasWidth, int canvasHeight,
                                const FileBytes& profile, const FileBytes& exif) {
    FileBytes chunks;
    FileBytes header;
    // animation, alpha, ICC profile, EXIF
    header.push_back(0x02 | 0x10 | (profile.empty() ? 0 : 0x20) | (exif.empty() ? 0 : 0x08));
    // Three reserved bytes follow the flags, then canvas width and height less one, 24 bits each,
    // so a 1 x 1 canvas stores 0 and 0.
    put24(header, 0);
    put24(header, static_cast<std::uint32_t>(canvasWidth - 1));
    put24(header, static_cast<std::uint32_t>(canvasHeight - 1));
    appendChunk(chunks, "VP8X", header);
    // Chunks go in the extended layout's order: VP8X, ICCP, ANIM, the frames, then EXIF last.
    if (!profile.empty()) appendChunk(chunks, "ICCP", profile);
    FileBytes animation;
    put32(animation, 0x00000000);  // background: transparent
    put16(animation, 0);           // loop for ever
    appendChunk(chunks, "ANIM", animation);
    // A frame the same as the one before is encoded once: a long run of
    // them stays quick to make.
    const RgbaPixels* encoded = nullptr;
    // still holds the last encoded file; encoded points into frames, which outlive the loop, so
    // comparing the next frame with it stays valid.
    FileBytes still;
    for (const AnimationFrame& frame : frames) {
        // Height needn't be compared: equal samples at equal width already fix the number of rows.
        if (encoded == nullptr || encoded->width != frame.pixels.width || encoded->samples != frame.pixels.samples) {
            still = writeLosslessWebP(frame.pixels);
            encoded = &frame.pixels;
        }
        FileBytes payload;
        // ANMF stores offsets halved, so an odd offset is stored as the even one below: x 5 is
        // written as 2, placed at 4.
        put24(payload, static_cast<std::uint32_t>(frame.x / 2));
        put24(payload, static_cast<std::uint32_t>(frame.y / 2));
        put24(payload, static_cast<std::uint32_t>(frame.pixels.width - 1));
        put24(payload, static_cast<std::uint32_t>(frame.pixels.height - 1));
        put24(payload, frame.duration);
        // Bit 1 set means do not blend and bit 0 means dispose to background; a blending frame
        // left in place writes 0.
        payload.push_back(static_cast<std::uint8_t>((frame.blend ? 0 : 0x02) | (frame.disposeToBackground ? 0x01 : 0)));
        // Dropping the still's 12-byte RIFF header leaves its VP8L chunk to sit inside ANMF.
        const FileBytes stillChunks(still.begin() + 12, still.end());  // without the RIFF header
        const FileBytes frameChunks = frame.cutShort ? cutShortChunks(stillChunks) : stillChunks;
        payload.insert(payload.end(), frameChunks.begin(), frameChunks.end());
        appendChunk(chunks, "ANMF", payload);
    }
    if (!exif.empty()) appendChunk(chunks, "EXIF", exif);
    return riffOf(chunks);
}

RgbaPixels solidRgba(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                     std::uint8_t alpha) {
    RgbaPixels pixels{width, height, {}};
    // width times height copies of the same four bytes; a zero or negative size gives none.
    for (int i = 0; i < width * height; ++i) pixels.samples.insert(pixels.samples.end(), {red, green, blue, alpha});
    return pixels;
}

FileBytes writeLosslessWebPWith(const RgbaPixels& pixels, const FileBytes& profile, const FileBytes& exif) {
    FileBytes chunks;
    FileBytes header;
    header.push_back(0x10 | (profile.empty() ? 0 : 0x20) | (exif.empty() ? 0 : 0x08));  // alpha, ICC, EXIF
    // Unlike the animated header there is no animation flag, and the alpha flag is set whatever
    // the pixels hold.
    put24(header, 0);
    put24(header, static_cast<std::uint32_t>(pixels.width - 1));
    put24(header, static_cast<std::uint32_t>(pixels.height - 1));
    appendChunk(chunks, "VP8X", header);
    if (!profile.empty()) appendChunk(chunks, "ICCP", profile);
    const FileBytes still = writeLosslessWebP(pixels);
    chunks.insert(chunks.end(), still.begin() + 12, still.end());  // its chunks, without the RIFF header
    if (!exif.empty()) appendChunk(chunks, "EXIF", exif);
    return riffOf(chunks);
}

// ---------------------------------------------------------------- TIFF

int tiffChannels(TiffColours colours) {
    // Samples per pixel for each colour kind; a palette pixel is one index. The final 0 is reached
    // only for a value outside the enum.
    switch (colours) {
    case TiffColours::Grey:
    case TiffColours::Palette: return 1;
    case TiffColours::GreyAlpha: return 2;
    case TiffColours::Rgb: return 3;
    case TiffColours::Rgba: return 4;
    }
    return 0;
}

TiffDescription rgbTiffOf(const RgbaPixels& pixels) {
    TiffDescription d;
    d.width = pixels.width;
    d.height = pixels.height;
    for (std::size_t i = 0; i < pixels.samples.size(); ++i) {
        // Drops every fourth sample, the alpha, keeping red, green and blue in order; other fields
        // keep TiffDescription's defaults.
        if (i % 4 != 3) d.samples.push_back(pixels.samples[i]);
    }
    return d;
}

namespace {

// The growing file the writer writes into.
struct GrowingFile {
    // bytes grows on any write past its end; position may lie beyond the end after a seek, and the
    // next write's resize fills the gap with zeros.
    FileBytes bytes;
    std::uint64_t position = 0;
};

tmsize_t readGrowing(thandle_t handle, void* buffer, tmsize_t count) {
    GrowingFile& file = *static_cast<GrowingFile*>(handle);
    // A read at or past the end gives 0 bytes; otherwise it takes what remains, up to count.
    if (file.position >= file.bytes.size()) return 0;
    const std::size_t taken = std::min<std::size_t>(std::size_t(count), file.bytes.size() - file.position);
    std::memcpy(buffer, file.bytes.data() + file.position, taken);
    file.position += taken;
    return static_cast<tmsize_t>(taken);
}

tmsize_t writeGrowing(thandle_t handle, void* buffer, tmsize_t count) {
    GrowingFile& file = *static_cast<GrowingFile*>(handle);
    // A write past the end grows the vector first, and every write reports the whole count done.
    const std::size_t end = file.position + std::size_t(count);
    if (file.bytes.size() < end) file.bytes.resize(end);
    std::memcpy(file.bytes.data() + file.position, buffer, std::size_t(count));
    file.position = end;
    return count;
}

toff_t seekGrowing(thandle_t handle, toff_t offset, int whence) {
    GrowingFile& file = *static_cast<GrowingFile*>(handle);
    // SEEK_SET leaves offset as given; the others add the current position or the size.
    if (whence == SEEK_CUR) offset += file.position;
    if (whence == SEEK_END) offset += file.bytes.size();
    file.position = offset;
    return offset;
}

int closeGrowing(thandle_t) { return 0; }
toff_t sizeGrowing(thandle_t handle) { return static_cast<GrowingFile*>(handle)->bytes.size(); }
// Returning 0 from the map hook refuses mapping, so libtiff goes through readGrowing instead.
int mapNothing(thandle_t, void**, toff_t*) { return 0; }
void unmapNothing(thandle_t, void*, toff_t) {}

std::uint16_t photometricOf(TiffColours colours) {
    switch (colours) {
    case TiffColours::Grey:
    case TiffColours::GreyAlpha: return PHOTOMETRIC_MINISBLACK;
    case TiffColours::Rgb:
    case TiffColours::Rgba: return PHOTOMETRIC_RGB;
    case TiffColours::Palette: return PHOTOMETRIC_PALETTE;
    }
    return PHOTOMETRIC_RGB;
}

std::uint16_t compressionOf(TiffCompression compression) {
    switch (compression) {
    case TiffCompression::None: return COMPRESSION_NONE;
    case TiffCompression::Lzw: return COMPRESSION_LZW;
    case TiffCompression::Deflate: return COMPRESSION_ADOBE_DEFLATE;
    case TiffCompression::PackBits: return COMPRESSION_PACKBITS;
    case TiffCompression::Jpeg: return COMPRESSION_JPEG;
    }
    return COMPRESSION_NONE;
}

// The samples of rows [top, top + rows) and columns [left, left + columns)
// at the file's depth, zeros outside the picture, as one tile or strip.
// A 12-bit sample holds the 8-bit value scaled to 4095, rounded.
std::uint16_t twelveBitsOf(std::uint8_t value) { return static_cast<std::uint16_t>((value * 4095 + 127) / 255); }

std::vector<std::uint8_t> block(const TiffDescription& d, int left, int top, int columns, int rows) {
    const int channels = tiffChannels(d.colours);
    // Each row starts on a byte: 12-bit samples are packed, first bit first.
    const std::size_t rowBytes = (std::size_t(columns) * channels * d.bitsPerSample + 7) / 8;
    // The buffer starts zeroed, so samples outside the picture stay 0 and the 12-bit path can OR
    // its bits in. E.g. 5 columns of RGB at 12 bits make 180 bits, 23 bytes a row.
    std::vector<std::uint8_t> out(rowBytes * rows);
    for (int y = top; y < top + rows; ++y) {
        std::uint8_t* row = &out[std::size_t(y - top) * rowBytes];
        std::size_t bit = 0;
        for (int x = left; x < left + columns; ++x) {
            for (int c = 0; c < channels; ++c, bit += std::size_t(d.bitsPerSample)) {
                // bit still advances past samples outside the picture, so an edge tile or strip
                // keeps its full width with zero padding.
                if (x >= d.width || y >= d.height) continue;
                const std::uint8_t value = d.samples[(std::size_t(y) * d.width + x) * channels + c];
                if (d.bitsPerSample == 8) {
                    row[bit / 8] = value;
                } else if (d.bitsPerSample == 16) {
                    // Multiplying by 257 spreads 0..255 over 0..65535: 255 becomes 65535.
                    const std::uint16_t wide = static_cast<std::uint16_t>(value * 257);
                    std::memcpy(&row[bit / 8], &wide, 2);  // the writer takes native order
                } else {
                    // E.g. 255 gives (255 * 4095 + 127) / 255 = 4095, and 128 gives 2056.
                    const std::uint16_t twelve = twelveBitsOf(value);
                    for (int b = 0; b < 12; ++b) {
                        // Most significant bit first into each byte's high bits: a sample starting
                        // at bit 12 fills the low nibble of byte 1 and all of byte 2.
                        if ((twelve >> (11 - b)) & 1) row[(bit + b) / 8] |= std::uint8_t(0x80 >> ((bit + b) % 8));
                    }
                }
            }
        }
    }
    return out;
}

// Closing through TIFFClose also calls closeGrowing; with the unique_ptr, a throw while writing
// still closes the handle.
struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

}  // namespace

FileBytes writeTiff(const TiffDescription& d) {
    GrowingFile file;
    // libtiff's mode letters: b asks for big-endian byte order, 8 for BigTIFF.
    std::string mode = "w";
    if (d.bigEndian) mode += "b";
    if (d.bigTiff) mode += "8";
    {
        // The handle is the GrowingFile; the inner scope makes TIFFClose run and flush the
        // directory into file.bytes before those bytes are returned.
        std::unique_ptr<TIFF, TiffCloser> tiff(TIFFClientOpen("memory", mode.c_str(), &file, readGrowing, writeGrowing,
                                                              seekGrowing, closeGrowing, sizeGrowing, mapNothing,
                                                              unmapNothing));
        if (!tiff) throw std::runtime_error("TIFFClientOpen");
        TIFF* t = tiff.get();
        const int channels = tiffChannels(d.colours);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(d.width));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(d.height));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, std::uint16_t(d.bitsPerSample));
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(channels));
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometricOf(d.colours));
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_COMPRESSION, compressionOf(d.compression));
        TIFFSetField(t, TIFFTAG_ORIENTATION, d.orientation);
        if (!d.profile.empty()) {
            TIFFSetField(t, TIFFTAG_ICCPROFILE, std::uint32_t(d.profile.size()), d.profile.data());
        }
        if (d.colours == TiffColours::GreyAlpha || d.colours == TiffColours::Rgba) {
            // One extra sample marked as unassociated alpha, the one GreyAlpha and Rgba carry
            // beyond their colours.
            const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
            TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
        }
        if (d.colours == TiffColours::Palette) {
            // The colour map takes 256 sixteen-bit entries per channel for 8-bit indices, so
            // palette is read as 768 bytes, each scaled by 257.
            std::vector<std::uint16_t> red(256), green(256), blue(256);
            for (int i = 0; i < 256; ++i) {
                red[i] = static_cast<std::uint16_t>(d.palette[3 * i] * 257);
                green[i] = static_cast<std::uint16_t>(d.palette[3 * i + 1] * 257);
                blue[i] = static_cast<std::uint16_t>(d.palette[3 * i + 2] * 257);
            }
            TIFFSetField(t, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
        }
        if (d.compression == TiffCompression::Jpeg) TIFFSetField(t, TIFFTAG_JPEGQUALITY, 95);
        if (d.tiled) {
            // Tiles are 16 by 16, as TIFF needs tile sides in multiples of 16; block pads the edge
            // tiles with zeros.
            constexpr int edge = 16;
            TIFFSetField(t, TIFFTAG_TILEWIDTH, std::uint32_t(edge));
            TIFFSetField(t, TIFFTAG_TILELENGTH, std::uint32_t(edge));
            for (int y = 0; y < d.height; y += edge) {
                for (int x = 0; x < d.width; x += edge) {
                    std::vector<std::uint8_t> tile = block(d, x, y, edge, edge);
                    if (TIFFWriteTile(t, tile.data(), std::uint32_t(x), std::uint32_t(y), 0, 0) < 0) {
                        throw std::runtime_error("TIFFWriteTile");
                    }
                }
            }
        } else {
            // Three rows a strip, so most pictures span several strips; the last takes what
            // remains, e.g. height 7 gives strips of 3, 3 and 1.
            constexpr int rowsPerStrip = 3;
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, std::uint32_t(rowsPerStrip));
            for (int y = 0, strip = 0; y < d.height; y += rowsPerStrip, ++strip) {
                std::vector<std::uint8_t> rows = block(d, 0, y, d.width, std::min(rowsPerStrip, d.height - y));
                if (TIFFWriteEncodedStrip(t, std::uint32_t(strip), rows.data(), tmsize_t(rows.size())) < 0) {
                    throw std::runtime_error("TIFFWriteEncodedStrip");
                }
            }
        }
    }
    return file.bytes;
}

}  // namespace webp_tiff_files
