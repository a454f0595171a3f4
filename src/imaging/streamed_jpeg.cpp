/*
 * Decodes a JPEG on its own thread into a ring of four batches of sixteen rows, while one reader
 * takes the rows in order under a single mutex. A batch is the decoder's until it sets filled,
 * then the reader's until handBack clears it; one condition variable wakes either side. start must
 * succeed before any row is read, and finish or the destructor ends the thread.
 */
#include "imaging/streamed_jpeg.h"

#include <algorithm>

#include "imaging/raster.h"

StreamedJpegRows::~StreamedJpegRows() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // The decoder's wait for a free batch also wakes on stopping_, so join does not wait for a
        // reader that has gone.
        stopping_ = true;
    }
    changed_.notify_all();
    if (decoder_.joinable()) decoder_.join();
}

bool StreamedJpegRows::start() {
    if (!stream_.start(0)) return false;
    width_ = stream_.width();
    height_ = stream_.height();
    rowBytes_ = static_cast<std::size_t>(width_) * JpegStream::bytesPerPixel;
    failedRow_.assign(rowBytes_, 0);
    // The buffers are sized before the thread starts and never again, so a row pointer given to
    // the reader stays valid.
    for (Batch& batch : batches_) batch.bytes.resize(rowBytes_ * rowsPerBatch);
    decoder_ = std::thread([this] { decodeAhead(); });
    return true;
}

// Rows below the drawn part are still decoded, so a fault anywhere in the
// data fails the drawing as it fails the whole decode.
void StreamedJpegRows::decodeAhead() {
    // n counts batches, so n % batchCount walks the ring; the decoder can be at most four batches
    // (64 rows) ahead of the reader.
    for (std::size_t n = 0; stream_.nextRow() < height_; ++n) {
        Batch& batch = batches_[n % batchCount];
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || !batch.filled; });
            if (stopping_) return;
        }
        // Decoding outside the lock lets the reader go on with the other filled batches meanwhile.
        const bool decoded = decodeBatch(batch);
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!decoded) {
            decodeEnded_ = true;
            changed_.notify_all();
            return;
        }
        batch.filled = true;
        changed_.notify_all();
    }
    const bool endedWell = stream_.finish();
    const std::lock_guard<std::mutex> lock(mutex_);
    decodeWell_ = endedWell;
    decodeEnded_ = true;
    changed_.notify_all();
}

// Touches only the batch the reader has handed back, so it needs no lock.
bool StreamedJpegRows::decodeBatch(Batch& batch) {
    batch.first = stream_.nextRow();
    // The last batch may be short: with height 100 and first 96, count is 4.
    batch.count = std::min(rowsPerBatch, height_ - batch.first);
    std::uint8_t* rows[rowsPerBatch];
    for (std::int32_t i = 0; i < batch.count; ++i) rows[i] = batch.bytes.data() + rowBytes_ * i;
    return stream_.readRows(rows, batch.count);
}

void StreamedJpegRows::handBack(Batch& batch) const {
    batch.filled = false;
    ++reading_;
    changed_.notify_all();
}

PixelRow StreamedJpegRows::rowInPlace(std::int32_t y) const {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!failed_) {
        Batch& batch = batches_[reading_ % batchCount];
        changed_.wait(lock, [&] { return batch.filled || decodeEnded_; });
        // An empty batch after the decode ended means the rows never came. A row above the batch
        // was handed back already: with the reader at rows 32–47, asking for row 10 fails. Either
        // way failed_ is set, and zeroed failedRow_ is returned so the drawing can go on.
        if (!batch.filled || y < batch.first) {
            failed_ = true;
            break;
        }
        if (y < batch.first + batch.count) {
            return {batch.bytes.data() + rowBytes_ * static_cast<std::size_t>(y - batch.first),
                    static_cast<int>(JpegStream::bytesPerPixel)};
        }
        // A row past this batch hands it back and moves on, so row 40 read first walks through
        // batches 0 and 1 to 2.
        handBack(batch);
    }
    return {failedRow_.data(), static_cast<int>(JpegStream::bytesPerPixel)};
}

void StreamedJpegRows::fetchRow(std::int32_t y, std::int32_t x, std::int32_t count, std::uint32_t* out) const {
    const std::uint8_t* p = rowInPlace(y).bytes + JpegStream::bytesPerPixel * static_cast<std::size_t>(x);
    for (std::int32_t i = 0; i < count; ++i, p += 3) out[i] = pixelFromBgr(p[0], p[1], p[2]);
}

bool StreamedJpegRows::failed() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    // A decode that ended badly counts as failed even when every row asked for was found.
    return failed_ || (decodeEnded_ && !decodeWell_);
}

bool StreamedJpegRows::finish() {
    if (!decoder_.joinable()) return false;
    {
        // The rows nobody read are handed back, so the decode runs to its end.
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            Batch& batch = batches_[reading_ % batchCount];
            changed_.wait(lock, [&] { return batch.filled || decodeEnded_; });
            // Only an empty batch after the decode ended stops the loop.
            if (!batch.filled) break;
            handBack(batch);
        }
    }
    decoder_.join();
    const std::lock_guard<std::mutex> lock(mutex_);
    // decodeWell_ is set only after the stream's own finish, so true needs every row decoded and
    // no row missed.
    return !failed_ && decodeWell_;
}
