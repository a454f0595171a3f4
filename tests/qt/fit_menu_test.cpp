// The preview's fit menu on the real widget, as a user works it: a right
// click opens it, the arrow keys and Return choose, and in a crop the
// left button drags the picture, the wheel takes a closer square and a
// double click goes back to the focus. What each choice draws is the
// core's to test; these check that the Qt host carries each one there.

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>

#include "drag_and_drop.h"
#include "picture_fixtures.h"
#include "running_program.h"
#include "window/description.h"

namespace {

constexpr std::uint32_t previewGreen = 0x00E080;
constexpr std::uint32_t white = 0xFFFFFF;
constexpr std::uint32_t red = 0xFF0000;
constexpr std::uint32_t blue = 0x2040FF;
constexpr int middle = 209;  // of the preview's client area, 418 pixels a side

// A 4:3 picture, 400 x 300: red in its left half, blue in its right.
std::vector<std::uint8_t> halvesBitmap() {
    bmp_icon_files::BmpDescription description;
    description.width = 400;
    description.height = 300;
    for (int y = 0; y < description.height; ++y) {
        for (int x = 0; x < description.width; ++x) description.pixels.push_back(x < 200 ? red : blue);
    }
    return bmp_icon_files::writeBmp(description);
}

void dropHalves(RunningProgram& program, const PictureFolder& folder) {
    const auto data = fileDrag({folder.write(QStringLiteral("halves.bmp"), halvesBitmap())});
    dragAndDrop(program.window(), *data, QPoint(400, 200));
}

QWidget& preview(const RunningProgram& program) { return *program.controlWidget(control_names::preview); }

// An item of the menu as it showed: its text (empty for a separator) and
// whether it was checked.
struct ShownItem {
    QString text;
    bool checked;

    bool operator==(const ShownItem& other) const { return text == other.text && checked == other.checked; }
};

void PrintTo(const ShownItem& item, std::ostream* out) {
    *out << '"' << item.text.toStdString() << '"' << (item.checked ? " checked" : "");
}

// Opens the menu with open; once it shows, notes its items and chooses
// the one with the text by the arrow keys and Return. The items as they
// showed; none when no menu opened.
std::vector<ShownItem> chooseFromMenu(const QString& choice, const std::function<void()>& open) {
    std::vector<ShownItem> items;
    // Polls for the menu, which some ways of opening it show only after
    // events already waiting; a menu that never opens leaves no poll behind.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&poll, &items, &choice] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        poll.stop();
        int downs = 0;
        bool found = false;
        for (const QAction* action : menu->actions()) {
            items.push_back({action->isSeparator() ? QString() : action->text(), action->isChecked()});
            if (found || action->isSeparator()) continue;
            ++downs;
            found = action->text() == choice;
        }
        for (int i = 0; i < downs; ++i) QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        if (menu->isVisible()) menu->close();  // a menu deaf to the keys fails the test, not hangs it
    });
    poll.start();
    open();
    return items;
}

// Chooses from the menu that a right click on the middle of the preview
// opens through its window, as the mouse does.
std::vector<ShownItem> chooseFromMenu(RunningProgram& program, const QString& choice) {
    QWidget& box = preview(program);
    return chooseFromMenu(choice, [&box] {
        QTest::mouseClick(box.window()->windowHandle(), Qt::RightButton, {},
                          box.mapTo(box.window(), QPoint(middle, middle)));
    });
}

// Chooses from the menu that keys pressed on the preview open, through
// its window as the keyboard sends them.
std::vector<ShownItem> chooseFromMenuByKeys(RunningProgram& program, const QString& choice, Qt::Key key,
                                           Qt::KeyboardModifiers modifiers) {
    QWidget& box = preview(program);
    QApplication::setActiveWindow(box.window());
    box.setFocus();
    return chooseFromMenu(choice, [&box, key, modifiers] {
        QTest::keyClick(box.window()->windowHandle(), key, modifiers);
    });
}

// The left button drags the picture dx pixels across the preview, in steps.
void dragPicture(RunningProgram& program, int dx) {
    QWidget& box = preview(program);
    const QPoint from(middle, middle);
    QTest::mousePress(&box, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step) QTest::mouseMove(&box, from + QPoint(dx * step / 4, 0));
    QTest::mouseRelease(&box, Qt::LeftButton, {}, from + QPoint(dx, 0));
}

// The wheel turned forward by eighths of a degree over the preview's middle.
void turnWheel(RunningProgram& program, int eighths) {
    QWidget& box = preview(program);
    const QPoint at(middle, middle);
    QWheelEvent turn(at, box.mapToGlobal(at), QPoint(), QPoint(0, eighths), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(&box, &turn);
}

void doubleClick(RunningProgram& program) {
    QWidget& box = preview(program);
    QTest::mouseDClick(&box, Qt::LeftButton, {}, QPoint(middle, middle));
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(middle, middle));
}

int redPixelsInMiddleRow(const QImage& client) {
    int count = 0;
    for (int x = 0; x < client.width(); ++x) count += rgbAt(client, x, middle) == red ? 1 : 0;
    return count;
}

TEST(QtFitMenu, CropChosenFromTheMenuIsDraggedTurnedAndReturnedToItsFocus) {
    runProgram([](RunningProgram& program) {
        PictureFolder folder;
        dropHalves(program, folder);

        // The fits, then the grounds of a pad, with the choices of a start checked.
        const std::vector<ShownItem> expected = {
            {QStringLiteral("拉伸"), true},  {QStringLiteral("裁剪"), false}, {QStringLiteral("留白"), false},
            {QString(), false},
            {QStringLiteral("白色"), true},  {QStringLiteral("黑色"), false}, {QStringLiteral("透明"), false},
            {QStringLiteral("模糊"), false},
        };
        EXPECT_EQ(chooseFromMenu(program, QStringLiteral("裁剪")), expected);
        const QImage atFocus = program.previewClient();
        // The crop fills the square.
        EXPECT_NE(rgbAt(atFocus, 0, 0), previewGreen);
        EXPECT_NE(rgbAt(atFocus, 417, 417), previewGreen);

        // Dragged right, the picture shows its left edge, and left, its
        // right edge; the focus lies at most at one of them.
        struct Drag {
            int dx;
            std::uint32_t middleColour;
        };
        for (const Drag drag : {Drag{400, red}, Drag{-400, blue}}) {
            SCOPED_TRACE(drag.dx);
            dragPicture(program, drag.dx);
            EXPECT_EQ(rgbAt(program.previewClient(), middle, middle), drag.middleColour);
            doubleClick(program);
            EXPECT_TRUE(program.previewClient() == atFocus) << "the crop is not back at its focus";
        }

        // At the left edge the red half spans the middle; a closer square
        // shows it wider. Half a notch is not yet a turn.
        dragPicture(program, 400);
        const QImage whole = program.previewClient();
        turnWheel(program, 60);
        EXPECT_TRUE(program.previewClient() == whole) << "half a notch turned the crop";
        turnWheel(program, 60);
        EXPECT_GT(redPixelsInMiddleRow(program.previewClient()), redPixelsInMiddleRow(whole));
    });
}

// Shift+F10 is the host's own; the menu key comes as a context menu event,
// as a right click does, from Qt's X11 platform itself.
TEST(QtFitMenu, ShiftF10OpensTheMenuToo) {
    runProgram([](RunningProgram& program) {
        PictureFolder folder;
        dropHalves(program, folder);
        EXPECT_FALSE(chooseFromMenuByKeys(program, QStringLiteral("留白"), Qt::Key_F10, Qt::ShiftModifier).empty());
        EXPECT_EQ(rgbAt(program.previewClient(), 4, 4), white);  // a pad's band
        EXPECT_FALSE(chooseFromMenuByKeys(program, QStringLiteral("裁剪"), Qt::Key_F10, Qt::ShiftModifier).empty());
        EXPECT_NE(rgbAt(program.previewClient(), 4, 4), white);  // the crop fills the square
    });
}

TEST(QtFitMenu, EachGroundChosenFromTheMenuFillsThePadsBands) {
    // The band above the picture at two neighbouring squares of the
    // checkerboard (8 pixels a side from the preview's corner), and the band
    // below it at one of the second kind. Each ground differs from the one
    // before, so a choice that goes astray shows.
    struct Case {
        QString ground;
        std::uint32_t firstCheck;
        std::uint32_t secondCheck;
    };
    const Case cases[] = {
        {QStringLiteral("黑色"), 0x000000, 0x000000},
        {QStringLiteral("透明"), white, 0xCCCCCC},
        {QStringLiteral("白色"), white, white},
    };
    runProgram([&cases](RunningProgram& program) {
        PictureFolder folder;
        dropHalves(program, folder);
        chooseFromMenu(program, QStringLiteral("留白"));
        for (const Case& each : cases) {
            SCOPED_TRACE(each.ground.toStdString());
            chooseFromMenu(program, each.ground);
            const QImage client = program.previewClient();
            EXPECT_EQ(rgbAt(client, 4, 4), each.firstCheck);
            EXPECT_EQ(rgbAt(client, 12, 4), each.secondCheck);
            EXPECT_EQ(rgbAt(client, 4, 412), each.secondCheck);
            // The whole picture between the bands.
            EXPECT_EQ(rgbAt(client, 4, middle), red);
            EXPECT_EQ(rgbAt(client, 413, middle), blue);
        }
    });
}

TEST(QtFitMenu, APadOnTheBlurredGroundShowsThePicturesColoursInItsBands) {
    runProgram([](RunningProgram& program) {
        PictureFolder folder;
        dropHalves(program, folder);
        chooseFromMenu(program, QStringLiteral("留白"));
        const std::vector<ShownItem> grounds = chooseFromMenu(program, QStringLiteral("模糊"));
        ASSERT_EQ(grounds.size(), 8u);
        EXPECT_FALSE(grounds[0].checked);  // 拉伸
        EXPECT_TRUE(grounds[2].checked);   // 留白, as chosen

        const QImage client = program.previewClient();
        for (const int y : {4, 412}) {
            SCOPED_TRACE(y);
            const QColor left = QColor::fromRgb(client.pixel(40, y));
            const QColor right = QColor::fromRgb(client.pixel(377, y));
            for (const QColor& band : {left, right}) {
                EXPECT_NE(band.rgb() & 0xFFFFFFu, previewGreen);
                EXPECT_NE(band.rgb() & 0xFFFFFFu, white);
            }
            EXPECT_GT(left.red(), left.blue());  // under the red half
            EXPECT_GT(right.blue(), right.red());
        }
    });
}

}  // namespace
