/*
 * Encodes a Raster as JPEG file bytes in memory with libjpeg. encodeJpeg gives libjpeg a JpegSink
 * as its destination: its buffer is appended to a growing byte vector whenever libjpeg fills it,
 * and once more at the end. It also gives libjpeg an ErrorExit whose handler long-jumps back into
 * compress instead of ending the process. The compressor is destroyed after success and failure
 * alike, and the result is empty if libjpeg failed or an append ran out of memory.
 */
#include "cli/jpeg_file.h"

#include <csetjmp>
#include <cstdio>
#include <new>

#include <jpeglib.h>

namespace {

constexpr std::size_t bufferSize = 64 * 1024;
constexpr int fullColourQuality = 90;

// libjpeg's destination: a buffer emptied into a growing file image. The
// compressor's client data points to it.
struct JpegSink {
    jpeg_destination_mgr manager{};
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(bufferSize);
    std::vector<std::uint8_t> bytes;
    bool failed = false;

    // Once an append has failed, later ones are skipped. bad_alloc is caught here so that it never
    // unwinds through libjpeg's C code.
    void keep(std::size_t count) {
        if (failed) return;
        try {
            bytes.insert(bytes.end(), buffer.data(), buffer.data() + count);
        } catch (const std::bad_alloc&) {
            failed = true;  // seen once libjpeg is done
        }
    }
};

JpegSink& sinkOf(j_compress_ptr compressor) { return *static_cast<JpegSink*>(compressor->client_data); }

void startBuffer(j_compress_ptr compressor) {
    JpegSink& sink = sinkOf(compressor);
    sink.manager.next_output_byte = sink.buffer.data();
    sink.manager.free_in_buffer = sink.buffer.size();
}

boolean emptyBuffer(j_compress_ptr compressor) {
    // libjpeg calls this only when the buffer is full, so all bufferSize bytes are kept. Returning
    // TRUE tells libjpeg the buffer was emptied and that it need not suspend.
    sinkOf(compressor).keep(bufferSize);
    startBuffer(compressor);
    return TRUE;
}

void endBuffer(j_compress_ptr compressor) {
    JpegSink& sink = sinkOf(compressor);
    // Keeps only the used part: with 1000 bytes still free, 65536 - 1000 = 64536 are kept.
    sink.keep(sink.buffer.size() - sink.manager.free_in_buffer);
}

struct ErrorExit {
    // manager must stay the first member, because abandonCompression reaches jump by casting
    // libjpeg's err pointer, which points at manager.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg's default error exit would end the process; this one returns control to compress's
// setjmp.
[[noreturn]] void abandonCompression(j_common_ptr common) {
    std::longjmp(reinterpret_cast<ErrorExit*>(common->err)->jump, 1);
}

// Replaces libjpeg's printing of warnings and messages to standard error.
void silence(j_common_ptr) {}

// Only trivially destructible objects live between the setjmp and
// libjpeg's jump back to it; the row buffer is the caller's.
bool compress(jpeg_compress_struct& compressor, ErrorExit& error, const Raster& raster, int quality,
              std::uint8_t* row) {
    // setjmp returns nonzero only when abandonCompression jumps back after a libjpeg error in any
    // step below.
    if (setjmp(error.jump)) return false;
    compressor.image_width = static_cast<JDIMENSION>(raster.width());
    compressor.image_height = static_cast<JDIMENSION>(raster.height());
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    jpeg_set_defaults(&compressor);
    // TRUE keeps the quantisation tables within baseline limits.
    jpeg_set_quality(&compressor, quality, TRUE);
    // Squares are small, where halved colour shows; at the higher
    // qualities the colour keeps every pixel.
    if (quality >= fullColourQuality) {
        // Giving the luma component factors of 1, as the chroma components have, leaves colour
        // unsubsampled. At quality 89, libjpeg's default factors stay.
        compressor.comp_info[0].h_samp_factor = 1;
        compressor.comp_info[0].v_samp_factor = 1;
    }
    jpeg_start_compress(&compressor, TRUE);
    for (std::int32_t y = 0; y < raster.height(); ++y) {
        const std::uint32_t* pixel = raster.row(y);
        for (std::int32_t x = 0; x < raster.width(); ++x) {
            // Bits 16 to 23 go first as red, then green, then blue, and the top byte is dropped:
            // 0x00FF8000 becomes FF 80 00.
            row[3 * x] = static_cast<std::uint8_t>(pixel[x] >> 16);
            row[3 * x + 1] = static_cast<std::uint8_t>(pixel[x] >> 8);
            row[3 * x + 2] = static_cast<std::uint8_t>(pixel[x]);
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&compressor, rows, 1);
    }
    jpeg_finish_compress(&compressor);
    return true;
}

}  // namespace

std::vector<std::uint8_t> encodeJpeg(const Raster& raster, int quality) {
    // The row buffer is made here, before the setjmp, so a jump back leaves no object of
    // compress's to destroy.
    std::vector<std::uint8_t> row(3 * static_cast<std::size_t>(raster.width()));
    JpegSink sink;
    sink.manager.init_destination = startBuffer;
    sink.manager.empty_output_buffer = emptyBuffer;
    sink.manager.term_destination = endBuffer;
    ErrorExit error;
    jpeg_compress_struct compressor{};
    // The error manager is installed before jpeg_create_compress, as libjpeg requires.
    compressor.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = abandonCompression;
    error.manager.output_message = silence;
    jpeg_create_compress(&compressor);
    compressor.dest = &sink.manager;
    compressor.client_data = &sink;
    const bool compressed = compress(compressor, error, raster, quality, row.data());
    jpeg_destroy_compress(&compressor);
    // Both failures give the same empty result, and the caller cannot tell them apart.
    if (!compressed || sink.failed) return {};
    return std::move(sink.bytes);
}
