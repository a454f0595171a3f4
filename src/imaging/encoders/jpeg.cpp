// JPEG through libjpeg(-turbo), compressed into the library's own memory
// destination. The rows go in as they lie in the bitmap, blue, green and
// red, which libjpeg-turbo converts itself.

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE declared first
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "imaging/encoders/encoders.h"

namespace {

// From this quality up the colour keeps every pixel: squares are small,
// and halved colour smears their edges.
constexpr int fullColourQuality = 90;

// An APP1 segment is at most this long after its length field; the EXIF
// block follows its six-byte mark.
constexpr std::size_t maxSegmentPayload = 65533;
constexpr char exifMark[] = "Exif\0";  // with the string's own zero, six bytes
constexpr std::size_t exifMarkLength = sizeof exifMark;

struct ErrorExit {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void abandonCompression(j_common_ptr common) {
    std::longjmp(reinterpret_cast<ErrorExit*>(common->err)->jump, 1);
}

void silence(j_common_ptr) {}

// Everything a compression holds, all trivially destructible, so that a
// jump back from libjpeg skips no destructor.
struct Compression {
    ErrorExit error;
    jpeg_compress_struct compressor;
    unsigned char* output = nullptr;  // the memory destination's, from malloc
    unsigned long outputSize = 0;
    bool destinationSet = false;
};

void chooseSettings(jpeg_compress_struct& compressor, const SquareRows& rows, int quality) {
    compressor.image_width = static_cast<JDIMENSION>(rows.width);
    compressor.image_height = static_cast<JDIMENSION>(rows.height);
    compressor.input_components = 3;
    compressor.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, quality, TRUE);
    if (quality >= fullColourQuality) {
        compressor.comp_info[0].h_samp_factor = 1;
        compressor.comp_info[0].v_samp_factor = 1;
    }
}

// The jump is set before the first libjpeg call: creating the compressor
// may fail too, and its failure must land here. The APP1 segment, when
// there is one, is whole already.
bool compress(Compression& c, const SquareRows& rows, int quality, ByteView app1) {
    if (setjmp(c.error.jump)) return false;
    jpeg_create_compress(&c.compressor);
    jpeg_mem_dest(&c.compressor, &c.output, &c.outputSize);
    c.destinationSet = true;
    chooseSettings(c.compressor, rows, quality);
    jpeg_start_compress(&c.compressor, TRUE);
    if (app1.size != 0) {
        jpeg_write_marker(&c.compressor, JPEG_APP0 + 1, app1.data, static_cast<unsigned int>(app1.size));
    }
    for (std::int32_t y = 0; y < rows.height; ++y) {
        // libjpeg reads the rows it is given and never writes them.
        JSAMPROW row = const_cast<JSAMPROW>(rows.row(y));
        jpeg_write_scanlines(&c.compressor, &row, 1);
    }
    jpeg_finish_compress(&c.compressor);
    return true;
}

// The compressed file in a block of the program's own; empty when there is
// none.
Bytes copyOfOutput(const Compression& c) {
    if (c.output == nullptr) return Bytes();
    Bytes file = Bytes::tryOfSize(c.outputSize);
    if (!file.empty()) std::memcpy(file.data(), c.output, c.outputSize);
    return file;
}

// The memory destination tells its caller where its buffer is only when
// the compression ends; while it grows, the buffer moves and the old one is
// freed. After a failure halfway the destination is ended here, so that
// output names the buffer that is live, and freeing it frees all.
void releaseOutput(Compression& c, bool compressed) {
    if (!compressed && c.destinationSet) c.compressor.dest->term_destination(&c.compressor);
    std::free(c.output);
    c.output = nullptr;
}

// The APP1 segment's payload: the mark, then the EXIF block. Nothing for
// no block; false when the block cannot be held in one segment.
bool app1Of(ByteView exif, Bytes& segment) {
    if (exif.size == 0) return true;
    if (exif.size > maxSegmentPayload - exifMarkLength) return false;
    segment = Bytes::tryOfSize(exifMarkLength + exif.size);
    if (segment.empty()) return false;
    std::memcpy(segment.data(), exifMark, exifMarkLength);
    std::memcpy(segment.data() + exifMarkLength, exif.data, exif.size);
    return true;
}

}  // namespace

Bytes encodeJpeg(const SquareRows& rows, int quality, ByteView exif) {
    Bytes app1;
    if (rows.alpha || !app1Of(exif, app1)) return Bytes();
    Compression c{};
    c.compressor.err = jpeg_std_error(&c.error.manager);
    c.error.manager.error_exit = abandonCompression;
    c.error.manager.output_message = silence;
    const bool compressed = compress(c, rows, quality, app1.view());
    Bytes file = compressed ? copyOfOutput(c) : Bytes();
    releaseOutput(c, compressed);
    // Safe also after a failed creation: the library destroys only what it
    // made.
    jpeg_destroy_compress(&c.compressor);
    return file;
}
