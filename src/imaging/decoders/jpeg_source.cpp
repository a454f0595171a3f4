#include "imaging/decoders/jpeg_source.h"

#include <optional>

#include <jerror.h>

namespace {

// The start is handed out this much at a time.
constexpr std::size_t startPieceSize = 4096;
// The rest is read this much at a time.
constexpr std::size_t restPieceSize = 64 * 1024;

// The end-of-image marker handed out once the data has run out.
const JOCTET endOfImage[2] = {0xFF, JPEG_EOI};

JpegSource& sourceOf(j_decompress_ptr decompressor) { return static_cast<JpegSource&>(*decompressor->src); }

void startSource(j_decompress_ptr) {}

void endSource(j_decompress_ptr) {}

// The next piece of the rest into the source's own piece; its length, 0 at
// the end. A read error is fatal.
std::size_t readRestPiece(j_decompress_ptr decompressor, JpegSource& source) {
    if (source.piece.empty()) source.piece = Bytes::tryOfSize(restPieceSize);
    if (source.piece.empty()) ERREXIT1(decompressor, JERR_OUT_OF_MEMORY, 0);
    const std::optional<std::size_t> n = source.rest->read(source.piece.data(), source.piece.size());
    if (!n) ERREXIT(decompressor, JERR_FILE_READ);
    return *n;
}

// Hands the library the next piece of the start, then of the rest.
boolean fillSource(j_decompress_ptr decompressor) {
    JpegSource& source = sourceOf(decompressor);
    const std::size_t remaining = source.start.size - source.position;
    if (remaining != 0) {
        const std::size_t piece = remaining < startPieceSize ? remaining : startPieceSize;
        source.next_input_byte = source.start.data + source.position;
        source.bytes_in_buffer = piece;
        source.position += piece;
        source.anyByte = true;
        return TRUE;
    }
    const std::size_t read = source.rest != nullptr ? readRestPiece(decompressor, source) : 0;
    if (read != 0) {
        source.next_input_byte = source.piece.data();
        source.bytes_in_buffer = read;
        source.anyByte = true;
        return TRUE;
    }
    if (!source.anyByte) ERREXIT(decompressor, JERR_INPUT_EMPTY);
    WARNMS(decompressor, JWRN_JPEG_EOF);
    source.next_input_byte = endOfImage;
    source.bytes_in_buffer = sizeof endOfImage;
    return TRUE;
}

// Passes over count bytes of the rest, or what is left of it; what the last
// piece read holds beyond them is handed out next.
void skipRestBytes(j_decompress_ptr decompressor, JpegSource& source, unsigned long count) {
    while (count != 0) {
        const std::size_t read = readRestPiece(decompressor, source);
        if (read == 0) return;
        if (read > count) {
            source.next_input_byte = source.piece.data() + count;
            source.bytes_in_buffer = read - count;
            return;
        }
        count -= read;
    }
}

// Skips count bytes of what the library does not want (markers it does not
// read); a count beyond the data leaves the source at its end.
void skipSource(j_decompress_ptr decompressor, long count) {
    if (count <= 0) return;
    JpegSource& source = sourceOf(decompressor);
    auto toSkip = static_cast<unsigned long>(count);
    if (toSkip <= source.bytes_in_buffer) {
        source.next_input_byte += toSkip;
        source.bytes_in_buffer -= toSkip;
        return;
    }
    toSkip -= source.bytes_in_buffer;
    source.next_input_byte = nullptr;
    source.bytes_in_buffer = 0;
    const std::size_t remaining = source.start.size - source.position;
    const std::size_t inStart = toSkip < remaining ? toSkip : remaining;
    source.position += inStart;
    toSkip -= inStart;
    if (toSkip != 0 && source.rest != nullptr) skipRestBytes(decompressor, source, toSkip);
}

}  // namespace

JpegSource::JpegSource(JpegInput input) : jpeg_source_mgr{}, start(input.start), rest(input.rest) {
    init_source = startSource;
    fill_input_buffer = fillSource;
    skip_input_data = skipSource;
    resync_to_restart = jpeg_resync_to_restart;
    term_source = endSource;
}
