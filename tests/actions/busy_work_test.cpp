#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "actions/actions.h"
#include "actions/busy_work.h"
#include "app/blocks.h"
#include "app/fatal.h"
#include "app/text.h"
#include "support/call_counter.h"
#include "support/fake_host.h"

namespace {

class BusyWork : public testing::Test {
protected:
    void SetUp() override { openWindow(host_, actionHandlers()); }
    void TearDown() override { raiseWindowDestroying(); }

    FakeHost& host_ = freshFakeHost();
};

TEST_F(BusyWork, ShortWorkLeavesThePointerAlone) {
    bool done = false;
    runShowingBusy([&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_TRUE(host_.busyPointerChanges.empty());
}

TEST_F(BusyWork, LongWorkShowsTheBusyPointerUntilItEnds) {
    bool done = false;
    std::thread::id worker;
    runShowingBusy([&] {
        worker = std::this_thread::get_id();
        std::this_thread::sleep_for(busyPointerDelay + std::chrono::milliseconds(150));
        done = true;
    });
    EXPECT_TRUE(done);
    EXPECT_NE(worker, std::this_thread::get_id());  // the waiting thread is free to show the pointer
    EXPECT_EQ(host_.busyPointerChanges, (std::vector<bool>{true, false}));
}

#ifdef _WIN32
constexpr int fatalExitStatus = -1;
#else
constexpr int fatalExitStatus = 255;
#endif

// What the heap's exhaustion says when a block of -7 bytes is asked for.
constexpr const char* exhaustionMessage = "\xB7\xD6\xC5\xE4 -7 \xD7\xD6\xBD\xDA\xC4\xDA\xB4\xE6\xCA\xA7\xB0\xDC!";

// Tells which box a fatal stop showed, and on which thread.
void reportFatalBoxes(std::thread::id userInterface) {
    setFatalBoxPresenter([userInterface](const Text& boxText) {
        const bool exhaustion = boxText.view() == fatalBoxText(exhaustionMessage).view();
        const bool onUserInterface = std::this_thread::get_id() == userInterface;
        std::fprintf(stderr, "%s box on the %s thread\n", exhaustion ? "the exhaustion's" : "another",
                     onUserInterface ? "user-interface" : "background");
    });
}

using BusyWorkDeathTest = BusyWork;

// Work that finds the heap exhausted stops the program from the thread that
// waits for it, as any handler would, with the message of the exhaustion.
TEST_F(BusyWorkDeathTest, AFatalStopInTheWorkIsRaisedOnTheUserInterfaceThread) {
    // A fresh process, where the background thread is started anew.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            reportFatalBoxes(std::this_thread::get_id());
            runShowingBusy([] { static_cast<void>(obtainBlock(-7)); });
        },
        testing::ExitedWithCode(fatalExitStatus), "the exhaustion's box on the user-interface thread");
}

// Notes, at each change of the pointer, whether the work had ended by then,
// and lets the work wait until the pointer shows.
class PointerWatchingHost : public FakeHost {
public:
    std::atomic<bool> workEnded{false};
    std::vector<bool> workEndedAtChanges;
    CallCounter pointerShown;

    void showBusyPointer(bool busy) override {
        FakeHost::showBusyPointer(busy);
        workEndedAtChanges.push_back(workEnded);
        if (busy) noteShown_();
    }

private:
    std::function<void()> noteShown_ = pointerShown.callback();
};

// Long work that fails, a save into a folder that is not there, shows the
// busy pointer while it runs and puts it back only once it has ended; its
// failure is a value that the waiting thread reads afterwards.
TEST(BusyWorkThatFails, ShowsTheBusyPointerUntilItHasEnded) {
    freshFakeHost();                  // the controls and the working state as a run starts
    static PointerWatchingHost host;  // the control layer keeps pointing at its last host
    openWindow(host, actionHandlers());
    const std::string missing = (std::filesystem::temp_directory_path() / "squarepic-no-such-folder" / "a.bmp").string();
    const std::uint8_t square[] = {'B', 'M'};
    int written = -1;
    runShowingBusy([&] {
        host.pointerShown.waitForAtLeast(1, std::chrono::seconds(10));
        written = writeFileBytes(Text::copyOf(missing), ByteView{square, sizeof square});
        host.workEnded = true;
    });
    raiseWindowDestroying();
    EXPECT_EQ(written, 0);
    EXPECT_EQ(host.busyPointerChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(host.workEndedAtChanges, (std::vector<bool>{false, true}));
}

}  // namespace
