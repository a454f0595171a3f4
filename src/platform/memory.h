#pragma once

#include <cstddef>
#include <cstdint>

// The machine's physical memory in bytes; UINT64_MAX where the system does
// not say, so that nothing is refused on its account.
std::uint64_t physicalMemoryBytes();

// Asks the system to back a large, freshly allocated block with huge pages,
// where it has them: the first write to a big raster then costs a fraction
// of the page faults. Only a hint; nothing changes where it is not heeded.
void preferHugePages(void* block, std::size_t size);
