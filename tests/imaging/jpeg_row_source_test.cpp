/*
 * These tests check that a JPEG drawn straight from its row stream matches a drawing of the fully
 * decoded picture. Helpers write an 83 x 47 JPEG, draw it through a JpegRowSource, or render the
 * decoded Picture, and then compare the two rasters row by row. The stream must be read top to
 * bottom: start() comes before any drawing and finish() after it, and asking for a row above one
 * already given leaves the source failed. Kept whole, the streamed rows give the same Picture as a
 * plain decode.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/rows/cropped_rows.h"
#include "imaging/decoders/decoders.h"
#include "imaging/rows/picture_rows.h"
#include "imaging/rows/stream_or_decode.h"
#include "imaging/draw/render_picture.h"
#include "imaging/rows/jpeg_row_source.h"
#include "support/jpeg_png_files.h"

namespace {

using jpeg_png_files::JpegColours;

// Neither 83 nor 47 is a multiple of 8, so the last blocks in each direction lie partly outside
// the picture.
jpeg_png_files::FileBytes jpegOf(JpegColours colours, bool progressive) {
    jpeg_png_files::JpegDescription description;
    description.width = 83;
    description.height = 47;
    description.colours = colours;
    description.progressive = progressive;
    return jpeg_png_files::writeJpeg(description);
}

// wholeDecode is true only if no row request failed and finish() succeeded; the && skips finish()
// once the source has failed.
Raster drawnFromStream(const jpeg_png_files::FileBytes& file, std::int32_t edge, bool& wholeDecode) {
    Raster raster = *Raster::create(edge, edge);
    JpegRowSource rows(jpeg_png_files::viewOf(file));
    EXPECT_TRUE(rows.start());
    stretchDraw(rows, raster, 0, 0, edge, edge, StretchQuality::Smooth);
    wholeDecode = !rows.failed() && rows.finish();
    return raster;
}

// The reference drawing renders the whole decoded picture into the same edge x edge square;
// decodeJpeg's result is dereferenced unchecked.
Raster drawnFromPicture(const jpeg_png_files::FileBytes& file, std::int32_t edge) {
    Raster raster = *Raster::create(edge, edge);
    Surface surface{raster};
    renderPicture(*decodeJpeg(jpeg_png_files::viewOf(file)), surface, 0, 0, edge, edge, RasterOp::Copy, 0xFFFFFF);
    return raster;
}

// Only width() pixels of each row are compared, so anything past a row's width is ignored; b must
// be at least as large as a.
bool samePixels(const Raster& a, const Raster& b) {
    for (std::int32_t y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.row(y), b.row(y), sizeof(std::uint32_t) * static_cast<std::size_t>(a.width())) != 0) {
            return false;
        }
    }
    return true;
}

TEST(StreamedJpeg, DrawsThePixelsOfTheDecodedPictureInOnePass) {
    for (JpegColours colours : {JpegColours::Ycc, JpegColours::Grey, JpegColours::Cmyk}) {
        for (bool progressive : {false, true}) {
            const auto file = jpegOf(colours, progressive);
            // Against the 83-pixel width, 20 shrinks the picture, 83 keeps its width and 120
            // enlarges it.
            for (std::int32_t edge : {20, 83, 120}) {
                bool wholeDecode = false;
                const Raster streamed = drawnFromStream(file, edge, wholeDecode);
                EXPECT_TRUE(wholeDecode) << edge;
                EXPECT_TRUE(samePixels(streamed, drawnFromPicture(file, edge))) << edge;
            }
        }
    }
}

// Kept whole, the rows become the picture a plain decode gives, while the
// drawing from them is the drawing of that picture.
TEST(StreamedJpeg, KeepingEveryRowGivesTheDecodedPicture) {
    for (bool progressive : {false, true}) {
        const auto file = jpegOf(JpegColours::Ycc, progressive);
        JpegRowSource rows(jpeg_png_files::viewOf(file), JpegRowsKept::All);
        ASSERT_TRUE(rows.start());
        Raster raster = *Raster::create(30, 30);
        stretchDraw(rows, raster, 0, 0, 30, 30, StretchQuality::Smooth);
        ASSERT_TRUE(rows.finish());
        const std::optional<Picture> kept = rows.takePicture();
        const std::optional<Picture> decoded = decodeJpeg(jpeg_png_files::viewOf(file));
        ASSERT_TRUE(kept && decoded);
        EXPECT_EQ(kept->width, decoded->width);
        EXPECT_EQ(kept->height, decoded->height);
        ASSERT_EQ(kept->pixels.size(), decoded->pixels.size());
        // The sizes match by this point, so a byte compare covers every decoded pixel.
        EXPECT_EQ(std::memcmp(kept->pixels.data(), decoded->pixels.data(), kept->pixels.size()), 0);
        EXPECT_TRUE(samePixels(raster, drawnFromPicture(file, 30)));
    }
}

TEST(StreamedJpeg, FailsWhenRowsAreAskedForAfterLaterOnes) {
    const auto file = jpegOf(JpegColours::Ycc, false);
    Raster raster = *Raster::create(10, 10);
    JpegRowSource rows(jpeg_png_files::viewOf(file));
    ASSERT_TRUE(rows.start());
    // Mirrored vertically, the drawing wants the bottom row first.
    stretchDraw(rows, raster, 0, 10, 10, -10, StretchQuality::Smooth);
    // Once failed, the source also reports false from finish().
    EXPECT_TRUE(rows.failed());
    EXPECT_FALSE(rows.finish());
}

// A crop of the stream is read as the stream must be: top to bottom, on one
// thread, even where a stretch this large would be shared over the pool.
TEST(StreamedJpeg, ACropOfTheStreamIsReadInOrderHoweverLargeTheStretch) {
    jpeg_png_files::JpegDescription description;
    description.width = 2400;
    description.height = 1600;
    const auto file = jpeg_png_files::writeJpeg(description);
    // The centred square of a 2400 x 1600 picture is 1600 x 1600, so an 800 edge halves it.
    constexpr std::int32_t edge = 800;

    Raster streamed = *Raster::create(edge, edge);
    JpegRowSource rows(jpeg_png_files::viewOf(file));
    ASSERT_TRUE(rows.start());
    const CroppedRows streamedSquare = centredSquareOf(rows);
    // Cropping keeps the stream's need for rows in top-to-bottom order.
    EXPECT_TRUE(streamedSquare.needsRowsInOrder());
    stretchDraw(streamedSquare, streamed, 0, 0, edge, edge, StretchQuality::Smooth);
    EXPECT_FALSE(rows.failed());
    EXPECT_TRUE(rows.finish());

    const std::optional<Picture> decoded = decodeJpeg(jpeg_png_files::viewOf(file));
    ASSERT_TRUE(decoded);
    // The decoded picture is wrapped as rows so that the same crop and stretch can be applied to
    // it.
    const auto decodedRows = pictureRows(*decoded, 0xFFFFFF, 0, 0);
    Raster expected = *Raster::create(edge, edge);
    stretchDraw(centredSquareOf(*decodedRows), expected, 0, 0, edge, edge, StretchQuality::Smooth);
    EXPECT_TRUE(samePixels(streamed, expected));

    // And so it is where a JPEG is streamed or else decoded whole.
    Raster drawn = *Raster::create(edge, edge);
    int cleaned = 0;
    // The second callback counts its calls; when the JPEG is streamed, it is expected never to
    // run.
    const StreamDrawing drawing{[&](const RowSource& rows) {
                                    stretchDraw(centredSquareOf(rows), drawn, 0, 0, edge, edge, StretchQuality::Smooth);
                                },
                                [&] { ++cleaned; }};
    const StreamedOrDecoded outcome = streamOrDecode(jpeg_png_files::viewOf(file), JpegRowsKept::Few, drawing);
    EXPECT_TRUE(outcome.streamed);
    EXPECT_EQ(cleaned, 0);
    EXPECT_TRUE(samePixels(drawn, expected));
}

}  // namespace
