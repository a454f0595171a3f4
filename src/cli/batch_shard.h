#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// One share of a batch that is split over several runs, such as the tasks
// of a job array on many machines. Every run lists the same files and keeps
// those whose path hashes into its own share, so the runs together square
// every file once, whatever order each machine lists them in.
struct Shard {
    std::uint32_t index = 1;  // K, from 1
    std::uint32_t count = 1;  // N
};

// The shard that a text K/N names, or the reason it names none.
struct ParsedShard {
    std::optional<Shard> shard;
    std::string error;
};
ParsedShard shardNamed(const std::string& text);

// Whether the file at relative, its path below the input it was found
// under, belongs to the shard. Depends on the path's bytes alone.
bool isInShard(const std::filesystem::path& relative, const Shard& shard);
