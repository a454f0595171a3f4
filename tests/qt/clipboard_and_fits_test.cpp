// The preview's fit on the screen: its tooltip names the menu, a pasted
// picture shows as a dropped one would, and the copy key puts the square
// on the clipboard as an image.

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include "picture_fixtures.h"
#include "platform/qt/gbk_text.h"
#include "running_program.h"
#include "window/description.h"
#include "window/preview_menu.h"

namespace {

constexpr std::uint32_t blue = 0x2040FF;

// Makes the program's window active and gives the preview focus before sending the keys, so the
// sequence reaches the preview as it would from a user typing there.
void pressOnWindow(RunningProgram& program, const QKeySequence& keys) {
    QApplication::setActiveWindow(&program.window());
    QWidget* preview = program.controlWidget(control_names::preview);
    preview->setFocus();
    QTest::keySequence(preview, keys);
}

TEST(QtFits, ThePreviewsTooltipNamesItsMenu) {
    runProgram([](RunningProgram& program) {
        // The tooltip text is stored as GBK bytes, so it is converted with fromGbk before it is
        // compared with the widget's Unicode text.
        EXPECT_EQ(program.controlWidget(control_names::preview)->toolTip(), fromGbk(previewTooltip));
    });
}

TEST(QtFits, APastedPictureOrFileShowsAsADropWould) {
    runProgram([](RunningProgram& program) {
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(QColor::fromRgb(blue));
        QApplication::clipboard()->setImage(picture);
        pressOnWindow(program, QKeySequence::Paste);
        // Point 209, 209 is the middle of the preview's client area, where the pasted picture is
        // drawn.
        EXPECT_EQ(rgbAt(program.previewClient(), 209, 209), blue);

        PictureFolder folder;
        const QString path = folder.write(QStringLiteral("red.bmp"), solidBitmap(50, 50, 0xFF0000));
        // The clipboard takes ownership of the mime data, so it is made with new and not deleted
        // here.
        auto* files = new QMimeData;
        files->setUrls({QUrl::fromLocalFile(path)});
        QApplication::clipboard()->setMimeData(files);
        pressOnWindow(program, QKeySequence::Paste);
        EXPECT_EQ(rgbAt(program.previewClient(), 209, 209), 0xFF0000u);
    });
}

TEST(QtFits, CopyPutsTheSquareOnTheClipboardAsAnImage) {
    runProgram([](RunningProgram& program) {
        PictureFolder folder;
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(QColor::fromRgb(blue));
        QApplication::clipboard()->setImage(picture);
        pressOnWindow(program, QKeySequence::Paste);
        // Emptied after the paste so that an image read back afterwards can only have come from
        // the copy key.
        QApplication::clipboard()->clear();
        pressOnWindow(program, QKeySequence::Copy);
        const QImage copied = QApplication::clipboard()->image();
        ASSERT_FALSE(copied.isNull());
        EXPECT_EQ(copied.size(), QSize(10, 10));  // the slider's size at the start
        // The mask drops the alpha byte that pixel() returns, leaving only the red, green and blue
        // to compare.
        EXPECT_EQ(copied.pixel(5, 5) & 0xFFFFFFu, blue);
    });
}

}  // namespace
