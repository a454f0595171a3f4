#pragma once

#include <chrono>
#include <functional>

// Work that may take long (a drop's decode, a square, a save) runs on a
// background thread while the user-interface thread waits for it. Once the
// wait has lasted busyPointerDelay, the host shows the busy pointer until
// the work has ended, whatever its outcome; shorter work leaves the pointer
// alone. The work must not call the host: only the waiting thread does.
// A fatal stop in the work is raised on the waiting thread, once the work's
// thread has handed it over. Where the system gives no thread, the work
// runs on the calling thread.
//
// The user-interface thread does nothing else meanwhile, so the work may use
// the working state and the controls' data as a handler does.

inline constexpr std::chrono::milliseconds busyPointerDelay{333};

void runShowingBusy(const std::function<void()>& work);
