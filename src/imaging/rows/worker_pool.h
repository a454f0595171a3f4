#pragma once

#include <cstddef>
#include <functional>

// A few threads that live as long as the program and share out pieces of
// one job: a stretch's rows, a picture's rows. The calling thread takes
// pieces too, so a job always ends, even when every worker is busy.
//
// One job runs at a time. A job asked for while another one runs (the GIF
// animation's thread drawing during a resize, batch workers side by side)
// runs on its calling thread alone: the results are the same either way,
// only the speed differs. So does a job of a pool whose threads the system
// would not give.

// Runs piece(i) for every i in [0, count), each at most once, spread over
// the workers and the calling thread; returns when all have ended. The
// pieces must not depend on one another's order.
//
// A piece that throws ends the job as it would end a loop on the calling
// thread: the pieces not yet begun are left out, the ones running are
// waited for, and the first exception is thrown again on the calling
// thread, so that the caller's own failure handling sees it there.
void runPieces(std::size_t count, const std::function<void(std::size_t)>& piece);

// The threads a job can use: the workers and the calling thread.
std::size_t poolThreadCount();
