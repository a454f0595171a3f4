// The program started with files named on its command line, as a desktop's
// "Open with" starts it: a picture shows as a drop of it would, whatever
// alphabet its name is in; and the folder it works in.

#include <QDir>
#include <QSlider>
#include <gtest/gtest.h>

#include "actions/actions.h"
#include "picture_fixtures.h"
#include "platform/qt/local_paths.h"
#include "running_program.h"
#include "window/description.h"

namespace {

using namespace control_names;

constexpr std::uint32_t previewGreen = 0x00E080;
constexpr std::uint32_t yellow = 0xFFEE00;
constexpr QPoint pictureCentre(209, 209);  // of the 100 x 50 picture in the preview

TEST(QtStartArguments, AGivenPictureIsPreviewedAsTheWindowOpens) {
    PictureFolder folder;
    ASSERT_TRUE(folder.valid());
    const QString file = folder.write(QStringLiteral("한글 Ωμέγα 图片.bmp"), solidBitmap(100, 50, yellow));
    const int exitCode = runProgram(
        [](RunningProgram& program) {
            EXPECT_EQ(rgbAt(program.previewClient(), pictureCentre.x(), pictureCentre.y()), yellow);
            EXPECT_EQ(program.labelText(sizeLabel), QStringLiteral("当前图片大小：0"));
            EXPECT_EQ(program.control<QSlider>(sizeSlider)->value(), 10);
        },
        actionHandlers(), {corePathOf(file)});
    EXPECT_EQ(exitCode, 0);
}

// Several names joined name no file, as with a drop of several.
TEST(QtStartArguments, SeveralGivenFilesLeaveThePreviewEmpty) {
    PictureFolder folder;
    const QString first = folder.write(QStringLiteral("one.bmp"), solidBitmap(100, 50, yellow));
    const QString second = folder.write(QStringLiteral("two.bmp"), solidBitmap(100, 50, yellow));
    runProgram(
        [](RunningProgram& program) {
            EXPECT_EQ(rgbAt(program.previewClient(), pictureCentre.x(), pictureCentre.y()), previewGreen);
        },
        actionHandlers(), {corePathOf(first), corePathOf(second)});
}

// Started from a desktop's menu, the program works in the user's folder,
// not in the folder it is installed in (/usr/bin, where the user may write
// nothing): relative names, the save dialog's proposal among them, resolve
// where they were started.
TEST(QtStartArguments, TheProgramWorksInTheFolderItWasStartedIn) {
    PictureFolder folder;
    ASSERT_TRUE(folder.valid());
    const QString startedIn = QDir(folder.path(QStringLiteral("."))).canonicalPath();
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(startedIn));
    QString during;
    runProgram([&during](RunningProgram&) { during = QDir::currentPath(); });
    QDir::setCurrent(before);
    EXPECT_EQ(during, startedIn);
}

}  // namespace
