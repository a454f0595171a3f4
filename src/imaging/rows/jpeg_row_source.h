#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "app/byte_view.h"
#include "app/bytes.h"
#include "imaging/decoders/jpeg_scanlines.h"
#include "imaging/picture.h"
#include "imaging/formats/picture_size.h"
#include "imaging/draw/stretch.h"

// Whether a JPEG's rows, streamed as stored, are the decoded picture: not
// when the decode is to turn it upright, which needs the picture whole.
bool canStreamRows(ByteView data, DecodeOptions options = {});

// What a streamed JPEG holds of the rows it has decoded: a few batches
// (the picture is never held whole), or all of them (the decoded picture,
// taken when the decode is done).
enum class JpegRowsKept { Few, All };

// A JPEG's rows decoded as they are asked for, top row first: a stretch
// that reads its rows in order draws a JPEG while it is decoded. The pixels
// are exactly those of the Jpeg picture of the same data.
//
// The decode runs ahead on a thread of its own, so that decoding and
// stretching overlap. Rows are read by one reader at a time, top to bottom;
// keeping a few rows, a row is gone once the reader is a batch past it.
class JpegRowSource : public RowSource {
public:
    // The rows kept at most when a few are.
    static constexpr std::int32_t fewRowsKept = 64;

    explicit JpegRowSource(ByteView data, JpegRowsKept kept = JpegRowsKept::Few, DecodeOptions options = {})
        : JpegRowSource(std::make_unique<JpegScanlines>(data, options.toSrgb), kept) {}
    // The rows of a stream not yet started (a JPEG's opening), with the
    // colours it is set to.
    JpegRowSource(std::unique_ptr<JpegScanlines> stream, JpegRowsKept kept)
        : stream_(std::move(stream)), keepsAll_(kept == JpegRowsKept::All) {}
    // The region of a stream that is started already (reduced, its columns
    // cropped), given in the columns it decodes and the rows of its picture;
    // the stream's next row is the region's top. A few rows are kept, and
    // the rows below the region are passed over at the end.
    JpegRowSource(std::unique_ptr<JpegScanlines> started, const PictureRegion& region)
        : stream_(std::move(started)), keepsAll_(false), streamStarted_(true), region_(region) {}
    JpegRowSource(const JpegRowSource&) = delete;
    JpegRowSource& operator=(const JpegRowSource&) = delete;
    // Stops the decode where it is and waits for its thread.
    ~JpegRowSource() override;

    // False for data the JPEG decoder refuses, or for a picture whose rows
    // cannot all be kept when they are to be.
    bool start();
    // The decode must also end well for the drawing to be the picture.
    bool finish();
    // Whether the decode failed, or a row was asked for that is gone: what
    // was drawn is then not the picture.
    bool failed() const;
    // With all rows kept, after a finish that went well: the decoded picture.
    std::optional<Picture> takePicture();

    std::int32_t width() const override { return width_; }
    std::int32_t height() const override { return height_; }
    void fetchRow(std::int32_t y, std::int32_t x, std::int32_t count, std::uint32_t* out) const override;
    PixelRow rowInPlace(std::int32_t y) const override;
    bool needsRowsInOrder() const override { return true; }

private:
    static constexpr std::int32_t rowsPerBatch = 16;
    static constexpr std::int32_t batchesAhead = fewRowsKept / rowsPerBatch;  // with a few rows kept

    void decodeAhead();
    std::uint8_t* rowAddress(std::int32_t y) const;
    bool mayDecodeBatch(std::int32_t batch) const;

    bool endDecode();

    std::unique_ptr<JpegScanlines> stream_;  // the decoding thread's alone once it runs
    const bool keepsAll_;
    const bool streamStarted_ = false;
    PictureRegion region_;  // in the stream's rows and decoded columns; the whole picture unless given
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::size_t rowBytes_ = 0;
    Bytes rows_;  // the picture's raster (bottom row first), or a ring of batches
    std::vector<std::uint8_t> failedRow_;  // what a failed read gets

    mutable std::mutex mutex_;  // guards what follows
    mutable std::condition_variable changed_;
    std::int32_t decodedRows_ = 0;
    mutable std::int32_t releasedBatches_ = 0;  // batches the reader is done with
    mutable bool failed_ = false;  // a row was asked for that is gone, or the decode failed
    bool decodeEnded_ = false;     // every row decoded, or the decode failed
    bool decodeWell_ = false;      // and the library's end went well
    bool stopping_ = false;

    std::thread decoder_;
};
