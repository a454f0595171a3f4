// The program started with a picture's name, as a desktop's "Open with"
// and a file dropped onto the program file start it: the picture shows as
// a drop of it would, whatever alphabet its name is in, and a name
// relative to the folder the program was started in still finds it.

#include <gtest/gtest.h>

#include "running_window.h"
#include "support/bmp_icon_files.h"
#include "test_folder.h"
#include "window_input.h"
#include "window_test.h"

namespace {

constexpr std::uint32_t red = 0xCC3322;

TEST(WindowStartArguments, AGivenPictureShowsAsADroppedOneWould) {
    const TestFolder folder;
    ASSERT_TRUE(folder.valid());
    const std::wstring name = L"한글 Ωμέγα 图片.bmp";
    folder.write(name, bmp_icon_files::solidBitmap(30, 30, red));
    const RunningWindow program({name}, folder.path());
    ASSERT_TRUE(program.started());
    EXPECT_TRUE(waitUntil([&] {
        return screenColourAt(program.controls().preview, previewMiddle, previewMiddle) == red;
    }));
    EXPECT_EQ(windowText(program.controls().sizeLabel), L"当前图片大小：0");
}

}  // namespace
