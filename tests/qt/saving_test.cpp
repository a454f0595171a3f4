// The save buttons through the real save dialog: the file written holds
// the square of the typed size in the format its name asks for, the status
// label reports, the next dialog proposes the last path, and a refused
// target stays as it was.

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include "drag_and_drop.h"
#include "picture_fixtures.h"
#include "running_program.h"
#include "support/jpeg_png_files.h"
#include "support/metadata_files.h"
#include "support/saved_files.h"
#include "window/description.h"

namespace {

using namespace control_names;

const QString saved = QStringLiteral("保存成功！");
const QString failed = QStringLiteral("保存失败...");

struct SaveButton {
    std::string_view sizeBox;
    std::string_view button;
    const char* size;
    int edge;
};

// Both buttons, at sizes the confirm button would refuse.
const SaveButton saveButtons[] = {
    {typedSizeBox, saveButton, "500", 500},
    {customSizeBox, customSaveButton, "1000", 1000},
};

constexpr std::uint32_t sourceColour = 0x3366CC;

void dropSource(RunningProgram& program, const PictureFolder& folder) {
    const QString source = folder.write(QStringLiteral("source.bmp"), solidBitmap(30, 20, sourceColour));
    const auto data = fileDrag({source});
    dragAndDrop(program.window(), *data, QPoint(400, 200));
}

TEST(QtSaving, EachButtonWritesTheBitmapOfItsSize) {
    for (const SaveButton& each : saveButtons) {
        SCOPED_TRACE(each.size);
        runProgram([&each](RunningProgram& program) {
            PictureFolder folder;
            ASSERT_TRUE(folder.valid());
            dropSource(program, folder);
            QTest::keyClicks(program.control<QLineEdit>(each.sizeBox), each.size);

            const QString target = folder.path(QStringLiteral("square.bmp"));
            QString proposed;
            ModalAnswers answers({chooseFile(target, &proposed)});
            QTest::mouseClick(program.control<QPushButton>(each.button), Qt::LeftButton);
            EXPECT_EQ(answers.answered(), 1u);
            EXPECT_EQ(answers.unexpected(), 0u);
            EXPECT_TRUE(proposed.endsWith(QStringLiteral("/.jpg"))) << proposed.toStdString();

            const QByteArray file = folder.read(QStringLiteral("square.bmp"));
            EXPECT_TRUE(file.startsWith("BM"));
            EXPECT_EQ(bitmapWidth(file), each.edge);
            EXPECT_EQ(bitmapHeight(file), each.edge);
            EXPECT_EQ(program.labelText(statusLabel), saved);
            EXPECT_EQ(program.control<QSlider>(sizeSlider)->value(), 10);
        });
    }
}

// The file's type, its pixels as the library reads them, and its size.
saved_files::FileBytes bytesOf(const QByteArray& file) {
    return saved_files::FileBytes(file.begin(), file.end());
}

int savedWidth(const QByteArray& file) {
    const auto pixels = saved_files::readSaved(bytesOf(file));
    return pixels ? pixels->width : -1;
}

// A name ending in .png gives a PNG of the square, pixel for pixel.
TEST(QtSaving, APngNameWritesAPng) {
    runProgram([](RunningProgram& program) {
        PictureFolder folder;
        dropSource(program, folder);
        QTest::keyClicks(program.control<QLineEdit>(typedSizeBox), "48");
        ModalAnswers answers({chooseFile(folder.path(QStringLiteral("x.png")))});
        QTest::mouseClick(program.control<QPushButton>(saveButton), Qt::LeftButton);
        EXPECT_EQ(answers.answered(), 1u);
        EXPECT_EQ(program.labelText(statusLabel), saved);

        const saved_files::FileBytes file = bytesOf(folder.read(QStringLiteral("x.png")));
        EXPECT_EQ(saved_files::kindOf(file), saved_files::SavedKind::Png);
        const auto pixels = saved_files::readSaved(file);
        ASSERT_TRUE(pixels.has_value());
        EXPECT_EQ(pixels->width, 48);
        EXPECT_EQ(pixels->height, 48);
        EXPECT_EQ(pixels->pixels, std::vector<std::uint32_t>(48 * 48, sourceColour));
    });
}

// A picture with transparency keeps it in a PNG and in an icon, whose
// sizes go up to the square's edge; the corners of a logo on a clear
// ground stay clear.
TEST(QtSaving, PngAndIconNamesKeepTheTransparency) {
    runProgram([](RunningProgram& program) {
        PictureFolder folder;
        jpeg_png_files::PngDescription logo;
        logo.width = 20;
        logo.height = 20;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                const bool inside = (x - 10) * (x - 10) + (y - 10) * (y - 10) < 36;
                logo.samples.insert(logo.samples.end(), {200, 40, 40, std::uint8_t(inside ? 255 : 0)});
            }
        }
        const QString source = folder.write(QStringLiteral("logo.png"), jpeg_png_files::writePng(logo));
        const auto data = fileDrag({source});
        dragAndDrop(program.window(), *data, QPoint(400, 200));
        QTest::keyClicks(program.control<QLineEdit>(typedSizeBox), "48");

        for (const QString& name : {QStringLiteral("clear.png"), QStringLiteral("clear.ico")}) {
            ModalAnswers answers({chooseFile(folder.path(name))});
            QTest::mouseClick(program.control<QPushButton>(saveButton), Qt::LeftButton);
            EXPECT_EQ(answers.answered(), 1u);
            EXPECT_EQ(program.labelText(statusLabel), saved) << name.toStdString();
        }

        const saved_files::FileBytes png = bytesOf(folder.read(QStringLiteral("clear.png")));
        const auto pixels = jpeg_png_files::decodePngBare(jpeg_png_files::viewOf(png));
        ASSERT_TRUE(pixels.has_value());
        ASSERT_EQ(pixels->size(), 48u * 48 * 4);
        EXPECT_EQ((*pixels)[3], 0) << "top-left corner";
        EXPECT_EQ((*pixels)[(24 * 48 + 24) * 4 + 3], 255) << "middle";

        // An icon's directory: its count, then each entry's width and height
        // (0 standing for 256) and, at byte 6, its 32 bits a pixel.
        const QByteArray icon = folder.read(QStringLiteral("clear.ico"));
        ASSERT_GE(icon.size(), 6);
        const auto byteAt = [&](int at) { return static_cast<std::uint8_t>(icon[at]); };
        EXPECT_EQ(byteAt(2), 1);
        const int count = byteAt(4);
        std::vector<int> widths;
        for (int i = 0; i < count && 6 + 16 * i + 16 <= icon.size(); ++i) {
            widths.push_back(byteAt(6 + 16 * i));
            EXPECT_EQ(byteAt(6 + 16 * i + 1), widths.back());
            EXPECT_EQ(byteAt(6 + 16 * i + 6), 32);
        }
        EXPECT_EQ(widths, (std::vector<int>{16, 24, 32, 48}));
    });
}

// The window never carries a photo's metadata into its squares, whatever
// the type: no Exif segment, eXIf chunk or EXIF chunk.
TEST(QtSaving, NoSquareCarriesThePhotosMetadata) {
    runProgram([](RunningProgram& program) {
        PictureFolder folder;
        jpeg_png_files::JpegDescription photo;
        photo.width = 40;
        photo.height = 30;
        const auto jpeg = metadata_files::withJpegExif(jpeg_png_files::writeJpeg(photo),
                                                       metadata_files::exifWithOrientation(1, false));
        const QString source = folder.write(QStringLiteral("photo.jpg"), jpeg);
        ASSERT_TRUE(folder.read(QStringLiteral("photo.jpg")).contains("Exif"));
        const auto data = fileDrag({source});
        dragAndDrop(program.window(), *data, QPoint(400, 200));
        QTest::keyClicks(program.control<QLineEdit>(typedSizeBox), "32");
        for (const QString& name : {QStringLiteral("s.jpg"), QStringLiteral("s.png"), QStringLiteral("s.webp")}) {
            ModalAnswers answers({chooseFile(folder.path(name))});
            QTest::mouseClick(program.control<QPushButton>(saveButton), Qt::LeftButton);
            ASSERT_EQ(program.labelText(statusLabel), saved) << name.toStdString();
            const QByteArray file = folder.read(name);
            EXPECT_FALSE(file.contains("Exif") || file.contains("eXIf") || file.contains("EXIF")) << name.toStdString();
        }
    });
}

// The dialog adds the default extension to a name typed without one, so
// the file is a JPEG, and the next dialog opens on the path confirmed last.
TEST(QtSaving, TheNextDialogProposesTheLastConfirmedPath) {
    runProgram([](RunningProgram& program) {
        PictureFolder folder;
        dropSource(program, folder);
        QTest::keyClicks(program.control<QLineEdit>(typedSizeBox), "40");
        auto* button = program.control<QPushButton>(saveButton);

        QString secondProposal;
        ModalAnswers answers({chooseFile(folder.path(QStringLiteral("first"))),
                              chooseFile(folder.path(QStringLiteral("second.jpg")), &secondProposal)});
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(answers.answered(), 2u);
        EXPECT_EQ(secondProposal, folder.path(QStringLiteral("first.jpg")));
        const QByteArray first = folder.read(QStringLiteral("first.jpg"));
        EXPECT_EQ(saved_files::kindOf(bytesOf(first)), saved_files::SavedKind::Jpeg);
        EXPECT_EQ(savedWidth(first), 40);
        EXPECT_EQ(savedWidth(folder.read(QStringLiteral("second.jpg"))), 40);
    });
}

// A read-only file is not replaced: "保存失败...", its bytes unchanged; a
// following save elsewhere reports success again.
TEST(QtSaving, AReadOnlyTargetFailsAndStaysIntact) {
    runProgram([](RunningProgram& program) {
        PictureFolder folder;
        dropSource(program, folder);
        const QString target = folder.write(QStringLiteral("kept.jpg"), {'k', 'e', 'e', 'p'});
        ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        QTest::keyClicks(program.control<QLineEdit>(customSizeBox), "64");
        auto* button = program.control<QPushButton>(customSaveButton);

        ModalAnswers answers({chooseFile(target), answerYes(), chooseFile(folder.path(QStringLiteral("new.jpg")))});
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(answers.answered(), 2u);  // the dialog and its overwrite question
        EXPECT_EQ(program.labelText(statusLabel), failed);
        EXPECT_EQ(folder.read(QStringLiteral("kept.jpg")), QByteArray("keep"));

        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(program.labelText(statusLabel), saved);
        EXPECT_EQ(savedWidth(folder.read(QStringLiteral("new.jpg"))), 64);
        EXPECT_EQ(answers.unexpected(), 0u);
    });
}

TEST(QtSaving, CancellingTheDialogWritesNothing) {
    runProgram([](RunningProgram& program) {
        PictureFolder folder;
        dropSource(program, folder);
        QTest::keyClicks(program.control<QLineEdit>(typedSizeBox), "40");
        ModalAnswers answers({[](QWidget* dialog) { dialog->close(); }});
        QTest::mouseClick(program.control<QPushButton>(saveButton), Qt::LeftButton);
        EXPECT_EQ(answers.answered(), 1u);
        EXPECT_EQ(program.labelText(statusLabel), QString());
    });
}

}  // namespace
