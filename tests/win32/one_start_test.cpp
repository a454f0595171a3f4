// What a user does first, in one start of the program, as a smoke test of
// the whole window: the hint whole in its label, HEIC and AVIF drops shown
// at their size and upright, a slider move squaring the picture in the
// preview, and a save through the dialog writing the file its name asks
// for. The other window tests check each of these alone.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hint_label.h"
#include "save_dialog.h"
#include "screenshot.h"
#include "support/saved_files.h"
#include "window_input.h"
#include "window_test.h"

namespace {

using WindowInOneStart = WindowTest;

// The channel of 0x00RRGGBB that starts at the bit.
int channel(std::uint32_t rgb, int shift) { return static_cast<int>(rgb >> shift & 0xFF); }

TEST_F(WindowInOneStart, ShowsTheHintAndDroppedHeifPicturesAndSquaresAndSavesThem) {
    const std::wstring turned = heifFixture(L"turned.heic");
    if (turned.empty()) GTEST_SKIP() << "SQUAREPIC_HEIF_FIXTURES names no folder";

    EXPECT_TRUE(showsTheWholeHint(program.main()));
    EXPECT_TRUE(saveScreenshotWhereAsked(program.main()));

    // A 45 x 31 pattern stored on its side, whose red grows to the right
    // and green downwards, stands 31 x 45: red grows downwards and green to
    // the left.
    dropOnPreview({turned});
    EXPECT_TRUE(previewShowsPictureOf(31, 45));
    const std::uint32_t top = previewColour(previewMiddle, previewMiddle - 18);
    const std::uint32_t bottom = previewColour(previewMiddle, previewMiddle + 18);
    const std::uint32_t left = previewColour(previewMiddle - 11, previewMiddle);
    const std::uint32_t right = previewColour(previewMiddle + 11, previewMiddle);
    EXPECT_GT(channel(bottom, 16) - channel(top, 16), 128) << std::hex << top << " above " << bottom;
    EXPECT_GT(channel(left, 8) - channel(right, 8), 128) << std::hex << left << " left of " << right;

    dropOnPreview({heifFixture(L"pattern.avif")});
    EXPECT_TRUE(previewShowsPictureOf(45, 31));

    pressKey(controls().slider, VK_END);
    EXPECT_TRUE(waitUntil([&] { return previewColour(previewMiddle, 20) != previewGreen; }));
    EXPECT_EQ(windowText(controls().sizeLabel), L"当前图片大小：420");

    typeText(controls().typedSizeBox, L"48");
    HWND dialog = openSaveDialog(controls().saveButton);
    ASSERT_NE(dialog, nullptr);
    chooseFile(dialog, folder.file(L"square.webp"));
    ASSERT_TRUE(statusReads(L"保存成功！"));
    const std::vector<std::uint8_t> file = folder.read(L"square.webp");
    EXPECT_EQ(saved_files::kindOf(file), saved_files::SavedKind::Webp);
    const std::optional<saved_files::SavedPixels> square = saved_files::readSaved(file);
    ASSERT_TRUE(square);
    EXPECT_EQ(square->width, 48);
    EXPECT_EQ(square->height, 48);
}

}  // namespace
