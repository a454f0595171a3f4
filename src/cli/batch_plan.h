#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cli/batch_options.h"

// One file of a batch and where its square goes.
struct BatchItem {
    std::filesystem::path source;
    std::filesystem::path output;
    // Why the file fails without being read; empty when it is to be worked on.
    std::string refusal;
    // Its path below the input it was found under; empty for an input
    // refused whole.
    std::filesystem::path relative;
};

// Every file that the inputs name, each once, in the order given (a
// folder's files sorted by path), each with its square's path in the
// output folder: its path relative to the folder it was found in, its stem
// and the format's extension. The list is complete before any square is
// written, and folders at or below the output folder are never walked, so
// no square of this batch or of an earlier one is taken for an input. Two
// files with the same square, or a square that would replace a file of the
// batch, are refused. The output folder must exist. With a shard, only
// the files of that shard are kept, after those checks, so each shard
// fails the files that the whole batch would; an input refused whole is
// reported by every shard.
std::vector<BatchItem> planBatch(const BatchOptions& options);
