/*
 * Builds JPEG and PNG files in memory through libjpeg and libpng, and edits their bytes afterwards
 * to make broken or oversized variants. Each writer starts from the given samples or generated
 * ones. It runs the library inside a setjmp-guarded function that returns false on a library
 * error, and its caller turns that into an exception. The session or writing object holding the
 * library state lives in the caller's frame, so its destructor runs after either kind of return.
 * The byte-level editors walk JPEG marker segments or PNG chunks and patch size fields in place;
 * setPngSize then recomputes the chunk CRC with zlib.
 */
#include "support/jpeg_png_files.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace jpeg_png_files {

namespace {

// Both libraries report fatal errors by jumping back to a setjmp; a
// writer's setjmp function keeps only trivially destructible locals, and
// everything owned lives in the caller.

// ---------------------------------------------------------------- JPEG

struct JpegCompression {
    // Filled by jpeg_create_compress inside compress; err and client_data are set earlier by
    // connectErrors.
    jpeg_compress_struct compressor{};
    jpeg_error_mgr errors{};
    // The target of jumpBack's longjmp; compress arms it with setjmp before its first library
    // call.
    std::jmp_buf abandon{};
    unsigned char* buffer = nullptr;  // the library's output block
    unsigned long size = 0;

    JpegCompression() = default;
    JpegCompression(const JpegCompression&) = delete;
    JpegCompression& operator=(const JpegCompression&) = delete;
    // Runs however compress ended, including by longjmp, because the session lives in writeJpeg's
    // frame; buffer was allocated with malloc by jpeg_mem_dest, hence std::free.
    ~JpegCompression() {
        jpeg_destroy_compress(&compressor);
        std::free(buffer);
    }
};

// The decoding counterpart of JpegCompression, owned by decodeJpegBare while decompressBare runs.
struct JpegDecompression {
    jpeg_decompress_struct decompressor{};
    jpeg_error_mgr errors{};
    std::jmp_buf abandon{};

    JpegDecompression() = default;
    JpegDecompression(const JpegDecompression&) = delete;
    JpegDecompression& operator=(const JpegDecompression&) = delete;
    ~JpegDecompression() { jpeg_destroy_decompress(&decompressor); }
};

// Takes the place of libjpeg's error_exit, which must not return; client_data, set by
// connectErrors, leads back to the session whose jmp_buf was armed, and the 1 makes that setjmp
// return non-zero.
template <typename Session>
[[noreturn]] void jumpBack(j_common_ptr common) {
    std::longjmp(static_cast<Session*>(common->client_data)->abandon, 1);
}

// Warning and trace messages are dropped, not printed.
void stayQuiet(j_common_ptr) {}

// Before the library object is created: creation keeps these two fields.
template <typename Session, typename LibraryObject>
void connectErrors(Session& session, LibraryObject& object) {
    // jpeg_std_error fills every handler with the library's defaults first, so only these two need
    // replacing.
    jpeg_std_error(&session.errors);
    session.errors.error_exit = jumpBack<Session>;
    session.errors.output_message = stayQuiet;
    object.err = &session.errors;
    // How jumpBack finds this session's jmp_buf from the bare library pointer.
    object.client_data = &session;
}

// Ycc and Rgb both hand over RGB samples, and Cmyk and Ycck both hand over CMYK; the stored space
// differs only through setStorage. Pair has no library colour space, so its two components go in
// as unknown.
J_COLOR_SPACE inputSpace(JpegColours colours) {
    switch (colours) {
    case JpegColours::Ycc:
    case JpegColours::Rgb: return JCS_RGB;
    case JpegColours::Grey: return JCS_GRAYSCALE;
    case JpegColours::Cmyk:
    case JpegColours::Ycck: return JCS_CMYK;
    case JpegColours::Pair: return JCS_UNKNOWN;
    }
    // Only reached for a value outside the enumerators.
    return JCS_UNKNOWN;
}

// The stored colour space and sampling; everything else stays at the
// library's defaults.
void setStorage(jpeg_compress_struct& compressor, const JpegDescription& description) {
    // jpeg_set_defaults stores RGB input as YCbCr, so stored RGB has to be asked for.
    if (description.colours == JpegColours::Rgb) jpeg_set_colorspace(&compressor, JCS_RGB);
    // The defaults keep CMYK input as CMYK, so YCCK storage also needs an explicit call.
    if (description.colours == JpegColours::Ycck) jpeg_set_colorspace(&compressor, JCS_YCCK);
    if (description.colours == JpegColours::Ycc || description.colours == JpegColours::Ycck) {
        // Luma and, in YCCK, black are the full-resolution components.
        const int last = description.colours == JpegColours::Ycck ? 3 : 0;
        // For Ycc, last is 0 and component 0 is set twice. For Ycck, components 0 and 3 (Y and K)
        // get the luma factors, and Cb and Cr keep the 1 x 1 set by jpeg_set_colorspace.
        for (int i : {0, last}) {
            compressor.comp_info[i].h_samp_factor = description.lumaHorizontal;
            compressor.comp_info[i].v_samp_factor = description.lumaVertical;
        }
    }
}

// The order of calls matters. jpeg_set_defaults reads in_color_space, setStorage must follow the
// defaults, and a marker can only be written after jpeg_start_compress and before the first
// scanline.
bool compress(JpegCompression& session, const JpegDescription& description, const std::vector<std::uint8_t>& samples,
              const std::vector<JOCTET>& comment) {
    jpeg_compress_struct& compressor = session.compressor;
    // A non-zero return means jumpBack fired during some later call; only references live here, so
    // nothing is skipped on the way out.
    if (setjmp(session.abandon) != 0) return false;
    jpeg_create_compress(&compressor);
    // The library allocates and grows session.buffer, and sets session.size once the compressor
    // finishes.
    jpeg_mem_dest(&compressor, &session.buffer, &session.size);
    compressor.image_width = static_cast<JDIMENSION>(description.width);
    compressor.image_height = static_cast<JDIMENSION>(description.height);
    // Must match the samples' layout; for example, Ycc takes 3 bytes a pixel and Pair takes 2.
    compressor.input_components = jpegChannels(description.colours);
    compressor.in_color_space = inputSpace(description.colours);
    jpeg_set_defaults(&compressor);
    setStorage(compressor, description);
    // TRUE forces baseline-compatible quantization tables, whose entries are limited to 255.
    jpeg_set_quality(&compressor, description.quality, TRUE);
    if (description.progressive) jpeg_simple_progression(&compressor);
    jpeg_start_compress(&compressor, TRUE);
    if (description.commentLength > 0) {
        // comment holds exactly commentLength bytes, so this writes one COM segment of that size
        // ahead of the scan data.
        jpeg_write_marker(&compressor, JPEG_COM, comment.data(), static_cast<unsigned>(comment.size()));
    }
    // For example, a 16-pixel-wide Ycc picture has rows of 16 * 3 = 48 bytes, so row y starts at y
    // * 48.
    const std::size_t rowLength = std::size_t(description.width) * compressor.input_components;
    while (compressor.next_scanline < compressor.image_height) {
        // JSAMPROW is a non-const pointer, but the compressor only reads through it.
        JSAMPROW row = const_cast<JSAMPLE*>(samples.data() + compressor.next_scanline * rowLength);
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    // Flushes the last scan and writes the end marker; only now do buffer and size describe a
    // whole file.
    jpeg_finish_compress(&compressor);
    return true;
}

// Mirrors compress. A library error jumps back to the setjmp below, and result may then be partly
// filled.
bool decompressBare(JpegDecompression& session, ByteView data, BareJpeg& result) {
    jpeg_decompress_struct& decompressor = session.decompressor;
    if (setjmp(session.abandon) != 0) return false;
    jpeg_create_decompress(&decompressor);
    // Reads straight from the view without copying, so data must stay alive until decoding ends.
    jpeg_mem_src(&decompressor, data.data, static_cast<unsigned long>(data.size));
    jpeg_read_header(&decompressor, TRUE);
    // output_width, output_height and output_components are known only after this call.
    jpeg_start_decompress(&decompressor);
    result.width = static_cast<std::int32_t>(decompressor.output_width);
    result.height = static_cast<std::int32_t>(decompressor.output_height);
    // The default output space: 3 for YCbCr or RGB files, 1 for grey, 4 for CMYK and YCCK.
    result.channels = decompressor.output_components;
    const std::size_t rowLength = std::size_t(decompressor.output_width) * decompressor.output_components;
    // Sized once up front; for example, 16 x 16 with 3 components gives 768 bytes.
    result.samples.resize(rowLength * decompressor.output_height);
    while (decompressor.output_scanline < decompressor.output_height) {
        JSAMPROW row = result.samples.data() + decompressor.output_scanline * rowLength;
        jpeg_read_scanlines(&decompressor, &row, 1);
    }
    jpeg_finish_decompress(&decompressor);
    return true;
}

// Scans backwards and returns the offset of the first byte of the last matching pair; for a file
// ending in FF D9, searching for FF D9 gives size - 2. i stops at 1, so the pair at offsets 0 and
// 1 is still checked.
std::size_t findLast(const FileBytes& bytes, std::uint8_t first, std::uint8_t second) {
    for (std::size_t i = bytes.size() - 1; i > 0; --i) {
        if (bytes[i - 1] == first && bytes[i] == second) return i - 1;
    }
    throw std::invalid_argument("marker not found");
}

bool isFrameHeader(std::uint8_t marker) {
    // The start-of-frame markers of the JPEG range 0xC0 to 0xCF, leaving out the three codes in
    // that range that do not start a frame.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// ---------------------------------------------------------------- PNG

int colourType(PngColours colours) {
    // Maps the enum onto libpng's colour types; the bit depth checks are left to png_set_IHDR.
    switch (colours) {
    case PngColours::Grey: return PNG_COLOR_TYPE_GRAY;
    case PngColours::GreyAlpha: return PNG_COLOR_TYPE_GRAY_ALPHA;
    case PngColours::Rgb: return PNG_COLOR_TYPE_RGB;
    case PngColours::Rgba: return PNG_COLOR_TYPE_RGB_ALPHA;
    case PngColours::Palette: return PNG_COLOR_TYPE_PALETTE;
    }
    // Only reached for a value outside the enumerators.
    return PNG_COLOR_TYPE_GRAY;
}

// One row of samples as the file stores it: big-endian 16-bit samples, or
// samples below 8 bits packed from the high bits of each byte down.
std::vector<std::uint8_t> packRow(const std::uint16_t* samples, std::size_t count, int bitDepth) {
    // Worked example at bitDepth 2 with count 5: perByte is 4, so 2 bytes are used. Samples 0 to 3
    // shift by 6, 4, 2 and 0 into byte 0, and sample 4 shifts by 6 into byte 1.
    std::vector<std::uint8_t> row;
    if (bitDepth == 16) {
        for (std::size_t i = 0; i < count; ++i) {
            row.push_back(static_cast<std::uint8_t>(samples[i] >> 8));
            row.push_back(static_cast<std::uint8_t>(samples[i]));
        }
        return row;
    }
    const std::size_t perByte = 8 / static_cast<std::size_t>(bitDepth);
    // Rounds up, so the unused low bits of a partly filled last byte stay zero.
    row.assign((count + perByte - 1) / perByte, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const int shift = 8 - bitDepth * static_cast<int>(i % perByte + 1);
        // Samples are ORed in, so each must be below 2^bitDepth; otherwise its high bits run into
        // the neighbouring sample's bits.
        row[i / perByte] = static_cast<std::uint8_t>(row[i / perByte] | (samples[i] << shift));
    }
    return row;
}

// libpng's write callback; the io pointer is the FileBytes that png_set_write_fn was given, so
// every byte of the file ends up appended there.
void appendToFile(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<FileBytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Output already sits in memory, so there is nothing to flush.
void flushNothing(png_structp) {}

struct PngPalette {
    std::vector<png_color> colours;
    std::vector<png_byte> alphas;  // empty when every entry is opaque
};

// Each entry is 0xAARRGGBB. For example, 0x80FF0000 gives the colour (255, 0, 0) with alpha 0x80,
// which makes the palette translucent.
PngPalette splitPalette(const std::vector<std::uint32_t>& entries) {
    PngPalette palette;
    bool translucent = false;
    for (std::uint32_t entry : entries) {
        palette.colours.push_back({static_cast<png_byte>(entry >> 16), static_cast<png_byte>(entry >> 8),
                                   static_cast<png_byte>(entry)});
        palette.alphas.push_back(static_cast<png_byte>(entry >> 24));
        translucent = translucent || entry >> 24 != 0xFF;
    }
    // With every alpha at 0xFF, the empty list tells writePngRows to leave out the tRNS chunk.
    if (!translucent) palette.alphas.clear();
    return palette;
}

// Creates the write struct with libpng's default error handling, which longjmps to png_jmpbuf;
// info stays null when either creation fails.
struct PngWriting {
    png_structp png = nullptr;
    png_infop info = nullptr;

    // Creation can fail without an exception; the writers check info and return false.
    PngWriting() {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (png != nullptr) info = png_create_info_struct(png);
    }
    PngWriting(const PngWriting&) = delete;
    PngWriting& operator=(const PngWriting&) = delete;
    // Runs after the writer returns, including after a longjmp back into its frame.
    ~PngWriting() { png_destroy_write_struct(&png, &info); }
};

// rows must point at rows packed for description.bitDepth, and palette and out must outlive the
// call, since libpng keeps pointers to them until png_write_end.
bool writePngRows(PngWriting& writing, const PngDescription& description, PngPalette& palette,
                  std::vector<png_bytep>& rows, FileBytes& out) {
    if (writing.info == nullptr) return false;
    // libpng's error handler jumps here, and the writer returns false; the caller's destructors
    // then clean up.
    if (setjmp(png_jmpbuf(writing.png)) != 0) return false;
    png_set_write_fn(writing.png, &out, appendToFile, flushNothing);
    png_set_IHDR(writing.png, writing.info, description.width, description.height, description.bitDepth,
                 colourType(description.colours), description.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (description.colours == PngColours::Palette) {
        png_set_PLTE(writing.png, writing.info, palette.colours.data(), static_cast<int>(palette.colours.size()));
        if (!palette.alphas.empty()) {
            // One alpha per palette entry, in the same order as the PLTE colours.
            png_set_tRNS(writing.png, writing.info, palette.alphas.data(), static_cast<int>(palette.alphas.size()),
                         nullptr);
        }
    }
    if (description.gamma) png_set_gAMA(writing.png, writing.info, *description.gamma);
    // Emits the signature and every chunk set so far, which must come before any image data.
    png_write_info(writing.png, writing.info);
    // Handles the Adam7 passes itself when interlacing was set in the header.
    png_write_image(writing.png, rows.data());
    png_write_end(writing.png, nullptr);
    return true;
}

// Every row is the same all-zero buffer, so memory stays at one row of (width + 7) / 8 bytes
// whatever the height.
bool writeBlackRows(PngWriting& writing, std::uint32_t width, std::uint32_t height, const std::vector<png_byte>& row,
                    FileBytes& out) {
    if (writing.info == nullptr) return false;
    if (setjmp(png_jmpbuf(writing.png)) != 0) return false;
    png_set_write_fn(writing.png, &out, appendToFile, flushNothing);
    png_set_IHDR(writing.png, writing.info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writing.png, writing.info);
    // Unlike png_write_image, this needs no array of row pointers, which keeps very tall pictures
    // cheap.
    for (std::uint32_t y = 0; y < height; ++y) png_write_row(writing.png, row.data());
    png_write_end(writing.png, nullptr);
    return true;
}

// PNG stores its lengths, sizes and CRCs as 4-byte big-endian numbers; offset + 3 must be inside
// bytes.
std::uint32_t readBigEndian(const FileBytes& bytes, std::size_t offset) {
    return std::uint32_t(bytes[offset]) << 24 | std::uint32_t(bytes[offset + 1]) << 16 |
           std::uint32_t(bytes[offset + 2]) << 8 | bytes[offset + 3];
}

void writeBigEndian(FileBytes& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// The fixed signature that comes before the first chunk, so chunk parsing starts here.
constexpr std::size_t pngSignatureLength = 8;

}  // namespace

// ---------------------------------------------------------------- JPEG

int jpegChannels(JpegColours colours) {
    // Must agree with inputSpace; for example, Ycck passes 4 samples a pixel even though libjpeg
    // stores YCCK.
    switch (colours) {
    case JpegColours::Ycc:
    case JpegColours::Rgb: return 3;
    case JpegColours::Grey: return 1;
    case JpegColours::Cmyk:
    case JpegColours::Ycck: return 4;
    case JpegColours::Pair: return 2;
    }
    return 0;
}

std::vector<std::uint8_t> gradientSamples(std::int32_t width, std::int32_t height, int channels) {
    std::vector<std::uint8_t> samples;
    // Clamped to 1 so a 1-pixel-wide or 1-pixel-tall picture does not divide by zero.
    const int across = std::max(width - 1, 1);
    const int down = std::max(height - 1, 1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int ramps[4] = {x * 255 / across, y * 255 / down, (x + y) * 255 / (across + down),
                                  255 - (x * 128 / across + y * 127 / down)};
            for (int c = 0; c < channels; ++c) samples.push_back(static_cast<std::uint8_t>(ramps[c % 4]));
        }
    }
    return samples;
}

// Given samples are used as they stand, so they must hold width x height x channels bytes.
FileBytes writeJpeg(const JpegDescription& description) {
    const std::vector<std::uint8_t> samples =
        description.samples.empty()
            ? gradientSamples(description.width, description.height, jpegChannels(description.colours))
            : description.samples;
    // commentLength filler bytes, written as the COM marker's data by compress.
    const std::vector<JOCTET> comment(description.commentLength, 'c');
    JpegCompression session;
    // Must come before compress calls jpeg_create_compress, which keeps the err and client_data
    // fields set here.
    connectErrors(session, session.compressor);
    if (!compress(session, description, samples, comment)) throw std::runtime_error("libjpeg could not write the file");
    // The copy has to be made here, because the session's destructor frees the library buffer.
    return FileBytes(session.buffer, session.buffer + session.size);
}

FileBytes repeatLastScan(const FileBytes& jpeg, std::size_t count) {
    // The last start-of-scan marker; everything from it up to the end marker is the scan's header
    // and coded data.
    const std::size_t scanStart = findLast(jpeg, 0xFF, 0xDA);
    const std::size_t end = findLast(jpeg, 0xFF, 0xD9);
    // The original file without its end marker, so the copies and a new end marker follow its last
    // scan.
    FileBytes out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(end));
    for (std::size_t i = 0; i < count; ++i) {
        // For example, with the scan at bytes 500 to 800 and count 3, the result is 800 + 3 * 300
        // + 2 = 1702 bytes.
        out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(scanStart),
                   jpeg.begin() + static_cast<std::ptrdiff_t>(end));
    }
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

void setJpegSize(FileBytes& jpeg, std::uint16_t width, std::uint16_t height) {
    // Each segment is FF, a marker byte and a 2-byte big-endian length that counts itself but not
    // the FF and marker bytes.
    std::size_t at = 2;  // past the start-of-image marker
    // at + 9 < size keeps the width bytes at at + 7 and at + 8 inside the file; a byte other than
    // FF ends the walk.
    while (at + 9 < jpeg.size() && jpeg[at] == 0xFF) {
        const std::uint8_t marker = jpeg[at + 1];
        if (isFrameHeader(marker)) {
            // Frame header layout after the marker: length (2 bytes), precision (1), then height
            // (2) and width (2), all big-endian.
            jpeg[at + 5] = static_cast<std::uint8_t>(height >> 8);
            jpeg[at + 6] = static_cast<std::uint8_t>(height);
            jpeg[at + 7] = static_cast<std::uint8_t>(width >> 8);
            jpeg[at + 8] = static_cast<std::uint8_t>(width);
            return;
        }
        // For example, an APP0 segment at offset 2 with length 16 puts the next marker at 2 + 2 +
        // 16 = 20.
        at += 2 + (std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
    }
    throw std::invalid_argument("no frame header");
}

std::optional<BareJpeg> decodeJpegBare(ByteView data) {
    JpegDecompression session;
    // Must come before decompressBare creates the decompressor.
    connectErrors(session, session.decompressor);
    BareJpeg result;
    if (!decompressBare(session, data, result)) return std::nullopt;
    return result;
}

// ---------------------------------------------------------------- PNG

int pngChannels(PngColours colours) {
    // Palette counts one channel because each pixel holds one index.
    switch (colours) {
    case PngColours::Grey:
    case PngColours::Palette: return 1;
    case PngColours::GreyAlpha: return 2;
    case PngColours::Rgb: return 3;
    case PngColours::Rgba: return 4;
    }
    return 0;
}

std::vector<std::uint16_t> patternSamples(std::uint32_t width, std::uint32_t height, int channels, int bitDepth) {
    // For example, bitDepth 4 gives mask 15, and bitDepth 16 gives 65535.
    const std::uint32_t mask = (1u << bitDepth) - 1;
    // Multiplying by 257 copies the low byte into the high one, so 37 * 257 = 9509 = 0x2525 at (1,
    // 0) on channel 0.
    const std::uint32_t spread = bitDepth == 16 ? 257 : 1;  // reach the high byte too
    std::vector<std::uint16_t> samples;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                const std::uint32_t value = (x * 37 + y * 101 + static_cast<std::uint32_t>(c) * 53) * spread;
                // For example, at 8 bits, x = 7, y = 0 and c = 0 gives 259 & 255 = 3.
                samples.push_back(static_cast<std::uint16_t>(value & mask));
            }
        }
    }
    return samples;
}

FileBytes writePng(const PngDescription& description) {
    const int channels = pngChannels(description.colours);
    const std::vector<std::uint16_t> samples =
        description.samples.empty()
            ? patternSamples(description.width, description.height, channels, description.bitDepth)
            : description.samples;
    // Samples per row before packing; packRow turns them into the row's file bytes.
    const std::size_t rowSamples = std::size_t(description.width) * channels;
    std::vector<std::vector<std::uint8_t>> packed;
    std::vector<png_bytep> rows;
    for (std::uint32_t y = 0; y < description.height; ++y) {
        // samples must hold at least height * rowSamples values, or this reads past its end.
        packed.push_back(packRow(samples.data() + y * rowSamples, rowSamples, description.bitDepth));
    }
    // rows is filled only once packed has stopped growing, so the pointers it takes stay valid
    // through writePngRows.
    for (auto& row : packed) rows.push_back(row.data());
    PngPalette palette = splitPalette(description.palette);
    FileBytes out;
    PngWriting writing;
    if (!writePngRows(writing, description, palette, rows, out)) throw std::runtime_error("libpng could not write");
    return out;
}

FileBytes writeBlackPng(std::uint32_t width, std::uint32_t height) {
    // One bit per pixel, rounded up to whole bytes; a width of 10 gives 2 bytes, all zero, which
    // is black.
    const std::vector<png_byte> row((std::size_t(width) + 7) / 8, 0);
    FileBytes out;
    PngWriting writing;
    if (!writeBlackRows(writing, width, height, row, out)) throw std::runtime_error("libpng could not write");
    return out;
}

std::optional<std::vector<std::uint8_t>> decodePngBare(ByteView data) {
    png_image image{};
    // The simplified API requires the version to be set before begin_read.
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, data.data, data.size) == 0) return std::nullopt;
    // The output format is chosen after the header is read and before finish_read converts to
    // 8-bit BGRA.
    image.format = PNG_FORMAT_BGRA;
    // PNG_IMAGE_SIZE gives width * height * 4 for this format, matching the row stride of 0, which
    // means tightly packed rows.
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    const bool read = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    // Runs on both outcomes of finish_read, before the result is judged.
    png_image_free(&image);
    if (!read) return std::nullopt;
    return pixels;
}

std::vector<PngChunk> pngChunks(const FileBytes& png) {
    std::vector<PngChunk> chunks;
    std::size_t at = pngSignatureLength;
    // Stops when fewer than 8 bytes remain for a length and type; CRCs are not checked. For
    // example, IHDR at offset 8 with length 13 puts the next chunk at 33.
    while (at + 8 <= png.size()) {
        PngChunk chunk;
        chunk.offset = at;
        chunk.length = readBigEndian(png, at);
        chunk.type.assign(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                          png.begin() + static_cast<std::ptrdiff_t>(at + 8));
        chunks.push_back(chunk);
        at += 12 + std::size_t(chunk.length);  // length, type, data, CRC
    }
    return chunks;
}

PngChunk firstChunk(const FileBytes& png, const std::string& type) {
    // Parses the whole file again on every call.
    for (const PngChunk& chunk : pngChunks(png)) {
        if (chunk.type == type) return chunk;
    }
    // Thrown when the file holds no chunk of that type.
    throw std::invalid_argument("no such chunk");
}

void refreshChunkCrc(FileBytes& png, const PngChunk& chunk) {
    const std::size_t typeStart = chunk.offset + 4;
    const std::size_t crcStart = typeStart + 4 + chunk.length;
    // The CRC covers the type and data but not the length field; for IHDR at offset 8, it covers
    // 17 bytes from 12 and is written at 29.
    const uLong crc = crc32(0L, png.data() + typeStart, static_cast<uInt>(4 + chunk.length));
    writeBigEndian(png, crcStart, static_cast<std::uint32_t>(crc));
}

void setPngSize(FileBytes& png, std::uint32_t width, std::uint32_t height) {
    const PngChunk header = firstChunk(png, "IHDR");
    // The header's data starts 8 bytes after its offset, past the length and type, with width
    // first and height next.
    writeBigEndian(png, header.offset + 8, width);
    writeBigEndian(png, header.offset + 12, height);
    // Must follow the size writes; otherwise the old CRC no longer matches and a checking reader
    // stops there.
    refreshChunkCrc(png, header);
}

}  // namespace jpeg_png_files
