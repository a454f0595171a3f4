// The exact decode of a picture on a thread of its own.

#include "imaging/rows/pending_picture.h"

#include <atomic>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "support/jpeg_png_files.h"

namespace {

// A 300 x 200 JPEG held in a shared_ptr, the form PendingPicture::start takes.
std::shared_ptr<const Bytes> jpegBytes() {
    jpeg_png_files::JpegDescription description;
    description.width = 300;
    description.height = 200;
    const std::vector<std::uint8_t> file = jpeg_png_files::writeJpeg(description);
    return std::make_shared<const Bytes>(Bytes::copyOf(ByteView{file.data(), file.size()}));
}

TEST(PendingPicture, GivesThePictureThatDecodePictureGives) {
    const std::shared_ptr<const Bytes> bytes = jpegBytes();
    const std::unique_ptr<Picture> expected = decodePicture(bytes->view());
    const std::shared_ptr<PendingPicture> pending = PendingPicture::start(bytes);
    ASSERT_NE(pending, nullptr);
    // wait blocks until the decode on the other thread ends, after which ready is true. The result
    // must match decodePicture's byte for byte.
    const std::shared_ptr<const Picture> picture = pending->wait();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(pending->ready());
    EXPECT_EQ(picture->width, expected->width);
    EXPECT_EQ(picture->height, expected->height);
    ASSERT_EQ(picture->pixels.size(), expected->pixels.size());
    EXPECT_EQ(std::vector<std::uint8_t>(picture->pixels.data(), picture->pixels.data() + picture->pixels.size()),
              std::vector<std::uint8_t>(expected->pixels.data(), expected->pixels.data() + expected->pixels.size()));
}

TEST(PendingPicture, BytesThatHoldNoPictureGiveNone) {
    const std::uint8_t text[] = "no picture in here at all";
    const auto bytes = std::make_shared<const Bytes>(Bytes::copyOf(ByteView{text, sizeof text}));
    // start still gives a pending object for bytes that hold no picture; the failure shows only as
    // null from wait. sizeof text includes the trailing zero.
    const std::shared_ptr<PendingPicture> pending = PendingPicture::start(bytes);
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->wait(), nullptr);
}

// Whether done is given before or after the end, it has been called once
// by the time a wait returns.
TEST(PendingPicture, CallsDoneOnceWhenTheDecodeEnds) {
    // Atomic because the callback may run on the decoding thread.
    std::atomic<int> calls{0};
    const std::shared_ptr<PendingPicture> pending = PendingPicture::start(jpegBytes());
    ASSERT_NE(pending, nullptr);
    pending->whenDone([&] { ++calls; });
    pending->wait();
    EXPECT_EQ(calls, 1);

    // Given after the end, the callback runs at once, before whenDone returns, while a null
    // callback is ignored.
    pending->whenDone([&] { ++calls; });
    EXPECT_EQ(calls, 2);
    pending->whenDone(nullptr);
    EXPECT_EQ(calls, 2);
}

}  // namespace
