/*
 * Death and plain tests of the control property layer on a fake host. Reading or writing a
 * control's own properties once the description is read but before the window is made stops the
 * process with one message, and any property with no window host stops it with another. Common
 * properties such as width come from the description even before the window exists.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <variant>

#include "support/fake_host.h"
#include "window/controls.h"
#include "window/description.h"

namespace {

// fatalStop ends the process with -1, which a POSIX parent reads as 255.
#ifdef _WIN32
constexpr int fatalExitStatus = -1;
#else
// An exit code of -1 reaches a POSIX parent cut to 8 bits.
constexpr int fatalExitStatus = 255;
#endif

// Kept as raw bytes, EXPECT_EXIT matches it against the dying process's error output.
constexpr char controlWindowMissing[] =  // 指定窗口尚未载入
    "\xD6\xB8\xB6\xA8\xB4\xB0\xBF\xDA\xC9\xD0\xCE\xB4\xD4\xD8\xC8\xEB";
constexpr char windowNotLoaded[] =  // 未载入欲访问窗口组件所在的窗口
    "\xCE\xB4\xD4\xD8\xC8\xEB\xD3\xFB\xB7\xC3\xCE\xCA\xB4\xB0\xBF\xDA\xD7\xE9\xBC\xFE\xCB\xF9\xD4\xDA\xB5\xC4\xB4\xB0"
    "\xBF\xDA";

// The description read, the window not yet made.
void attachBeforeTheWindowIsMade() {
    // Each death test runs in its own process, so each starts from a fresh host.
    FakeHost& host = freshFakeHost();
    mainWindowHooks(host, HandlerTable{}).readDescription();
}

TEST(ControlLayerDeathTest, OwnPropertiesBeforeTheWindowIsMadeStopWithTheirOwnMessage) {
    EXPECT_EXIT(
        {
            attachBeforeTheWindowIsMade();
            writeProperty(control_names::statusLabel, property::caption, std::string_view("x"));
        },
        testing::ExitedWithCode(fatalExitStatus), controlWindowMissing);
    EXPECT_EXIT(
        {
            attachBeforeTheWindowIsMade();
            readProperty(control_names::typedSizeBox, property::content);
        },
        testing::ExitedWithCode(fatalExitStatus), controlWindowMissing);
}

// With the window host detached, even a common property such as width cannot be read.
TEST(ControlLayerDeathTest, AnyPropertyWithoutAWindowStopsAsNotLoaded) {
    EXPECT_EXIT(
        {
            freshFakeHost();
            detachWindowHost();
            readProperty(control_names::preview, property::width);
        },
        testing::ExitedWithCode(fatalExitStatus), windowNotLoaded);
}

TEST(ControlLayer, CommonPropertiesComeFromTheDescriptionBeforeTheWindowIsMade) {
    attachBeforeTheWindowIsMade();
    const PropertyValue width = readProperty(control_names::preview, property::width);
    // 420 comes from the description, as no window has been made.
    EXPECT_EQ(std::get<std::int32_t>(width), 420);
    // Leaves a fresh host behind for the tests that follow.
    freshFakeHost();
}

}  // namespace
