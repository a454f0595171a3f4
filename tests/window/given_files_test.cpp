#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "window/given_files.h"

namespace {

namespace fs = std::filesystem;

// Names are taken against the folder the program was started from, which
// start-up leaves for the program's own folder.
TEST(GivenFilePaths, MakesNamesAbsoluteAgainstTheStartingFolder) {
    const fs::path here = fs::current_path();
    const fs::path elsewhere = fs::absolute(fs::path("/elsewhere") / "photo.png");
    const std::vector<std::string> paths =
        givenFilePaths({"photo.png", u8"照片 Ωμέγα.jpg", elsewhere.u8string(), ""});
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(paths[0], (here / "photo.png").u8string());
    EXPECT_EQ(paths[1], (here / fs::u8path(u8"照片 Ωμέγα.jpg")).u8string());
    EXPECT_EQ(paths[2], elsewhere.u8string());
    EXPECT_EQ(paths[3], "");
}

}  // namespace
