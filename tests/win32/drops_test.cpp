// Drops from another process through OLE onto the real window: files show
// in the preview as they are (a GIF or an animated WebP plays), whatever part of the window
// they land on, under names of any alphabet; text and drops with Ctrl and
// Shift held deliver nothing, and every drop is refused to its source.

#include <cstdlib>

#include "support/gif_pcx_files.h"
#include "support/metadata_files.h"
#include "support/webp_tiff_files.h"
#include "window_input.h"
#include "window_test.h"

namespace {

constexpr std::uint32_t red = 0xCC3322;
constexpr std::uint32_t blue = 0x2244DD;
constexpr int aboveBand = 100;  // above a 20-pixel band through the middle

POINT onScreen(HWND window, int x, int y) {
    POINT point{x, y};
    ::ClientToScreen(window, &point);
    return point;
}

using WindowDrops = WindowTest;

// Within a few levels in each channel, as lossy coding leaves a colour.
bool nearColour(std::uint32_t rgb, std::uint32_t expected) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int difference = int(rgb >> shift & 0xFF) - int(expected >> shift & 0xFF);
        if (std::abs(difference) > 12) return false;
    }
    return true;
}

// Every drop is refused, so the source never deletes what it moved.
void expectRefused(DWORD effect) { EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE)); }

// The picture shows at its own size, the size controls stay as they were,
// and the next size move squares the dropped file.
TEST_F(WindowDrops, DroppedFileShowsAsItIsAndTheSliderSquaresIt) {
    const std::wstring band = folder.write(L"band.bmp", solidBitmap(400, 20, red));
    expectRefused(dropOnPreview({band}));
    EXPECT_TRUE(previewShows(red));
    EXPECT_EQ(previewColour(previewMiddle, aboveBand), previewGreen);
    EXPECT_EQ(windowText(controls().sizeLabel), L"当前图片大小：0");
    EXPECT_EQ(thumbPosition(controls().slider), 10);

    pressKey(controls().slider, VK_END);
    EXPECT_TRUE(previewShows(red, previewMiddle, aboveBand));
}

// Anywhere on the window is a drop zone, and a name outside every code page
// reaches the file.
TEST_F(WindowDrops, FilesDroppedOnAnyPartOfTheWindowShow) {
    struct Case {
        const wchar_t* name;
        std::uint32_t colour;
        HWND where;
    };
    const Case cases[] = {
        {L"on the preview.bmp", red, controls().preview},
        {L"한글 Ωμέγα 图片.bmp", blue, controls().sizeLabel},
        {L"on a group box.bmp", 0x11AA55, ::GetParent(controls().customSizeBox)},
        {L"on a label.bmp", red, controls().statusLabel},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(testing::Message() << "colour " << std::hex << each.colour);
        const std::wstring path = folder.write(each.name, solidBitmap(30, 30, each.colour));
        expectRefused(dragFiles(onScreen(each.where, 2, 2), {path}));
        EXPECT_TRUE(previewShows(each.colour));
    }
}

// The animation's thread asks the window for its repaints, and the frames
// come to the screen in turn.
TEST_F(WindowDrops, DroppedGifPlaysItsFrames) {
    const std::wstring gif = folder.write(L"moving.gif", gif_pcx_files::twoFrameGif(30, 30, red, blue, 20));
    expectRefused(dropOnPreview({gif}));
    EXPECT_TRUE(previewShows(red));
    EXPECT_TRUE(previewShows(blue));
    EXPECT_TRUE(previewShows(red));
}

// A phone's portrait photo, stored 200 x 100 on its side, stands 100 x 200
// in the middle of the preview, red above blue, with green either side.
TEST_F(WindowDrops, APortraitPhotoShowsUpright) {
    const std::wstring photo = folder.write(L"portrait.jpg", metadata_files::portraitPhoto());
    expectRefused(dropOnPreview({photo}));
    EXPECT_TRUE(waitUntil([&] { return nearColour(previewColour(previewMiddle, previewMiddle - 80), 0xFF0000); }));
    EXPECT_TRUE(nearColour(previewColour(previewMiddle, previewMiddle + 80), 0x0000FF));
    EXPECT_EQ(previewColour(previewMiddle - 70, previewMiddle), previewGreen);
    EXPECT_EQ(previewColour(previewMiddle + 70, previewMiddle), previewGreen);
}

// A 40 x 20 picture of colour on its left half, fully transparent on its
// right half.
webp_tiff_files::RgbaPixels halfClear(std::uint32_t colour) {
    webp_tiff_files::RgbaPixels pixels{40, 20, {}};
    for (int i = 0; i < 40 * 20; ++i) {
        const bool left = i % 40 < 20;
        pixels.samples.insert(pixels.samples.end(), {std::uint8_t(colour >> 16), std::uint8_t(colour >> 8),
                                                     std::uint8_t(colour), std::uint8_t(left ? 255 : 0)});
    }
    return pixels;
}

// A WebP shows as any picture, its transparency on the preview's green.
TEST_F(WindowDrops, DroppedWebPShowsOnTheGreen) {
    const std::wstring webp = folder.write(L"half.webp", webp_tiff_files::writeLosslessWebP(halfClear(red)));
    expectRefused(dropOnPreview({webp}));
    EXPECT_TRUE(previewShows(red, previewMiddle - 10));
    EXPECT_EQ(previewColour(previewMiddle + 10, previewMiddle), previewGreen);
}

TEST_F(WindowDrops, DroppedAnimatedWebPPlaysItsFrames) {
    const std::wstring webp = folder.write(
        L"moving.webp", webp_tiff_files::writeAnimatedWebP({{halfClear(red), 0, 0, 200}, {halfClear(blue), 0, 0, 200}},
                                                           40, 20));
    expectRefused(dropOnPreview({webp}));
    EXPECT_TRUE(previewShows(red, previewMiddle - 10));
    EXPECT_TRUE(previewShows(blue, previewMiddle - 10));
    EXPECT_TRUE(previewShows(red, previewMiddle - 10));
    EXPECT_EQ(previewColour(previewMiddle + 10, previewMiddle), previewGreen);
}

// HEIC and AVIF files made on the build machine: each picture shows at its
// own size in the middle, a grid's tiles decoded on libheif's threads.
TEST_F(WindowDrops, DroppedHeicAndAvifShow) {
    struct Fixture {
        const wchar_t* name;
        int width;
        int height;
    };
    for (const Fixture& fixture :
         {Fixture{L"pattern.heic", 45, 31}, Fixture{L"pattern.avif", 45, 31}, Fixture{L"grid.heic", 128, 64}}) {
        SCOPED_TRACE(testing::Message() << fixture.name);
        const std::wstring path = heifFixture(fixture.name);
        if (path.empty()) GTEST_SKIP() << "SQUAREPIC_HEIF_FIXTURES names no folder";
        expectRefused(dropOnPreview({path}));
        EXPECT_TRUE(previewShowsPictureOf(fixture.width, fixture.height));
        expectRefused(dropOnPreview({folder.write(L"clear.bmp", solidBitmap(2, 2, previewGreen))}));
        ASSERT_TRUE(previewShows(previewGreen));
    }
}

// Three names joined are no file: the preview is cleared.
TEST_F(WindowDrops, ThreeFilesAtOnceClearThePreview) {
    std::vector<std::wstring> paths;
    for (const wchar_t* name : {L"one.bmp", L"two.bmp", L"three.bmp"}) {
        paths.push_back(folder.write(name, solidBitmap(30, 30, red)));
    }
    expectRefused(dropOnPreview({paths[0]}));
    ASSERT_TRUE(previewShows(red));
    expectRefused(dropOnPreview(paths));
    EXPECT_TRUE(previewShows(previewGreen));
}

// Neither a text drop nor a file dropped with Ctrl and Shift held changes the
// source: the slider still squares the file dropped before them.
TEST_F(WindowDrops, TextAndControlShiftDropsDeliverNothing) {
    const std::wstring band = folder.write(L"band.bmp", solidBitmap(400, 20, red));
    const std::wstring other = folder.write(L"other.bmp", solidBitmap(30, 30, blue));
    expectRefused(dropOnPreview({band}));
    ASSERT_TRUE(previewShows(red));

    expectRefused(dragText(previewPoint(), L"C:\\not a picture.bmp"));
    expectRefused(dropOnPreview({other}, HeldKeys::ControlAndShift));
    pressKey(controls().slider, VK_END);
    EXPECT_TRUE(waitUntil([&] { return previewColour(previewMiddle, aboveBand) != previewGreen; }));
    EXPECT_EQ(previewColour(previewMiddle, aboveBand), red);
}

}  // namespace
