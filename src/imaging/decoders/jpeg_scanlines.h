#pragma once

// A JPEG decode through libjpeg, a batch of scanlines at a time, as blue,
// green, red rows from the top. The library's fatal errors end the decode
// (every call returns false from then on); a truncated file still decodes as
// far as its data goes, and so does a file that shrinks while it is read.
// Files are bounded: at most maxPicturePixels, a limited number of scans,
// and the library's picture-sized buffers must fit in memory together with
// what the caller keeps (jpeg_limits.h). The bytes come from a JpegSource,
// the colours are chosen and converted as jpeg_colours.h says.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "imaging/colour/colour.h"
#include "imaging/decoders/jpeg_input.h"
#include "imaging/pixel_layout.h"

struct JpegSession;

class JpegScanlines {
public:
    static constexpr std::size_t bytesPerPixel = bgrBytesPerPixel;

    // The input (its start and the rest) must outlive the stream. With
    // toSrgb, colours are converted from the file's ICC profile to sRGB as
    // the rows come.
    explicit JpegScanlines(JpegInput input, bool toSrgb = true);
    JpegScanlines(const JpegScanlines&) = delete;
    JpegScanlines& operator=(const JpegScanlines&) = delete;
    ~JpegScanlines();

    // Before start: the picture is decoded at 1/denominator of its size
    // (1, 2, 4 or 8) by the library's reduced transforms, each pixel the
    // mean of a block of the full picture; the sides are rounded up.
    // A file whose colour is sampled unevenly (4:2:2, 4:4:0) is decoded
    // at 1/4 when asked for 1/8, as 1/8 would smear its colour.
    void shrinkBy(int denominator) { denominator_ = denominator; }
    // After start: the denominator the picture is decoded at.
    int shrinkDenominator() const { return denominator_; }
    // Before start: whether colours convert from the file's ICC profile to
    // sRGB as the rows come, as the constructor was told first.
    void convertToSrgb(bool toSrgb) { toSrgb_ = toSrgb; }

    // Reads the header alone, through the library; false when it cannot.
    bool readStoredHeader();
    // After readStoredHeader: the picture's size as the file stores it.
    std::int32_t storedWidth() const;
    std::int32_t storedHeight() const;

    // Reads the header unless that is done, and works out the size the
    // picture comes out at, which width() and height() then give. False for
    // data the library cannot read or a picture beyond the limits.
    bool readHeader();
    // After readHeader: the bytes the library holds for the whole picture
    // while it decodes (the coefficients of a file of several scans; none
    // for one of a single scan), or nothing when they exceed any block.
    std::optional<std::size_t> libraryBytes() const;

    // Reads the header unless that is done, and starts decompressing. False
    // for data the library cannot read, a picture beyond the limits, or one
    // whose decode would not fit in memory along with keptBytesPerPixel
    // bytes a pixel that the caller will hold.
    bool start(std::size_t keptBytesPerPixel);

    // After readHeader: the size the picture is decoded at.
    std::int32_t width() const;
    std::int32_t height() const;
    // The number of the next scanline to come, 0 for the top row.
    std::int32_t nextRow() const;

    // After start: the conversion of an RGB file's colours to sRGB, handed
    // to a caller that converts the rows itself (on another thread, behind
    // the decode); the rows then come as stored. Nothing when there is no
    // conversion, and for CMYK files, whose rows convert as they come, from
    // samples that are gone once a row is out.
    std::optional<SrgbConversion> takeRgbConversion();

    // Decodes the next count scanlines (at most the rows left) into rows,
    // each width() x 3 bytes. False on a fatal error.
    bool readRows(std::uint8_t* const* rows, std::int32_t count);
    // After start and before the first row: only the columns from left,
    // width wide, are decoded, widened by the library to whole blocks of
    // the picture's coding; left and width become the columns it decodes,
    // which width() gives from then on. False on a fatal error.
    bool cropColumns(std::int32_t& left, std::int32_t& width);
    // Passes over the next count scanlines (at most the rows left) without
    // making their pixels. False on a fatal error.
    bool skipRows(std::int32_t count);
    // Ends the decode; false when the library reports a fatal error at the end.
    bool finish();

private:
    // The library keeps pointers into the session, so it never moves.
    std::unique_ptr<JpegSession> session_;
    bool failed_ = false;
    bool storedHeaderRead_ = false;
    bool outputChosen_ = false;
    bool toSrgb_ = true;
    int denominator_ = 1;
};
