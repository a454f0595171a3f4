/*
 * Exercises the window's save actions end to end against a fake host. Each test may drop a
 * picture, types a size into an edit box, answers the save dialog with a path or a cancel, and
 * clicks a save button. It then reads back the written file, the status label and the dialog
 * requests the fake host recorded. The Saving fixture opens the window in SetUp and raises the
 * destroying event in TearDown, so each test gets a fresh window and a temporary folder named
 * after the process id. A last test calls writeFileBytes directly, with no window.
 */
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "actions/actions.h"
#include "actions/gbk_texts.h"
#include "app/working_state.h"
#include "support/bmp_icon_files.h"
#include "support/fake_host.h"
#include "support/saved_files.h"
#include "window/description.h"
#include "window/drop_target.h"
#include "window/picture_box.h"

namespace {

namespace fs = std::filesystem;
namespace names = control_names;

using FileBytes = std::vector<std::uint8_t>;

// Reads the whole file through istreambuf iterators, which skip no whitespace bytes; a file that
// cannot be opened yields an empty vector, so a missing output fails the size or equality checks
// rather than throwing.
FileBytes fileContent(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return FileBytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const FileBytes& bytes) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next line reads it or drops it; a failure to open is not reported.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Copies four bytes at offset at in the host's byte order, with memcpy avoiding an unaligned read;
// the tests read offsets 18 and 22, the width and height fields of the bitmap info header.
std::int32_t field32(const FileBytes& file, std::size_t at) {
    std::int32_t value = 0;
    std::memcpy(&value, file.data() + at, 4);
    return value;
}

// The length of the 24-bit bitmap file image of an edge x edge square.
std::size_t squareFileLength(std::size_t edge) { return 54 + (3 * edge + 3) / 4 * 4 * edge; }

// Fixture owning the temporary folder and the fake host that stands in for the window system.
class Saving : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps concurrent runs of the test binary out of each other's folders.
        folder_ = fs::temp_directory_path() / ("squarepic-saving-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        openWindow(host_, actionHandlers());
    }
    void TearDown() override {
        // The window is torn down before its folder is removed.
        raiseWindowDestroying();
        fs::remove_all(folder_);
    }

    // Writes the description as source.bmp and drags it in with the copy effect, giving dragEnter
    // the same data as the drop.
    void dropPicture(const bmp_icon_files::BmpDescription& description) {
        const fs::path path = folder_ / "source.bmp";
        writeFile(path, bmp_icon_files::writeBmp(description));
        const FakeDragData data = FakeDragData::ofFiles({path.string()});
        dragEnter(data, {}, static_cast<AllowedEffects>(DropEffect::Copy));
        drop(data, {}, static_cast<AllowedEffects>(DropEffect::Copy));
    }

    void dropBluePicture() {
        bmp_icon_files::BmpDescription description;
        description.width = description.height = 50;
        description.pixels.assign(50 * 50, 0xFF0000FF);
        dropPicture(description);
    }

    // A picture whose red runs across, green down and blue along the
    // diagonal, smooth enough for JPEG's loss to stay small.
    void dropGradientPicture() {
        bmp_icon_files::BmpDescription description;
        description.width = description.height = 40;
        for (std::uint32_t y = 0; y < 40; ++y) {
            for (std::uint32_t x = 0; x < 40; ++x) {
                // Shifts bind tighter than the ors, so each channel lands in its own byte; at x =
                // y = 39 red and green are 234 and blue is (39 + 39) * 3 = 234, so no channel
                // overflows into the next.
                description.pixels.push_back(0xFF000000 | (x * 6) << 16 | (y * 6) << 8 | (x + y) * 3);
            }
        }
        dropPicture(description);
    }

    // Presses the save button of the first group with sizeText typed, the
    // dialog answering with path (none: cancelled).
    void save(const std::string& sizeText, const std::optional<fs::path>& path) {
        // Only the first group's size box is set; the custom group's box keeps whatever an earlier
        // call left there.
        host_.editTexts[std::string(names::typedSizeBox)] = sizeText;
        host_.saveDialogAnswer = path ? std::optional<std::string>(path->string()) : std::nullopt;
        raiseClicked(names::saveButton);
    }

    // The status text; nothing when no save has set it yet.
    std::optional<std::string> status() const {
        const auto found = host_.controlTexts.find(names::statusLabel);
        return found != host_.controlTexts.end() ? std::optional<std::string>(found->second) : std::nullopt;
    }

    // Bound when the fixture is built, before SetUp opens the window on it.
    FakeHost& host_ = freshFakeHost();
    fs::path folder_;
};

// Both groups' buttons are tried on one dropped picture, with edges of 500 and 1000.
TEST_F(Saving, EachButtonWritesABitmapOfItsTypedSizeWithoutALimit) {
    struct Case {
        std::string_view button;
        std::string_view sizeBox;
        std::int32_t edge;
    };
    const Case cases[] = {
        {names::saveButton, names::typedSizeBox, 500},
        {names::customSaveButton, names::customSizeBox, 1000},
    };
    dropBluePicture();
    for (const Case& test : cases) {
        const fs::path target = folder_ / ("square" + std::to_string(test.edge) + ".bmp");
        host_.editTexts[std::string(test.sizeBox)] = std::to_string(test.edge);
        host_.saveDialogAnswer = target.string();
        // Clearing the recorded texts means the status and size label checks below see only this
        // click.
        host_.controlTexts.clear();
        raiseClicked(test.button);

        const FileBytes file = fileContent(target);
        // For 500, squareFileLength gives 54 + 1500 * 500 = 750054, the 1500-byte rows already
        // being whole words; ASSERT stops before file[0] is read from a short file.
        ASSERT_EQ(file.size(), squareFileLength(test.edge)) << test.edge;
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(field32(file, 18), test.edge);
        EXPECT_EQ(field32(file, 22), test.edge);
        EXPECT_EQ(file, FileBytes(outputImage().data(), outputImage().data() + outputImage().size()));
        EXPECT_EQ(status(), std::string(gbk::saveSucceeded));
        // The preview, the slider and the size label stay as they were.
        EXPECT_EQ(host_.controlTexts.count(names::sizeLabel), 0u);
        EXPECT_TRUE(host_.thumbPlacements.empty());
        EXPECT_TRUE(previewPictureBox().hasPicture());
    }
}

// The name's extension chooses the file's format, case-insensitively; the
// bitmap names write outputImage byte for byte.
TEST_F(Saving, TheNameChoosesTheFormat) {
    using saved_files::SavedKind;
    const struct {
        const char* name;
        SavedKind kind;
        int allowedDifference;
    } cases[] = {
        {"a.jpg", SavedKind::Jpeg, saved_files::savedJpegLoss},
        {"A.JPEG", SavedKind::Jpeg, saved_files::savedJpegLoss},
        {"b.png", SavedKind::Png, 0},
        {"c.webp", SavedKind::Webp, 0},
        {"d.bmp", SavedKind::Bitmap, 0},
        {"e", SavedKind::Bitmap, 0},
        {"f.txt", SavedKind::Bitmap, 0},
    };
    dropGradientPicture();
    for (const auto& c : cases) {
        // Every failure below is labelled with the file name being saved.
        SCOPED_TRACE(c.name);
        host_.controlTexts.clear();
        // An edge of 37 gives 111-byte rows padded to 112, so the bitmap cases also cover row
        // padding.
        save("37", folder_ / c.name);
        EXPECT_EQ(status(), std::string(gbk::saveSucceeded));
        const FileBytes file = fileContent(folder_ / c.name);
        const FileBytes square(outputImage().data(), outputImage().data() + outputImage().size());
        EXPECT_EQ(saved_files::kindOf(file), c.kind);
        // Only bitmaps must match outputImage byte for byte; other formats are compared by their
        // decoded pixels, within savedJpegLoss for JPEG and exactly for the rest.
        if (c.kind == SavedKind::Bitmap) {
            EXPECT_EQ(file, square);
        }
        const auto pixels = saved_files::readSaved(file);
        const auto expected = saved_files::readSaved(square);
        ASSERT_TRUE(pixels.has_value());
        ASSERT_TRUE(expected.has_value());
        EXPECT_EQ(pixels->width, 37);
        EXPECT_EQ(pixels->height, 37);
        EXPECT_LE(saved_files::largestChannelDifference(*pixels, *expected), c.allowedDifference);
    }
}

TEST_F(Saving, TheDialogProposesTheLastConfirmedPath) {
    const fs::path first = folder_ / "first.jpg";
    save("20", first);
    // A cancelled dialog between the two confirmed saves.
    save("20", std::nullopt);
    save("20", folder_ / "second.jpg");
    ASSERT_EQ(host_.saveDialogRequests.size(), 3u);
    // With no path confirmed yet, the proposal is the bare extension.
    EXPECT_EQ(host_.saveDialogRequests[0].proposedPath, ".jpg");
    EXPECT_EQ(host_.saveDialogRequests[0].defaultExtension, "jpg");
    EXPECT_TRUE(host_.saveDialogRequests[0].overwritePrompt);
    EXPECT_EQ(host_.saveDialogRequests[1].proposedPath, first.string());
    EXPECT_EQ(host_.saveDialogRequests[2].proposedPath, first.string());  // a cancel changes nothing
}

TEST_F(Saving, ACancelledDialogWritesNothingAndKeepsTheStatus) {
    save("20", std::nullopt);
    // The cancel leaves the folder empty and sets no status.
    EXPECT_TRUE(fs::is_empty(folder_));
    EXPECT_EQ(status(), std::nullopt);

    const fs::path target = folder_ / "kept.jpg";
    save("20", target);
    const FileBytes saved = fileContent(target);
    // A later cancel with another size leaves both the file and the success status untouched.
    save("30", std::nullopt);
    EXPECT_EQ(fileContent(target), saved);
    EXPECT_EQ(status(), std::string(gbk::saveSucceeded));
}

TEST_F(Saving, AFailedSaveKeepsTheOldFileAndAFollowingSaveSucceeds) {
    const fs::path target = folder_ / "read-only.jpg";
    const FileBytes old = {'o', 'l', 'd'};
    writeFile(target, old);
    // Read-only for everyone, so opening the file for writing fails.
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    save("20", target);
    EXPECT_EQ(status(), std::string(gbk::saveFailed));
    EXPECT_EQ(fileContent(target), old);

    // Restoring owner write shows that the failure left nothing behind that blocks a later save.
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
    save("20", target);
    EXPECT_EQ(status(), std::string(gbk::saveSucceeded));
    EXPECT_EQ(saved_files::kindOf(fileContent(target)), saved_files::SavedKind::Jpeg);
}

TEST_F(Saving, AnUnusableNameFails) {
    // A path inside a folder that does not exist, an empty path, and the folder itself.
    for (const fs::path& target : {folder_ / "missing folder" / "a.jpg", fs::path(), folder_}) {
        host_.controlTexts.clear();
        save("20", target);
        EXPECT_EQ(status(), std::string(gbk::saveFailed)) << target;
    }
    EXPECT_TRUE(fs::is_empty(folder_));
}

// A size whose square cannot be made leaves outputImage empty: nothing is
// written, and no file is cut to nothing under a report of success.
TEST_F(Saving, NothingToSaveWritesNothing) {
    const fs::path kept = folder_ / "kept.jpg";
    const FileBytes old = {'o', 'l', 'd'};
    writeFile(kept, old);
    for (const fs::path& target : {kept, folder_ / "new.jpg"}) {
        host_.controlTexts.clear();
        // This size leaves outputImage empty; both an existing file and a new name are tried.
        save("100000", target);
        EXPECT_TRUE(outputImage().empty());
        EXPECT_EQ(status(), std::string(gbk::saveFailed)) << target;
    }
    EXPECT_EQ(fileContent(kept), old);
    EXPECT_FALSE(fs::exists(folder_ / "new.jpg"));
}

TEST_F(Saving, ANameOutsideGbkIsWrittenAsItIs) {
    const fs::path target = folder_ / "caf\xC3\xA9 \xE2\x9C\x93.bmp";  // café ✓.bmp in UTF-8
    save("20", target);
    EXPECT_EQ(status(), std::string(gbk::saveSucceeded));
    // Only the length is checked, showing the name reached the file system unchanged.
    EXPECT_EQ(fileContent(target).size(), squareFileLength(20));
}

TEST(SavingWriteFileBytes, WritesExactlyTheBytesOrNothing) {
    const fs::path folder = fs::temp_directory_path() / ("squarepic-write-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // A zero and a 255 among the bytes would show a write that stopped at a zero or changed a
    // byte's sign.
    const std::uint8_t data[] = {1, 2, 3, 0, 255};
    const fs::path target = folder / "out.bin";
    EXPECT_EQ(writeFileBytes(Text::copyOf(target.string()), {data, sizeof data}), 1);
    EXPECT_EQ(fileContent(target), FileBytes(std::begin(data), std::end(data)));
    // An empty name returns 0.
    EXPECT_EQ(writeFileBytes(Text(), {data, sizeof data}), 0);
    fs::remove_all(folder);
}

}  // namespace
