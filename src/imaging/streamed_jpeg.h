#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "app/byte_view.h"
#include "imaging/decoders/jpeg_stream.h"
#include "imaging/stretch.h"

// A JPEG's rows decoded as they are asked for, top row first, without ever
// holding the whole picture: a stretch that reads its rows in order draws a
// JPEG in one pass, in a fraction of the memory and time of decoding it
// first. The pixels are exactly those of the Jpeg picture of the same data.
//
// The decode runs ahead on a thread of its own, a few batches of rows in
// front of the reader, so that decoding and stretching overlap. Rows are
// read by one reader at a time, top to bottom.
class StreamedJpegRows : public RowSource {
public:
    explicit StreamedJpegRows(ByteView data) : stream_(data) {}
    StreamedJpegRows(const StreamedJpegRows&) = delete;
    StreamedJpegRows& operator=(const StreamedJpegRows&) = delete;
    // Stops the decode where it is and waits for its thread.
    ~StreamedJpegRows() override;

    // False for data the JPEG decoder refuses.
    bool start();
    // The decode must also end well for the drawing to be the picture.
    bool finish();
    // Whether the decode failed, or a row was asked for after later ones
    // (gone by then): what was drawn is then not the picture.
    bool failed() const;

    std::int32_t width() const override { return width_; }
    std::int32_t height() const override { return height_; }
    void fetchRow(std::int32_t y, std::int32_t x, std::int32_t count, std::uint32_t* out) const override;
    PixelRow rowInPlace(std::int32_t y) const override;
    bool needsRowsInOrder() const override { return true; }

private:
    // Consecutive rows, decoded together; filled by the decoding thread,
    // handed back by the reader once it has read past them.
    struct Batch {
        std::vector<std::uint8_t> bytes;
        std::int32_t first = 0;
        std::int32_t count = 0;
        bool filled = false;
    };
    static constexpr std::size_t batchCount = 4;
    static constexpr std::int32_t rowsPerBatch = 16;

    void decodeAhead();
    bool decodeBatch(Batch& batch);
    void handBack(Batch& batch) const;

    JpegStream stream_;  // the decoding thread's alone once it runs
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::size_t rowBytes_ = 0;
    std::vector<std::uint8_t> failedRow_;  // what a failed read gets

    mutable std::mutex mutex_;  // guards what follows
    mutable std::condition_variable changed_;
    mutable std::array<Batch, batchCount> batches_;
    mutable std::size_t reading_ = 0;  // the batch the reader is at, counted from the first
    mutable bool failed_ = false;      // a row came after later ones, or the decode failed
    bool decodeEnded_ = false;         // every row decoded, or the decode failed
    bool decodeWell_ = false;          // and the library's end went well
    bool stopping_ = false;

    std::thread decoder_;
};
