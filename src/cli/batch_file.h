#pragma once

#include <string>

#include "cli/batch_memory.h"
#include "cli/batch_options.h"
#include "cli/batch_plan.h"

// What became of one file of a batch.
struct FileOutcome {
    enum Kind { Squared, NotAPicture, AlreadyThere, Failed };
    Kind kind = Failed;
    std::string reason;  // of a failure
};

// Makes the square of one file and writes it, atomically, to its output:
// files that hold no picture are left alone, as are existing outputs unless
// overwriting was asked for. The decode's memory is reserved from budget
// first. Touches no shared state but the budget, so workers may call it
// side by side.
FileOutcome squareFile(const BatchItem& item, const BatchOptions& options, MemoryBudget& budget);
