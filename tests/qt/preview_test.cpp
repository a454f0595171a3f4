// The preview on the screen: the core's fit layout appears in the widget's
// client area inside its edge, and a GIF or an animated WebP animates until
// another picture is dropped, upright as its file says.

#include <QTest>
#include <gtest/gtest.h>

#include "drag_and_drop.h"
#include "picture_fixtures.h"
#include "running_program.h"
#include "support/metadata_files.h"
#include "support/webp_tiff_files.h"
#include "window/description.h"

namespace {

constexpr std::uint32_t previewGreen = 0x00E080;
constexpr std::uint32_t blue = 0x2040FF;
constexpr std::uint32_t red = 0xFF0000;
constexpr std::uint32_t yellow = 0xFFEE00;

void dropFile(RunningProgram& program, const QString& path) {
    const auto data = fileDrag({path});
    dragAndDrop(program.window(), *data, QPoint(400, 200));
}

// The first and last pixel of the drawn rectangle have the picture's
// colour, the pixels just outside it the background.
void expectDrawnAt(const QImage& client, QRect drawn, std::uint32_t rgb) {
    EXPECT_EQ(rgbAt(client, drawn.left(), drawn.top()), rgb);
    EXPECT_EQ(rgbAt(client, drawn.right(), drawn.bottom()), rgb);
    const QRect inside = client.rect();
    const QPoint outside[] = {drawn.topLeft() - QPoint(1, 0), drawn.topLeft() - QPoint(0, 1),
                              drawn.bottomRight() + QPoint(1, 0), drawn.bottomRight() + QPoint(0, 1)};
    for (QPoint point : outside) {
        if (inside.contains(point)) {
            EXPECT_EQ(rgbAt(client, point.x(), point.y()), previewGreen);
        }
    }
}

TEST(QtPreview, PaintsTheFitLayoutInsideItsEdge) {
    struct Case {
        int width;
        int height;
        QRect drawn;
    };
    const Case cases[] = {
        {420, 420, QRect(0, 0, 418, 418)},
        {100, 50, QRect(159, 184, 100, 50)},
        {800, 400, QRect(0, 104, 418, 209)},
    };
    runProgram([&cases](RunningProgram& program) {
        PictureFolder folder;
        for (const Case& each : cases) {
            SCOPED_TRACE(each.width);
            dropFile(program, folder.write(QStringLiteral("%1.bmp").arg(each.width),
                                           solidBitmap(each.width, each.height, blue)));
            const QImage client = program.previewClient();
            ASSERT_EQ(client.size(), QSize(418, 418));
            expectDrawnAt(client, each.drawn, blue);
        }
        QWidget* preview = program.controlWidget(control_names::preview);
        const QImage whole = preview->grab().toImage();
        EXPECT_NE(rgbAt(whole, 0, 0), previewGreen);  // the sunken edge
        EXPECT_NE(rgbAt(whole, 419, 419), blue);
    });
}

bool previewCentreBecomes(const RunningProgram& program, std::uint32_t rgb) {
    return QTest::qWaitFor([&] { return rgbAt(program.previewClient(), 209, 209) == rgb; }, 10000);
}

TEST(QtPreview, AGifAnimatesUntilAnotherPictureIsDropped) {
    runProgram([](RunningProgram& program) {
        PictureFolder folder;
        dropFile(program, folder.write(QStringLiteral("moving.gif"), twoFrameGif(40, 40, red, blue, 2)));
        EXPECT_TRUE(previewCentreBecomes(program, red));
        EXPECT_TRUE(previewCentreBecomes(program, blue));
        EXPECT_TRUE(previewCentreBecomes(program, red));

        dropFile(program, folder.write(QStringLiteral("still.bmp"), solidBitmap(40, 40, yellow)));
        EXPECT_EQ(rgbAt(program.previewClient(), 209, 209), yellow);
        // Frames of the old animation would have come several times over
        // in this span; none may replace the new picture.
        QTest::qWait(200);
        EXPECT_EQ(rgbAt(program.previewClient(), 209, 209), yellow);
    });
}

// A 40 x 40 animation of two frames of 20 milliseconds: red all over, then
// blue on the left half with the right half transparent.
std::vector<std::uint8_t> redThenHalfBlueWebP() {
    using webp_tiff_files::solidRgba;
    webp_tiff_files::RgbaPixels halfBlue{40, 40, {}};
    for (int i = 0; i < 40 * 40; ++i) {
        const bool left = i % 40 < 20;
        halfBlue.samples.insert(halfBlue.samples.end(), {0x20, 0x40, 0xFF, std::uint8_t(left ? 255 : 0)});
    }
    return webp_tiff_files::writeAnimatedWebP({{solidRgba(40, 40, 0xFF, 0, 0), 0, 0, 20}, {halfBlue, 0, 0, 20}},
                                              40, 40);
}

TEST(QtPreview, AnAnimatedWebPAnimatesWithItsTransparencyOnTheBoxGreen) {
    runProgram([](RunningProgram& program) {
        PictureFolder folder;
        dropFile(program, folder.write(QStringLiteral("moving.webp"), redThenHalfBlueWebP()));
        // The picture spans 189 to 228 across the client area.
        const auto becomes = [&program](std::uint32_t left, std::uint32_t right) {
            return QTest::qWaitFor(
                [&] {
                    const QImage client = program.previewClient();
                    return rgbAt(client, 199, 209) == left && rgbAt(client, 219, 209) == right;
                },
                10000);
        };
        EXPECT_TRUE(becomes(red, red));
        EXPECT_TRUE(becomes(blue, previewGreen));
        EXPECT_TRUE(becomes(red, red));
    });
}

// A phone's portrait animation as it is stored: 40 x 20 frames of 20
// milliseconds, red on the left and blue, then yellow, on the right, with an
// orientation tag (6) that turns them a quarter clockwise.
std::vector<std::uint8_t> portraitWebP() {
    const auto halves = [](std::uint32_t right) {
        webp_tiff_files::RgbaPixels pixels{40, 20, {}};
        for (int i = 0; i < 40 * 20; ++i) {
            const std::uint32_t rgb = i % 40 < 20 ? red : right;
            pixels.samples.insert(pixels.samples.end(), {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8),
                                                         std::uint8_t(rgb), 255});
        }
        return pixels;
    };
    return webp_tiff_files::writeAnimatedWebPWith({{halves(blue), 0, 0, 20}, {halves(yellow), 0, 0, 20}}, 40, 20,
                                                  {}, metadata_files::exifWithOrientation(6, false));
}

TEST(QtPreview, APortraitAnimatedWebPPlaysUpright) {
    runProgram([](RunningProgram& program) {
        PictureFolder folder;
        dropFile(program, folder.write(QStringLiteral("portrait.webp"), portraitWebP()));
        // Upright it spans 199 to 218 across and 189 to 228 down the client
        // area, red above; lying on its side it would reach across 195 and 222.
        const auto becomes = [&program](std::uint32_t bottom) {
            return QTest::qWaitFor(
                [&] {
                    const QImage client = program.previewClient();
                    return rgbAt(client, 209, 199) == red && rgbAt(client, 209, 219) == bottom &&
                           rgbAt(client, 195, 209) == previewGreen && rgbAt(client, 222, 209) == previewGreen;
                },
                10000);
        };
        EXPECT_TRUE(becomes(blue));
        EXPECT_TRUE(becomes(yellow));
        EXPECT_TRUE(becomes(blue));
    });
}

}  // namespace
