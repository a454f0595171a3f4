#pragma once

#include <cstddef>
#include <cstdint>

// The machine's physical memory in bytes; UINT64_MAX where the system does
// not say, so that nothing is refused on its account.
std::uint64_t physicalMemoryBytes();

// The largest buffer that may be asked for at all: half of the machine's
// memory, or the build's own ceiling where it sets a lower one. One
// portable rule over physicalMemoryBytes, for every platform.
std::uint64_t largestRequestBytes();

// Whether a buffer of this many bytes may be asked for at all. Refuses what
// the machine's memory cannot hold, so that a huge picture or surface fails
// as a result instead of getting the process killed later.
bool memoryCanHold(std::size_t bytes);

// Asks the system to back a large, freshly allocated block with huge pages,
// where it has them: the first write to a big raster then costs a fraction
// of the page faults. Only a hint; nothing changes where it is not heeded.
void preferHugePages(void* block, std::size_t size);
