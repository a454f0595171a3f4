#include "platform/memory.h"

#include <windows.h>

std::uint64_t physicalMemoryBytes() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status) || status.ullTotalPhys == 0) return UINT64_MAX;
    return status.ullTotalPhys;
}

// Windows gives large pages only to blocks reserved with MEM_LARGE_PAGES by a
// process holding the lock-memory privilege; a block that is already
// allocated cannot be moved onto them. The hint is therefore not heeded here.
void preferHugePages(void* block, std::size_t size) {
    (void)block;
    (void)size;
}
