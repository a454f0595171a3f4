#pragma once

#include <functional>
#include <string_view>

class Text;

// Shows the fatal-error box and ends the process with exit code -1, without
// running the exit routines. message is GBK; it may be empty. On a thread
// that hands its fatal stops over, the stop goes to its handover instead.
[[noreturn]] void fatalStop(std::string_view message);

// A thread that works for the user-interface thread may neither show the
// box nor end the program: its fatal stops are handed over, so that the
// user-interface thread raises them. A handover takes the message before
// the thread has anything more to do, and never returns. For the calling
// thread; null ends handing over.
using FatalStopHandover = void (*)(std::string_view message);
void handOverFatalStops(FatalStopHandover handover);

// The box text: the fixed heading, then the message line when there is one.
Text fatalBoxText(std::string_view message);

// Who shows the fatal-error box. The running host installs itself here;
// without one the box text goes to the standard error stream as it is.
using FatalBoxPresenter = std::function<void(const Text& boxText)>;
void setFatalBoxPresenter(FatalBoxPresenter presenter);
