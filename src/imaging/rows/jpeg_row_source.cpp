/*
 * Streams a JPEG's rows to a reader while a thread decodes them. start sets up the buffer and the
 * thread, decodeAhead fills batches of rows under the mutex, rowInPlace waits for each row, and
 * finish or the destructor ends the thread. Rows are either kept whole, so that takePicture can
 * hand them on, or held in a ring of batchesAhead batches that the reader frees by moving on. A
 * failed decode, or a row asked for after its batch was freed, yields a zero row and makes
 * failed() true.
 */
#include "imaging/rows/jpeg_row_source.h"

#include <algorithm>
#include <climits>
#include <system_error>
#include <utility>

#include "imaging/formats/decode_count.h"
#include "imaging/formats/new_picture.h"
#include "imaging/metadata/picture_metadata.h"
#include "imaging/raster.h"

bool canStreamRows(ByteView data, DecodeOptions options) {
    // Streamed rows come out as stored, so a picture that must be turned upright can stream only
    // when its stored orientation is already upright.
    return !options.upright || storedOrientation(data) == Orientation::AsStored;
}

JpegRowSource::~JpegRowSource() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock, so a decoder waiting in decodeAhead sees it when woken and returns.
        // The join must come before the members the thread uses are destroyed.
        stopping_ = true;
    }
    changed_.notify_all();
    if (decoder_.joinable()) decoder_.join();
}

bool JpegRowSource::start() {
    if (!streamStarted_) {
        countDecodeBegun();
        // When the stream was started already, region_ keeps what was set before, and only the
        // buffers are made here.
        if (!stream_->start(keepsAll_ ? JpegScanlines::bytesPerPixel : 0)) return false;
        region_ = {0, 0, stream_->width(), stream_->height()};
    }
    width_ = region_.width;
    height_ = region_.height;
    rowBytes_ = static_cast<std::size_t>(stream_->width()) * JpegScanlines::bytesPerPixel;
    // Kept whole, the buffer has room for every row; otherwise it holds only rowsPerBatch x
    // batchesAhead rows, reused in turn.
    const std::int32_t rowsHeld = keepsAll_ ? height_ : rowsPerBatch * batchesAhead;
    rows_ = Bytes::tryOfSize(rowBytes_ * static_cast<std::size_t>(rowsHeld));
    if (rows_.empty()) return false;
    // A zero row is handed out in place of rows that cannot be had.
    failedRow_.assign(rowBytes_, 0);
    // Without a thread for the decode, the picture is decoded whole instead.
    try {
        decoder_ = std::thread([this] { decodeAhead(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

// Kept whole, the rows lie as in the Jpeg picture, bottom row first; else
// each batch has its place in the ring.
std::uint8_t* JpegRowSource::rowAddress(std::int32_t y) const {
    // In the ring, batch y / rowsPerBatch takes slot batch % batchesAhead, and the row sits at y %
    // rowsPerBatch within it. Kept whole, row 0 is last in the buffer, so the buffer can be passed
    // to pictureOf as it is.
    const std::int32_t place =
        keepsAll_ ? height_ - 1 - y : (y / rowsPerBatch) % batchesAhead * rowsPerBatch + y % rowsPerBatch;
    return const_cast<std::uint8_t*>(rows_.data()) + rowBytes_ * static_cast<std::size_t>(place);
}

bool JpegRowSource::mayDecodeBatch(std::int32_t batch) const {
    // The decoder may run at most batchesAhead batches past the first one the reader still holds.
    return keepsAll_ || batch < releasedBatches_ + batchesAhead;
}

// Rows below the region are passed over, and the picture's rows below the
// drawn part decoded, so that a fault anywhere in the data fails the
// drawing as it fails the whole decode.
bool JpegRowSource::endDecode() {
    return stream_->skipRows(stream_->height() - stream_->nextRow()) && stream_->finish();
}

void JpegRowSource::decodeAhead() {
    while (stream_->nextRow() - region_.top < height_) {
        const std::int32_t first = stream_->nextRow() - region_.top;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Waits until the batch's slot is free or the source is being destroyed. The decode
            // itself runs outside the lock.
            changed_.wait(lock, [&] { return stopping_ || mayDecodeBatch(first / rowsPerBatch); });
            if (stopping_) return;
        }
        // The batch's place is free: the reader is done with what it held.
        const std::int32_t count = std::min(rowsPerBatch, height_ - first);
        std::uint8_t* batch[rowsPerBatch];
        for (std::int32_t i = 0; i < count; ++i) batch[i] = rowAddress(first + i);
        const bool decoded = stream_->readRows(batch, count);
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!decoded) {
            // Ending without decodeWell_ wakes any waiting reader, and failed() then reports true.
            decodeEnded_ = true;
            changed_.notify_all();
            return;
        }
        // Rows up to first + count are published only after they are fully written.
        decodedRows_ = first + count;
        changed_.notify_all();
    }
    const bool endedWell = endDecode();
    const std::lock_guard<std::mutex> lock(mutex_);
    decodeWell_ = endedWell;
    decodeEnded_ = true;
    changed_.notify_all();
}

PixelRow JpegRowSource::rowInPlace(std::int32_t y) const {
    std::unique_lock<std::mutex> lock(mutex_);
    const std::int32_t batch = y / rowsPerBatch;
    // In the ring, an earlier batch's slot may already hold later rows, so asking for it fails the
    // drawing.
    if (!keepsAll_ && batch < releasedBatches_) failed_ = true;
    if (!failed_) {
        if (batch > releasedBatches_) {
            // Moving on to a later batch frees the slots of earlier ones for the decoder.
            releasedBatches_ = batch;
            changed_.notify_all();
        }
        changed_.wait(lock, [&] { return decodedRows_ > y || decodeEnded_; });
        if (decodedRows_ > y) {
            // The row starts at the region's left edge within the full decoded row.
            return {rowAddress(y) + JpegScanlines::bytesPerPixel * static_cast<std::size_t>(region_.left),
                    static_cast<int>(JpegScanlines::bytesPerPixel)};
        }
        failed_ = true;
    }
    // Once failed, every request gets the zero row, so a drawing can run to its end and then check
    // failed().
    return {failedRow_.data(), static_cast<int>(JpegScanlines::bytesPerPixel)};
}

void JpegRowSource::fetchRow(std::int32_t y, std::int32_t x, std::int32_t count, std::uint32_t* out) const {
    const std::uint8_t* p = rowInPlace(y).bytes + JpegScanlines::bytesPerPixel * static_cast<std::size_t>(x);
    for (std::int32_t i = 0; i < count; ++i, p += 3) out[i] = pixelFromBgr(p[0], p[1], p[2]);
}

bool JpegRowSource::failed() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return failed_ || (decodeEnded_ && !decodeWell_);
}

bool JpegRowSource::finish() {
    if (!decoder_.joinable()) return false;
    {
        // Every batch is handed back, so the decode runs to its end.
        const std::lock_guard<std::mutex> lock(mutex_);
        // INT32_MAX - batchesAhead keeps releasedBatches_ + batchesAhead in mayDecodeBatch from
        // overflowing.
        releasedBatches_ = INT32_MAX - batchesAhead;
        changed_.notify_all();
    }
    decoder_.join();
    const std::lock_guard<std::mutex> lock(mutex_);
    return !failed_ && decodeWell_;
}

std::optional<Picture> JpegRowSource::takePicture() {
    // Only a whole, well-decoded picture whose thread has been joined is handed on, and its rows
    // move into it.
    if (!keepsAll_ || decoder_.joinable() || !decodeWell_ || rows_.empty()) return std::nullopt;
    return pictureOf(PictureKind::Jpeg, width_, height_, std::move(rows_));
}
