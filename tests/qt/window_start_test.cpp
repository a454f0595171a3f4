// The window as it opens: its frame, its controls in their places and
// stacking order, the start state the size label, slider, status and
// preview show, and the keys that close it or do nothing.

#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

#include "platform/qt/colours.h"
#include "platform/qt/group_frame.h"
#include "platform/qt/label_widget.h"
#include "actions/actions.h"
#include "platform/qt/main_window.h"
#include "platform/qt/qt_host.h"
#include "running_program.h"
#include "window/description.h"

namespace {

using namespace control_names;

constexpr std::uint32_t previewGreen = 0x00E080;  // RGB(0, 224, 128)
constexpr std::uint32_t hintColour = 0xFF5080;    // RGB(255, 80, 128)
constexpr char sizeLabelAtStart[] = "\xB5\xB1\xC7\xB0\xCD\xBC\xC6\xAC\xB4\xF3\xD0\xA1\xA3\xBA" "0";  // 当前图片大小：0
constexpr char wrappedLabel[] = "\xB1\xEA\xC7\xA9" "3";  // 标签3

bool allPixelsAre(const QImage& image, std::uint32_t rgb) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (rgbAt(image, x, y) != rgb) return false;
        }
    }
    return true;
}

TEST(QtWindowStart, OpensWithTheStartStateOfTheDescription) {
    const int exitCode = runProgram([](RunningProgram& program) {
        EXPECT_EQ(program.labelText(sizeLabel), shown(sizeLabelAtStart));
        EXPECT_EQ(program.control<QSlider>(sizeSlider)->value(), 10);
        EXPECT_EQ(program.storedSliderPosition(), 0);
        EXPECT_EQ(program.labelText(statusLabel), QString());
        EXPECT_EQ(program.control<QLineEdit>(typedSizeBox)->text(), QString());
        EXPECT_EQ(program.control<QLineEdit>(customSizeBox)->text(), QString());
        const QImage preview = program.previewClient();
        EXPECT_EQ(preview.size(), QSize(418, 418));
        EXPECT_TRUE(allPixelsAre(preview, previewGreen));
    });
    EXPECT_EQ(exitCode, 0);
}

TEST(QtWindowStart, HasAFixedClientAreaMinimiseCloseAndAnIcon) {
    runProgram([](RunningProgram& program) {
        MainWindow& window = program.window();
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.windowTitle(), QStringLiteral("修改图片大小"));
        EXPECT_EQ(window.size(), QSize(660, 435));
        EXPECT_EQ(window.minimumSize(), window.maximumSize());
        const Qt::WindowFlags flags = window.windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(window.windowIcon().availableSizes().contains(QSize(64, 64)));
    });
}

// Every visible control of the description has a widget at its place in its
// container; the three hidden ones have none.
TEST(QtWindowStart, PlacesEveryControlInItsContainer) {
    runProgram([](RunningProgram& program) {
        const WindowDescription& description = mainWindowDescription();
        for (std::size_t i = 0; i < description.controlCount; ++i) {
            const ControlDescription& entry = description.controls[i];
            SCOPED_TRACE(shown(entry.name).toStdString());
            QWidget* widget = program.controlWidget(entry.name);
            if (!entry.visible) {
                EXPECT_EQ(widget, nullptr);
                continue;
            }
            ASSERT_NE(widget, nullptr);
            EXPECT_TRUE(widget->isVisible());
            EXPECT_EQ(widget->geometry(), QRect(entry.left, entry.top, entry.width, entry.height));
            QWidget* container = entry.container.empty() ? &program.window() : program.controlWidget(entry.container);
            EXPECT_EQ(widget->parentWidget(), container);
        }
        EXPECT_EQ(program.control<QPushButton>(saveButton)->text(), QStringLiteral("保存"));
        EXPECT_EQ(program.control<GroupFrame>(group2)->title(), QStringLiteral("自定义保存图片大小"));
    });
}

// 标签3 lies on the window above 分组框1, whose area it shares.
TEST(QtWindowStart, StacksTheFirstListedControlOnTop) {
    runProgram([](RunningProgram& program) {
        QWidget* label = program.controlWidget(wrappedLabel);
        ASSERT_NE(label, nullptr);
        const QPoint inside = label->geometry().center();
        EXPECT_EQ(program.window().childAt(inside), label);
    });
}

// Whether any pixel in the rows from top up to bottom (exclusive) has the
// colour.
bool rowsHold(const QImage& image, int top, int bottom, std::uint32_t rgb) {
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (rgbAt(image, x, y) == rgb) return true;
        }
    }
    return false;
}

// The hint reads whole, as on Windows: its first sentence wraps between two
// Chinese characters, and its three lines, one line height apart, all lie
// inside the label's 40 pixels, each showing ink of the label's colour,
// with nothing cut off at the label's right edge.
TEST(QtWindowStart, ShowsTheWholeHintInThreeLinesInsideItsLabel) {
    runProgram([](RunningProgram& program) {
        auto* hint = program.control<LabelWidget>(wrappedLabel);
        ASSERT_NE(hint, nullptr);
        const QFontMetrics metrics(hint->font());
        EXPECT_EQ(LabelWidget::wrappedLines(hint->text(), metrics, hint->width()),
                  (QStringList{QStringLiteral("可以直接拖入图片调"), QStringLiteral("整大小。"),
                               QStringLiteral("最大到尺寸到420")}));
        const int lineHeight = metrics.height();
        EXPECT_LE(3 * lineHeight, hint->height());
        const QImage image = program.window().grab(hint->geometry()).toImage();
        ASSERT_EQ(image.size(), QSize(112, 40));
        for (int line = 0; line < 3; ++line) {
            EXPECT_TRUE(rowsHold(image, line * lineHeight, (line + 1) * lineHeight, hintColour)) << "line " << line;
        }
        EXPECT_FALSE(rowsHold(image, 3 * lineHeight, image.height(), hintColour));
        const std::uint32_t background = buttonFaceOf(hint->palette()).rgb() & 0xFFFFFFu;
        EXPECT_TRUE(allPixelsAre(image.copy(image.width() - 1, 0, 1, image.height()), background));
    });
}

// Lines break at the text's line breaks and wrap where the Unicode rules
// allow: at spaces, and between Chinese characters, but never before a
// closing full stop. A word wider than the line keeps its line.
TEST(QtLabel, WrapsAtLineBreaksSpacesAndBetweenChineseCharacters) {
    QFont font;
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const int wordsWidth = metrics.horizontalAdvance(QStringLiteral("two words"));
    const int nineCharacters = metrics.horizontalAdvance(QStringLiteral("可以直接拖入图片调"));
    const int twelveCharacters = metrics.horizontalAdvance(QStringLiteral("可以直接拖入图片调整大小"));
    struct Case {
        QString text;
        int width;
        QStringList lines;
    };
    const Case cases[] = {
        {QStringLiteral("可以直接拖入图片调整大小。\r\n最大到尺寸到420"), nineCharacters,
         {QStringLiteral("可以直接拖入图片调"), QStringLiteral("整大小。"), QStringLiteral("最大到尺寸到420")}},
        {QStringLiteral("可以直接拖入图片调整大小。"), twelveCharacters,
         {QStringLiteral("可以直接拖入图片调整大"), QStringLiteral("小。")}},
        {QStringLiteral("two words two words"), wordsWidth, {QStringLiteral("two words"), QStringLiteral("two words")}},
        {QStringLiteral("one\ntwo"), wordsWidth, {QStringLiteral("one"), QStringLiteral("two")}},
        {QStringLiteral("averyveryverylongword x"), wordsWidth, {QStringLiteral("averyveryverylongword"), QStringLiteral("x")}},
        {QString(), wordsWidth, {QString()}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.text.toStdString());
        EXPECT_EQ(LabelWidget::wrappedLines(each.text, metrics, each.width), each.lines);
    }
}

TEST(QtWindowStart, LabelsShowAnAmpersandAsItIs) {
    runProgram([](RunningProgram& program) {
        auto* label = program.control<LabelWidget>(statusLabel);
        ASSERT_NE(label, nullptr);
        label->setText(QStringLiteral("A&B"));
        EXPECT_EQ(label->text(), QStringLiteral("A&B"));
    });
}

// Esc closes the window, whichever control has the focus; the program
// ends with exit code 0 and the drop target is revoked on the way.
TEST(QtWindowStart, EscClosesTheWindowFromAnyControl) {
    const std::string_view focusedControls[] = {typedSizeBox, customSizeBox, sizeSlider, saveButton};
    for (std::string_view name : focusedControls) {
        SCOPED_TRACE(shown(name).toStdString());
        bool acceptedDropsBeforeClose = false;
        bool acceptsDropsAfterClose = true;
        bool stillOpen = true;
        const int exitCode = runProgram([&](RunningProgram& program) {
            QWidget* focused = program.controlWidget(name);
            ASSERT_NE(focused, nullptr);
            acceptedDropsBeforeClose = program.window().acceptDrops();
            QTest::keyClick(focused, Qt::Key_Escape);
            stillOpen = program.window().isVisible();
            acceptsDropsAfterClose = program.window().acceptDrops();
        });
        EXPECT_EQ(exitCode, 0);
        EXPECT_TRUE(acceptedDropsBeforeClose);
        EXPECT_FALSE(stillOpen);
        EXPECT_FALSE(acceptsDropsAfterClose);
    }
}

struct SeenWhileDestroying {
    WindowHandle handle = 0;
    bool previewExists = false;
};
SeenWhileDestroying seenWhileDestroying;

void recordWindowDestroying() {
    seenWhileDestroying.handle = windowHandle();
    const auto* host = dynamic_cast<QtHost*>(windowHost());
    seenWhileDestroying.previewExists = host != nullptr && host->mainWindow() != nullptr &&
                                        host->mainWindow()->control(preview) != nullptr;
    closeDropIntake();
}

// windowDestroying comes while the window and its controls exist; after it
// the window is gone for the core.
TEST(QtWindowStart, ClosingRaisesWindowDestroyingWhileTheWindowExists) {
    HandlerTable handlers = actionHandlers();
    handlers.closeDropIntake = recordWindowDestroying;
    seenWhileDestroying = {};
    WindowHandle handleAfterClose = 1;
    const int exitCode = runProgram(
        [&handleAfterClose](RunningProgram& program) {
            program.window().close();
            handleAfterClose = windowHandle();
        },
        handlers);
    EXPECT_EQ(exitCode, 0);
    EXPECT_NE(seenWhileDestroying.handle, 0u);
    EXPECT_TRUE(seenWhileDestroying.previewExists);
    EXPECT_EQ(handleAfterClose, 0u);
}

// Enter in an edit box presses no button: no resize, no dialog, no box.
TEST(QtWindowStart, EnterInAnEditBoxPressesNothing) {
    runProgram([](RunningProgram& program) {
        ModalAnswers answers({});
        for (std::string_view name : {typedSizeBox, customSizeBox}) {
            auto* edit = program.control<QLineEdit>(name);
            ASSERT_NE(edit, nullptr);
            QTest::keyClicks(edit, "30");
            QTest::keyClick(edit, Qt::Key_Return);
            QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
            EXPECT_EQ(edit->text(), QStringLiteral("30"));
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(program.control<QSlider>(sizeSlider)->value(), 10);
        EXPECT_EQ(program.labelText(statusLabel), QString());
        EXPECT_EQ(answers.unexpected(), 0u);
        EXPECT_TRUE(program.window().isVisible());
    });
}

}  // namespace
