#include "app/fatal.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/gbk_messages.h"
#include "app/lifecycle.h"
#include "app/text.h"
#include "convert/texts.h"

namespace {

thread_local FatalStopHandover threadHandover = nullptr;

FatalBoxPresenter& presenter() {
    static FatalBoxPresenter instance;
    return instance;
}

void writeToStandardError(const Text& boxText) {
    std::fwrite(boxText.c_str(), 1, boxText.view().size(), stderr);
    std::fflush(stderr);
}

// Blocks the calling thread until the process ends.
[[noreturn]] void waitForTheEnd() {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace

void setFatalBoxPresenter(FatalBoxPresenter newPresenter) { presenter() = std::move(newPresenter); }

void handOverFatalStops(FatalStopHandover handover) { threadHandover = handover; }

Text fatalBoxText(std::string_view message) {
    if (message.empty()) return joinTexts({gbk::runtimeErrorHeading});
    return joinTexts({gbk::runtimeErrorHeading, gbk::errorMessageLabel, message, "\r\n"});
}

void fatalStop(std::string_view message) {
    if (threadHandover != nullptr) {
        threadHandover(message);
        std::_Exit(-1);  // a handover that returned breaks its promise
    }
    // Building the box text obtains a block; should that fail too, the
    // second stop ends the process at once instead of recursing. A stop on
    // another thread meanwhile waits for the first one's end: one box shows.
    static std::atomic<bool> stopping{false};
    thread_local bool stoppingHere = false;
    if (stoppingHere) std::_Exit(-1);
    stoppingHere = true;
    if (stopping.exchange(true)) waitForTheEnd();
    {
        const Text boxText = fatalBoxText(message);
        if (presenter()) {
            presenter()(boxText);
        } else {
            writeToStandardError(boxText);
        }
    }
    clearExitRoutines();
    endProgram(-1);
    std::_Exit(-1);
}
