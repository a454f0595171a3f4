/*
 * Checks the program's start-up and shutdown through startProgram, using a RecordingHost that logs
 * each start-up call by name. The window hooks append to the same log, so the expected order
 * interleaves host calls and hook calls. Further tests cover the exit-routine list,
 * programFolderOf and the text of the fatal box. The death tests make the description hook or
 * window creation fail. Each one matches the box text that the host prints to stderr, together
 * with the exit status.
 */
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/fatal.h"
#include "app/lifecycle.h"
#include "app/text.h"
#include "app/working_state.h"
#include "platform/host.h"

namespace {

// Records what the start-up sequence asks of it, in order.
class RecordingHost : public Host {
public:
    // Names of the start-up calls in the order they were made.
    std::vector<std::string> calls;
    std::string folder;  // the working folder the host names
    // Set false to make createMainWindow report failure.
    bool windowCreates = true;
    // Captured inside the message loop, showing which folder startProgram had entered by then.
    std::filesystem::path folderDuringLoop;

    bool initialiseDragDrop() override { return record("initialiseDragDrop", true); }
    void uninitialiseDragDrop() override { record("uninitialiseDragDrop"); }
    std::string workingFolder() override {
        record("workingFolder");
        return folder;
    }
    bool createMainWindow() override { return record("createMainWindow", windowCreates); }
    bool mainWindowExists() override { return record("mainWindowExists", true); }
    void showMainWindowCentred() override { record("showMainWindowCentred"); }
    void runMessageLoop() override {
        record("runMessageLoop");
        folderDuringLoop = std::filesystem::current_path();
    }
    void showFatalBox(const Text& boxText) override {
        // Printed rather than recorded, so the death tests can match it in the child's stderr.
        std::fprintf(stderr, "box[%s]\n", boxText.c_str());
    }
    void releaseComponents() override { record("releaseComponents"); }

    // The window's controls play no part in the start-up order.
    WindowHandle mainWindowHandle() override { return 1; }
    void setControlText(std::string_view, const Text&) override {}
    Text editBoxText(std::string_view) override { return Text(); }
    void placeSliderThumb(std::string_view, std::int32_t) override {}
    void repaintControl(std::string_view) override {}
    std::optional<std::string> showSaveDialog(const SaveDialogRequest&) override { return std::nullopt; }
    void showMessageBox(const Text&, const Text&) override {}
    bool registerDropTarget(WindowHandle) override { return true; }
    void revokeDropTarget(WindowHandle) override {}
    void showBusyPointer(bool) override {}
    bool copyPictureToClipboard(ByteView) override { return false; }
    int displayBitsPerPixel() override { return 32; }
    std::uint32_t buttonFaceColour() override { return 0xF0F0F0; }

private:
    // Returns result so each override can log and answer in one statement.
    bool record(const char* call, bool result = true) {
        calls.emplace_back(call);
        return result;
    }
};

// Global because the exit routines are plain functions and capture nothing.
std::vector<std::string> called;
void firstRoutine() { called.emplace_back("first"); }
void secondRoutine() { called.emplace_back("second"); }

// The first hook reports the description readable; the other two log into the host's list so their
// place in the order is checked.
WindowHooks recordingHooks(RecordingHost& host) {
    return {[] { return true; }, [&host] { host.calls.emplace_back("windowReady"); },
            [&host] { host.calls.emplace_back("windowShown"); }};
}

TEST(StartProgram, RunsTheStartUpAndShutdownOrder) {
    RecordingHost host;
    EXPECT_EQ(startProgram(host, recordingHooks(host)), 0);
    const std::vector<std::string> expected = {
        "initialiseDragDrop", "workingFolder",  "createMainWindow",  "windowReady",
        "mainWindowExists",   "showMainWindowCentred", "windowShown", "runMessageLoop",
        "releaseComponents",  "uninitialiseDragDrop",
    };
    EXPECT_EQ(host.calls, expected);
    // A normal run leaves no exit routine registered.
    EXPECT_TRUE(exitRoutineList().empty());
}

// The Windows host names the program's folder; the Linux host none, and the
// program keeps the folder it was started in.
TEST(StartProgram, EntersTheWorkingFolderTheHostNames) {
    const auto original = std::filesystem::current_path();
    const auto folder = std::filesystem::canonical(std::filesystem::temp_directory_path());
    // Without a different folder, the check below could pass without any folder change.
    ASSERT_NE(folder, original);
    RecordingHost named;
    named.folder = folder.string();
    startProgram(named, recordingHooks(named));
    // The original folder is restored before the checks, so a failure does not leave later tests
    // in the temporary folder.
    std::filesystem::current_path(original);
    EXPECT_EQ(named.folderDuringLoop, folder);

    RecordingHost none;
    startProgram(none, recordingHooks(none));
    EXPECT_EQ(none.folderDuringLoop, original);
}

TEST(ProgramFolderOf, CutsBeforeTheLastSeparator) {
    EXPECT_EQ(programFolderOf("/opt/squarepic/bin/squarepic"), "/opt/squarepic/bin");
    // A separator at the start keeps the root; a name without any separator gives an empty folder.
    EXPECT_EQ(programFolderOf("/squarepic"), "/");
    EXPECT_EQ(programFolderOf("squarepic"), "");
}

TEST(ExitRoutines, RunOnceEachInRegistrationOrder) {
    called.clear();
    registerExitRoutine(firstRoutine);
    registerExitRoutine(secondRoutine);
    // Registering firstRoutine again is ignored, leaving two routines.
    registerExitRoutine(firstRoutine);
    EXPECT_EQ(exitRoutineList().size(), 2u);
    endProgram(0);
    EXPECT_EQ(called, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(exitRoutineList().empty());
}

TEST(FatalBoxText, HoldsTheHeadingAndTheMessageLine) {
    // An empty message gives only the fixed heading and a blank line; any other message adds a
    // fixed prefix, the message and a CRLF.
    EXPECT_EQ(fatalBoxText("").view(), "\xD4\xCB\xD0\xD0\xCA\xB1\xB3\xF6\xB4\xED!\r\n\r\n");
    EXPECT_EQ(fatalBoxText("x").view(),
              "\xD4\xCB\xD0\xD0\xCA\xB1\xB3\xF6\xB4\xED!\r\n\r\n"
              "\xB4\xED\xCE\xF3\xD0\xC5\xCF\xA2\xA3\xBA" "x\r\n");
}

void announceRelease() {
    std::fputs("exit routine ran\n", stderr);
}

// fatalStop ends the process with -1, which a POSIX parent reads as 255.
#ifdef _WIN32
constexpr int fatalExitStatus = -1;
#else
constexpr int fatalExitStatus = 255;
#endif

// One box holding message, and nothing after it. GoogleTest's regular
// expressions on Windows have no bracket expressions: there only the
// message is looked for.
std::string fatalBoxPattern(const char* message) {
#ifdef _WIN32
    return message;
#else
    // Anchored to one box line whose brackets hold no other closing bracket, so a second box or
    // any later output, such as the exit routine's line, fails the match.
    return std::string("^box\\[[^]]*") + message + "[^]]*\\]\n$";
#endif
}

// Each fatal start shows one box and ends with -1 before any exit routine.
void startWith(bool descriptionReadable, bool windowCreates) {
    // Registered first, so its line would show in stderr if an exit routine ran before the process
    // ended.
    registerExitRoutine(announceRelease);
    RecordingHost host;
    host.windowCreates = windowCreates;
    // The ready and shown hooks are null here; a false first hook makes the description
    // unreadable.
    startProgram(host, {[descriptionReadable] { return descriptionReadable; }, nullptr, nullptr});
}

TEST(StartProgramDeathTest, AnUnreadableDescriptionStopsTheProgram) {
    EXPECT_EXIT(startWith(false, true), testing::ExitedWithCode(fatalExitStatus),
                fatalBoxPattern("\xD4\xD8\xC8\xEB\xB4\xB0\xBF\xDA\xC4\xA3\xB0\xE5"));
}

TEST(StartProgramDeathTest, AWindowThatCannotBeMadeStopsTheProgram) {
    EXPECT_EXIT(startWith(true, false), testing::ExitedWithCode(fatalExitStatus),
                fatalBoxPattern("\xD4\xD8\xC8\xEB\xC6\xF4\xB6\xAF\xB4\xB0\xBF\xDA\xCA\xA7\xB0\xDC"));
}

}  // namespace
