#pragma once

#include <string>

#include "app/bytes.h"
#include "cli/memory_budget.h"
#include "cli/batch_options.h"
#include "cli/batch_plan.h"

// What became of one file of a batch.
struct FileOutcome {
    enum Kind { Squared, NotAPicture, AlreadyThere, Failed };
    Kind kind = Failed;
    std::string reason;  // of a failure
};

// The encoded square of a file, or what became of the file instead.
struct PreparedSquare {
    FileOutcome outcome;  // Squared when square holds the file to write
    Bytes square;
};

// Makes and encodes the square of one file: files that hold no picture are
// left alone, as are existing outputs unless overwriting was asked for. The
// decode's memory is reserved from budget first. Touches no shared state
// but the budget, so workers may call it side by side.
PreparedSquare prepareSquare(const BatchItem& item, const BatchOptions& options, MemoryBudget& budget);

// Writes a square to the item's output, atomically, making its folders.
FileOutcome writeSquare(const BatchItem& item, const Bytes& square);
