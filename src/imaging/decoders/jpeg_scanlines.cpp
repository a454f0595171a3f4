// The library reports fatal errors by calling error_exit, which must not
// return: it jumps back to the setjmp at the start of whichever method made
// the library call. Those methods keep only trivially destructible locals,
// so the jump skips no destructor; after a jump the stream is failed for
// good and its session is only destroyed.

#include "imaging/decoders/jpeg_scanlines.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE declared
#include <optional>
#include <utility>

#include <jpeglib.h>

#include "imaging/decoders/jpeg_colours.h"
#include "imaging/decoders/jpeg_limits.h"
#include "imaging/decoders/jpeg_source.h"
#include "imaging/limits.h"

// What the library needs from us for one decode, and what its error exit
// reaches through client_data. It stays where it was created: the library
// keeps pointers into it.
struct JpegSession {
    jpeg_decompress_struct decompressor{};
    jpeg_error_mgr errors{};
    JpegSource source;
    jpeg_progress_mgr progress{};
    std::jmp_buf abandon{};
    JSAMPARRAY cmykLine = nullptr;  // from the library's pool, made at the first CMYK row
    std::optional<SrgbConversion> toSrgb;  // from the file's profile, when it has one to convert

    explicit JpegSession(JpegInput input) : source(input) {}
    JpegSession(const JpegSession&) = delete;
    JpegSession& operator=(const JpegSession&) = delete;
    // Safe whether or not the decompressor was ever created: the library
    // leaves a zeroed structure alone.
    ~JpegSession() { jpeg_destroy_decompress(&decompressor); }
};

namespace {

JpegSession& sessionOf(j_common_ptr common) { return *static_cast<JpegSession*>(common->client_data); }

[[noreturn]] void abandonDecode(j_common_ptr common) { std::longjmp(sessionOf(common).abandon, 1); }

// The library's messages go nowhere: a failed load has no text.
void discardMessage(j_common_ptr) {}

void connectSession(JpegSession& session) {
    jpeg_std_error(&session.errors);
    session.errors.error_exit = abandonDecode;
    session.errors.output_message = discardMessage;
    session.progress.progress_monitor = limitScans;
    session.decompressor.err = &session.errors;
    session.decompressor.client_data = &session;
}

// Whether a component's samples are coarser across than down, or the other
// way round (4:2:2 and 4:4:0). At 1/8 of the size the library decodes such
// a component as one value a block and stretches it over two blocks one
// way only, which smears colour detail that a full decode keeps; at 1/4
// and above it does not.
bool samplesUnevenly(const jpeg_decompress_struct& decompressor) {
    for (int i = 0; i < decompressor.num_components; ++i) {
        const jpeg_component_info& component = decompressor.comp_info[i];
        if (decompressor.max_h_samp_factor * component.v_samp_factor !=
            decompressor.max_v_samp_factor * component.h_samp_factor) {
            return true;
        }
    }
    return false;
}

// Decodes scanlines into rows until count more are in or the picture ends.
// Blue-green-red scanlines come straight from the library; CMYK ones pass
// through a row of the library's pool and are converted. The library hands
// out at least one row a call, as the source never suspends; a call that
// brings none ends the decode rather than spinning. A fatal error jumps out
// of here to the caller's setjmp.
bool decodeRows(JpegSession& session, std::uint8_t* const* rows, std::int32_t count) {
    jpeg_decompress_struct& decompressor = session.decompressor;
    const JDIMENSION last = std::min<JDIMENSION>(decompressor.output_scanline + static_cast<JDIMENSION>(count),
                                                 decompressor.output_height);
    if (decompressor.out_color_space != JCS_CMYK) {
        while (decompressor.output_scanline < last) {
            const JDIMENSION done = jpeg_read_scanlines(&decompressor, const_cast<JSAMPARRAY>(rows),
                                                        last - decompressor.output_scanline);
            if (done == 0) return false;
            if (session.toSrgb) {
                for (JDIMENSION i = 0; i < done; ++i) session.toSrgb->convert(rows[i], rows[i], decompressor.output_width);
            }
            rows += done;
        }
        return true;
    }
    const JDIMENSION width = decompressor.output_width;
    if (session.cmykLine == nullptr) {
        session.cmykLine = (*decompressor.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&decompressor),
                                                             JPOOL_IMAGE, width * cmykBytesPerPixel, 1);
    }
    while (decompressor.output_scanline < last) {
        if (jpeg_read_scanlines(&decompressor, session.cmykLine, 1) == 0) return false;
        cmykRowToBgr(session.cmykLine[0], width, session.toSrgb, *rows++);
    }
    return true;
}

}  // namespace

JpegScanlines::JpegScanlines(JpegInput input, bool toSrgb)
    : session_(std::make_unique<JpegSession>(input)), toSrgb_(toSrgb) {
    connectSession(*session_);
}

JpegScanlines::~JpegScanlines() = default;

bool JpegScanlines::readStoredHeader() {
    if (failed_) return false;
    if (storedHeaderRead_) return true;
    jpeg_decompress_struct& decompressor = session_->decompressor;
    if (setjmp(session_->abandon) != 0) return !(failed_ = true);
    jpeg_create_decompress(&decompressor);
    decompressor.src = &session_->source;
    decompressor.progress = &session_->progress;
    jpeg_read_header(&decompressor, TRUE);
    storedHeaderRead_ = true;
    return true;
}

std::int32_t JpegScanlines::storedWidth() const {
    return static_cast<std::int32_t>(session_->decompressor.image_width);
}

std::int32_t JpegScanlines::storedHeight() const {
    return static_cast<std::int32_t>(session_->decompressor.image_height);
}

bool JpegScanlines::readHeader() {
    if (outputChosen_) return !failed_;
    if (!readStoredHeader()) return false;
    jpeg_decompress_struct& decompressor = session_->decompressor;
    if (setjmp(session_->abandon) != 0) return !(failed_ = true);
    if (!chooseOutputColours(decompressor)) return !(failed_ = true);
    if (denominator_ == 8 && samplesUnevenly(decompressor)) denominator_ = 4;
    decompressor.scale_num = 1;
    decompressor.scale_denom = static_cast<unsigned>(denominator_);
    jpeg_calc_output_dimensions(&decompressor);
    if (!isAcceptedPictureSize(decompressor.output_width, decompressor.output_height)) return !(failed_ = true);
    outputChosen_ = true;
    return true;
}

std::optional<std::size_t> JpegScanlines::libraryBytes() const {
    std::size_t bytes = 0;
    if (!coefficientBytes(session_->decompressor, bytes)) return std::nullopt;
    return bytes;
}

bool JpegScanlines::start(std::size_t keptBytesPerPixel) {
    if (!readHeader()) return false;
    jpeg_decompress_struct& decompressor = session_->decompressor;
    if (setjmp(session_->abandon) != 0) return !(failed_ = true);
    if (!decodeFits(decompressor, keptBytesPerPixel)) return !(failed_ = true);
    if (toSrgb_) session_->toSrgb = conversionOf(decompressor, session_->source.start);
    jpeg_start_decompress(&decompressor);
    return true;
}

std::optional<SrgbConversion> JpegScanlines::takeRgbConversion() {
    if (session_->decompressor.out_color_space == JCS_CMYK) return std::nullopt;
    std::optional<SrgbConversion> conversion = std::move(session_->toSrgb);
    session_->toSrgb.reset();
    return conversion;
}

std::int32_t JpegScanlines::width() const { return static_cast<std::int32_t>(session_->decompressor.output_width); }

std::int32_t JpegScanlines::height() const { return static_cast<std::int32_t>(session_->decompressor.output_height); }

std::int32_t JpegScanlines::nextRow() const {
    return static_cast<std::int32_t>(session_->decompressor.output_scanline);
}

bool JpegScanlines::readRows(std::uint8_t* const* rows, std::int32_t count) {
    if (failed_) return false;
    if (setjmp(session_->abandon) != 0) return !(failed_ = true);
    if (!decodeRows(*session_, rows, count)) failed_ = true;
    return !failed_;
}

bool JpegScanlines::cropColumns(std::int32_t& left, std::int32_t& width) {
    if (failed_) return false;
    if (setjmp(session_->abandon) != 0) return !(failed_ = true);
    auto first = static_cast<JDIMENSION>(left);
    auto count = static_cast<JDIMENSION>(width);
    jpeg_crop_scanline(&session_->decompressor, &first, &count);
    left = static_cast<std::int32_t>(first);
    width = static_cast<std::int32_t>(count);
    return true;
}

bool JpegScanlines::skipRows(std::int32_t count) {
    if (failed_) return false;
    if (setjmp(session_->abandon) != 0) return !(failed_ = true);
    jpeg_decompress_struct& decompressor = session_->decompressor;
    const JDIMENSION rows =
        std::min<JDIMENSION>(static_cast<JDIMENSION>(count), decompressor.output_height - decompressor.output_scanline);
    if (jpeg_skip_scanlines(&decompressor, rows) != rows) failed_ = true;
    return !failed_;
}

bool JpegScanlines::finish() {
    if (failed_) return false;
    if (setjmp(session_->abandon) != 0) return !(failed_ = true);
    jpeg_finish_decompress(&session_->decompressor);
    return true;
}
