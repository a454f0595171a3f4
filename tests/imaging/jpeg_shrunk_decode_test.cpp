// A JPEG decoded at a reduced size, whole or in part.

#include "imaging/jpeg_shrunk_decode.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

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
