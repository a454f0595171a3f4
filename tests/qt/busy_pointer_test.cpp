// The busy pointer on the Qt desktop: an override cursor for the whole
// program while long work runs, the earlier pointer back afterwards.

#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include "running_program.h"
#include "window/controls.h"

namespace {

TEST(QtBusyPointer, ShowsTheWaitCursorOverTheWholeProgramAndTakesItBack) {
    bool busy = false;
    bool restored = false;
    runProgram([&](RunningProgram&) {
        Host* host = windowHost();
        ASSERT_NE(host, nullptr);
        host->showBusyPointer(true);
        const QCursor* cursor = QGuiApplication::overrideCursor();
        busy = cursor != nullptr && cursor->shape() == Qt::WaitCursor;
        host->showBusyPointer(false);
        restored = QGuiApplication::overrideCursor() == nullptr;
    });
    EXPECT_TRUE(busy);
    EXPECT_TRUE(restored);
}

}  // namespace
