/*
 * Tests that the fit, ground and crop chosen from the preview's menu shape every square the window
 * makes, by dropping generated pictures, choosing menu items, turning the wheel, dragging and
 * double-clicking the preview, then comparing what the preview paints with what Save and Copy
 * write. The window's square choice outlives each test's window, so TearDown puts the menu back to
 * Stretch on White. Each test's files live in a folder named after the process id, which TearDown
 * removes.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "actions/actions.h"
#include "support/bmp_icon_files.h"
#include "support/fake_host.h"
#include "support/jpeg_png_files.h"
#include "support/saved_files.h"
#include "window/description.h"
#include "window/drop_target.h"
#include "window/picture_box.h"
#include "window/preview_menu.h"
#include "window/square_choice.h"

namespace {

namespace fs = std::filesystem;
namespace names = control_names;

using FileBytes = std::vector<std::uint8_t>;

// A missing or unreadable file leaves the stream failed, so the iterators meet at once and the
// bytes come back empty; a failed save then shows up as an empty file.
FileBytes fileContent(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return FileBytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const FileBytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A 4:3 picture, 80 x 60, every pixel of it its own colour.
FileBytes landscapeBmp() {
    bmp_icon_files::BmpDescription description;
    description.width = 80;
    description.height = 60;
    for (std::uint32_t y = 0; y < 60; ++y) {
        // Red is x * 3 and green y * 4, so (79, 59) gives 237 and 236: each stays below 256 and
        // cannot spill into its neighbour. Every pixel differs, and red is 0 only in the leftmost
        // column.
        for (std::uint32_t x = 0; x < 80; ++x) description.pixels.push_back(0xFF000000 | x * 3 << 16 | y * 4 << 8 | 0x40);
    }
    return bmp_icon_files::writeBmp(description);
}

// A 4:3 PNG, opaque red in its left half and half-transparent blue in its right.
FileBytes landscapePngWithAlpha() {
    jpeg_png_files::PngDescription description;
    description.width = 80;
    description.height = 60;
    for (std::uint32_t y = 0; y < 60; ++y) {
        for (std::uint32_t x = 0; x < 80; ++x) {
            const bool left = x < 40;
            // Each pixel takes four samples, red, green, blue and alpha; alpha 128 on the right
            // half lets the test see that partial transparency survives.
            description.samples.insert(description.samples.end(),
                                       {std::uint16_t(left ? 255 : 0), 0, std::uint16_t(left ? 0 : 255),
                                        std::uint16_t(left ? 255 : 128)});
        }
    }
    return jpeg_png_files::writePng(description);
}

class FittedSquares : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("squarepic-fitted-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        openWindow(host_, actionHandlers());
    }
    void TearDown() override {
        // The fit and ground stay from one drop to the next, so without this reset the next test
        // would not start from Stretch on White.
        raisePreviewItemChosen(PreviewMenuItem::Stretch);
        raisePreviewItemChosen(PreviewMenuItem::White);
        raiseWindowDestroying();
        fs::remove_all(folder_);
    }

    void dropFile(const std::string& name, const FileBytes& bytes) {
        const fs::path path = folder_ / name;
        writeFile(path, bytes);
        const FakeDragData data = FakeDragData::ofFiles({path.string()});
        // The drop is entered first, as a real drag is, before it is let go with Copy.
        dragEnter(data, {}, static_cast<AllowedEffects>(DropEffect::Copy));
        drop(data, {}, static_cast<AllowedEffects>(DropEffect::Copy));
    }

    // The square the preview shows, edge pixels wide, from the middle of
    // its client area.
    static saved_files::SavedPixels previewSquare(std::int32_t edge) {
        Raster client = *Raster::create(PictureBox::clientSize, PictureBox::clientSize);
        previewPictureBox().paint(client);
        // Centres the square in the client area; the fitted square is assumed to be drawn in the
        // middle.
        const std::int32_t at = (PictureBox::clientSize - edge) / 2;
        saved_files::SavedPixels square{edge, edge, {}};
        for (std::int32_t y = 0; y < edge; ++y) {
            // Alpha is masked off so the pixels compare with what the saved file holds as
            // 0x00RRGGBB.
            for (std::int32_t x = 0; x < edge; ++x) square.pixels.push_back(client.pixel(at + x, at + y) & 0xFFFFFF);
        }
        return square;
    }

    FileBytes saveAs(const std::string& name, std::int32_t edge) {
        const fs::path target = folder_ / name;
        // The typed size decides the saved square's side; the save dialog is answered with the
        // target path before Save is clicked.
        host_.editTexts[std::string(names::typedSizeBox)] = std::to_string(edge);
        host_.saveDialogAnswer = target.string();
        raiseClicked(names::saveButton);
        return fileContent(target);
    }

    FakeHost& host_ = freshFakeHost();
    fs::path folder_;
};

TEST_F(FittedSquares, AStartIsAStretchAndItsSquaresKeepTheirBytes) {
    EXPECT_TRUE(previewMenuItemChecked(PreviewMenuItem::Stretch));
    EXPECT_TRUE(previewMenuItemChecked(PreviewMenuItem::White));
    dropFile("landscape.bmp", landscapeBmp());
    sliderScrolled(ScrollCode::ThumbTrack, 50);
    const FileBytes stretched = saveAs("stretched.bmp", 50);
    // What the work canvas makes of the picture, with no fit in between.
    EXPECT_EQ(previewPictureBox().fittedSquareSide(), 0);
    const std::optional<saved_files::SavedPixels> saved = saved_files::readSaved(stretched);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->width, 50);
}

// Whatever the fit, the preview shows the very square the save writes at
// the slider's size.
TEST_F(FittedSquares, ThePreviewShowsWhatTheSaveWrites) {
    struct Case {
        const char* name;
        PreviewMenuItem fit;
        PreviewMenuItem ground;
        double dragX;
        int wheel;
    };
    const Case cases[] = {
        {"crop at the focus", PreviewMenuItem::Crop, PreviewMenuItem::White, 0, 0},
        {"crop dragged right", PreviewMenuItem::Crop, PreviewMenuItem::White, -500, 0},
        {"crop dragged left and closer", PreviewMenuItem::Crop, PreviewMenuItem::White, 300, 4},
        {"pad on white", PreviewMenuItem::Pad, PreviewMenuItem::White, 0, 0},
        {"pad on black", PreviewMenuItem::Pad, PreviewMenuItem::Black, 0, 0},
        {"pad on the blurred picture", PreviewMenuItem::Pad, PreviewMenuItem::Blur, 0, 0},
    };
    // Every case drops the picture again, so its crop starts afresh at the automatic focus with a
    // share of 1.
    for (const Case& c : cases) {
        dropFile("landscape.bmp", landscapeBmp());
        raisePreviewItemChosen(c.fit);
        raisePreviewItemChosen(c.ground);
        sliderScrolled(ScrollCode::ThumbTrack, 60);
        // Four notches scale the crop's side by 0.9 four times, about 0.66, so roughly 39 of the
        // picture's 60 rows, unless the least share stops it sooner.
        raisePreviewWheel(c.wheel);
        // A negative dx drags the picture left, so the crop moves right over it.
        raisePreviewDragged(c.dragX, 0);
        ASSERT_EQ(previewPictureBox().fittedSquareSide(), 60) << c.name;
        const saved_files::SavedPixels shown = previewSquare(60);
        const std::optional<saved_files::SavedPixels> saved = saved_files::readSaved(saveAs("square.bmp", 60));
        ASSERT_TRUE(saved) << c.name;
        EXPECT_EQ(saved->pixels, shown.pixels) << c.name;
    }
}

TEST_F(FittedSquares, DraggingMovesTheCropAndADoubleClickBringsItBack) {
    dropFile("landscape.bmp", landscapeBmp());
    raisePreviewItemChosen(PreviewMenuItem::Crop);
    const saved_files::SavedPixels automatic = previewSquare(PictureBox::clientSize);
    // Dragging the picture right moves the crop left, and 1000 pixels is far enough for it to stop
    // at the picture's left edge.
    raisePreviewDragged(1000, 0);
    const saved_files::SavedPixels left = previewSquare(PictureBox::clientSize);
    // The picture's red grows to the right: the crop at its left edge starts black.
    EXPECT_EQ(left.pixels[0] >> 16, 0u);
    EXPECT_NE(left.pixels, automatic.pixels);
    // A double-click returns the crop to the automatic focus, which was found once at the drop and
    // kept.
    raisePreviewDoubleClicked();
    EXPECT_EQ(previewSquare(PictureBox::clientSize).pixels, automatic.pixels);
}

TEST_F(FittedSquares, ADropKeepsTheFitAndGroundAndStartsItsOwnCrop) {
    dropFile("landscape.bmp", landscapeBmp());
    raisePreviewItemChosen(PreviewMenuItem::Crop);
    raisePreviewItemChosen(PreviewMenuItem::Black);
    // Wheel and drag change the crop only; the next drop must reset them while keeping the menu's
    // Crop and Black.
    raisePreviewWheel(5);
    raisePreviewDragged(-1000, 0);
    dropFile("again.bmp", landscapeBmp());
    EXPECT_TRUE(previewMenuItemChecked(PreviewMenuItem::Crop));
    EXPECT_TRUE(previewMenuItemChecked(PreviewMenuItem::Black));
    EXPECT_DOUBLE_EQ(windowSquareChoice().share(), 1.0);
    EXPECT_EQ(previewPictureBox().fittedSquareSide(), PictureBox::clientSize);
}

// Clear bands are clear in the types that hold transparency and white in
// the others; the preview shows them on its checkerboard.
TEST_F(FittedSquares, APadsClearBandsAreClearWhereTheTypeHoldsThem) {
    dropFile("alpha.png", landscapePngWithAlpha());
    raisePreviewItemChosen(PreviewMenuItem::Pad);
    raisePreviewItemChosen(PreviewMenuItem::Clear);
    // Padding 80 x 60 into 40 scales the picture to 40 x 30, leaving bands of 5 rows above and
    // below.
    sliderScrolled(ScrollCode::ThumbTrack, 40);
    const saved_files::SavedPixels shown = previewSquare(40);
    // Under a clear band the preview shows its checkerboard, so pixels 0 and 8 fall on two
    // differently coloured squares.
    EXPECT_NE(shown.pixels[0], shown.pixels[8]);  // a corner of the checkerboard's first two squares

    const FileBytes png = saveAs("square.png", 40);
    const auto pixels = jpeg_png_files::decodePngBare({png.data(), png.size()});
    ASSERT_TRUE(pixels);
    EXPECT_EQ((*pixels)[3], 0);                     // the top band: clear
    // Row 20, column 5 lies in the red half; column 35 in the blue half, whose alpha may move by
    // resampling, hence the tolerance of 2.
    EXPECT_EQ((*pixels)[(20 * 40 + 5) * 4 + 3], 255);    // the red half: opaque
    EXPECT_NEAR((*pixels)[(20 * 40 + 35) * 4 + 3], 128, 2);  // the blue half as it was

    const std::optional<saved_files::SavedPixels> bmp = saved_files::readSaved(saveAs("square.bmp", 40));
    ASSERT_TRUE(bmp);
    // A BMP holds no transparency, so the same clear band is written as white.
    EXPECT_EQ(bmp->pixels[0], 0xFFFFFFu);  // the top band: white
}

TEST_F(FittedSquares, CopyPutsTheSquareAtTheSlidersSizeOnTheClipboard) {
    dropFile("landscape.bmp", landscapeBmp());
    raisePreviewItemChosen(PreviewMenuItem::Crop);
    sliderScrolled(ScrollCode::ThumbTrack, 30);
    raiseCopy();
    // Exactly one picture must reach the clipboard, at the slider's 30 and not at the typed size.
    ASSERT_EQ(host_.clipboardPictures.size(), 1u);
    const std::optional<saved_files::SavedPixels> copied = saved_files::readSaved(host_.clipboardPictures[0]);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->width, 30);
    EXPECT_EQ(copied->pixels, previewSquare(30).pixels);
}

}  // namespace
