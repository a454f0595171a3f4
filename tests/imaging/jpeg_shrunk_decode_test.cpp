// A JPEG decoded at a reduced size, whole or in part.

#include "imaging/formats/jpeg_shrunk_decode.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/formats/arriving_bytes.h"
#include "support/jpeg_png_files.h"

namespace {

using jpeg_png_files::JpegColours;
using jpeg_png_files::JpegDescription;

std::vector<std::uint32_t> rowOf(const RowSource& rows, std::int32_t y, std::int32_t x, std::int32_t count) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(count));
    rows.fetchRow(y, x, count, pixels.data());
    return pixels;
}

// The centred square that a crop decodes, its columns and rows outside left
// out, has the pixels of the same square of the whole decode: the columns
// the library widens it by and the rows it passes over take nothing with
// them, at any reduced size and in any layout.
TEST(JpegShrunkDecode, ARegionHasThePixelsOfTheWholeDecodeThere) {
    const struct {
        const char* name;
        JpegColours colours;
        bool progressive;
    } kinds[] = {{"4:2:0", JpegColours::Ycc, false},
                 {"progressive", JpegColours::Ycc, true},
                 {"grey", JpegColours::Grey, false},
                 {"cmyk", JpegColours::Cmyk, false}};
    // 8 pixels past whole 16-pixel blocks each way; the square 32 pixels in.
    const struct {
        std::int32_t width;
        std::int32_t height;
        PictureRegion square;
    } shapes[] = {{200, 136, {32, 0, 136, 136}}, {136, 200, {0, 32, 136, 136}}};
    for (const auto& kind : kinds) {
        for (const auto& shape : shapes) {
            JpegDescription description;
            description.width = shape.width;
            description.height = shape.height;
            description.colours = kind.colours;
            description.progressive = kind.progressive;
            const auto jpeg = jpeg_png_files::writeJpeg(description);
            const ByteView data = jpeg_png_files::viewOf(jpeg);
            for (const int denominator : {1, 2, 4, 8}) {
                const std::string context = std::string(kind.name) + " " + std::to_string(shape.width) + " x " +
                                            std::to_string(shape.height) + " at 1/" + std::to_string(denominator);
                const auto whole = decodeShrunkJpeg(data, shape.width, shape.height,
                                                    {0, 0, shape.width, shape.height}, denominator);
                const auto square = decodeShrunkJpeg(data, shape.width, shape.height, shape.square, denominator);
                ASSERT_TRUE(whole && square) << context;
                ASSERT_EQ(whole->width(), (shape.width + denominator - 1) / denominator) << context;
                const std::int32_t side = 136 / denominator;
                ASSERT_EQ(square->width(), side) << context;
                ASSERT_EQ(square->height(), side) << context;
                const std::int32_t left = shape.square.left / denominator;
                const std::int32_t top = shape.square.top / denominator;
                for (std::int32_t y = 0; y < side; ++y) {
                    ASSERT_EQ(rowOf(*square, y, 0, side), rowOf(*whole, top + y, left, side))
                        << context << " row " << y;
                }
            }
        }
    }
}

TEST(JpegShrunkDecode, RefusesDataThatIsNotTheAnnouncedJpeg) {
    JpegDescription description;
    description.width = 64;
    description.height = 48;
    const auto jpeg = jpeg_png_files::writeJpeg(description);
    const ByteView data = jpeg_png_files::viewOf(jpeg);
    EXPECT_TRUE(decodeShrunkJpeg(data, 64, 48, {0, 0, 64, 48}, 2));
    EXPECT_FALSE(decodeShrunkJpeg(data, 64, 50, {0, 0, 64, 50}, 2));
    EXPECT_FALSE(decodeShrunkJpeg(data, 64, 48, {0, 0, 72, 48}, 2));
    const std::vector<std::uint8_t> cut(jpeg.begin(), jpeg.begin() + 20);
    EXPECT_FALSE(decodeShrunkJpeg(jpeg_png_files::viewOf(cut), 64, 48, {0, 0, 64, 48}, 2));
}

}  // namespace

namespace {

// A file's bytes after its start, arriving as they would from the file; a
// file that shrinks while it is read ends early, and a failing disk
// reports an error after the bytes it gave.
class ArrivingOverBytes : public ArrivingBytes {
public:
    ArrivingOverBytes(ByteView rest, bool failsAtEnd) : rest_(rest), failsAtEnd_(failsAtEnd) {}

    std::optional<std::size_t> read(std::uint8_t* into, std::size_t count) override {
        const std::size_t n = std::min(count, rest_.size - position_);
        if (n == 0 && failsAtEnd_) return std::nullopt;
        std::copy(rest_.data + position_, rest_.data + position_ + n, into);
        position_ += n;
        return n;
    }

private:
    ByteView rest_;
    std::size_t position_ = 0;
    bool failsAtEnd_;
};

std::vector<std::uint32_t> allPixelsOf(const JpegRowSource& rows) {
    std::vector<std::uint32_t> pixels;
    for (std::int32_t y = 0; y < rows.height(); ++y) {
        const std::vector<std::uint32_t> row = rowOf(rows, y, 0, rows.width());
        pixels.insert(pixels.end(), row.begin(), row.end());
    }
    return pixels;
}

// A JPEG read from its file a piece at a time decodes as it does from
// memory, wherever its start ends: in the middle of a marker that the
// library passes over unread, after every marker, or inside the scan. A
// file that ends early decodes as the same bytes cut short do in memory;
// one whose read fails is refused.
TEST(JpegShrunkDecode, AFileReadInPiecesDecodesAsTheSameBytesInMemory) {
    for (const bool progressive : {false, true}) {
        JpegDescription description;
        description.width = 200;
        description.height = 136;
        description.progressive = progressive;
        description.commentLength = 30000;
        const auto jpeg = jpeg_png_files::writeJpeg(description);
        const ByteView data = jpeg_png_files::viewOf(jpeg);
        const std::size_t cut = data.size - 2000;
        const struct {
            const char* name;
            std::size_t startLength;
            std::size_t fileLength;
            bool failsAtEnd;
        } cases[] = {
            {"start inside the comment", 1000, data.size, false},
            {"start past the markers", 31000, data.size, false},
            {"everything in the start", data.size, data.size, false},
            {"file that shrank", 1000, cut, false},
            {"failed read", 1000, cut, true},
        };
        for (const auto& c : cases) {
            const std::string context = std::string(c.name) + (progressive ? ", progressive" : "");
            const std::unique_ptr<JpegRowSource> inMemory =
                decodeShrunkJpeg(ByteView{data.data, c.fileLength}, 200, 136, {32, 0, 136, 136}, 2);
            ArrivingOverBytes rest({data.data + c.startLength, c.fileLength - c.startLength}, c.failsAtEnd);
            const std::unique_ptr<JpegRowSource> fromFile =
                decodeShrunkJpeg(JpegInput({data.data, c.startLength}, rest), 200, 136, {32, 0, 136, 136}, 2);
            ASSERT_TRUE(inMemory) << context;
            const std::vector<std::uint32_t> expected = allPixelsOf(*inMemory);
            ASSERT_TRUE(inMemory->finish()) << context;
            // A progressive file's scans are all read before its first row, so
            // its read fails as it starts; a sequential one's as its rows come.
            if (c.failsAtEnd) {
                EXPECT_TRUE(!fromFile || (allPixelsOf(*fromFile).size() != 0 && !fromFile->finish())) << context;
                continue;
            }
            ASSERT_TRUE(fromFile) << context;
            const std::vector<std::uint32_t> pixels = allPixelsOf(*fromFile);
            EXPECT_TRUE(fromFile->finish()) << context;
            EXPECT_EQ(pixels, expected) << context;
        }
    }
}

}  // namespace
