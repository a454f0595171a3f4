/*
 * Replaces the program's global operator new and delete with malloc and free. A process-wide limit
 * decides which requests are granted. A RefusedAllocations object sets the limit when it is built
 * and resets it to SIZE_MAX when destroyed. While the limit is set, larger requests throw
 * std::bad_alloc, or return null in the nothrow forms.
 */
#include "refused_allocations.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// SIZE_MAX means no request is too large. Relaxed ordering suffices because only the value is
// read, with no other memory tied to it.
std::atomic<std::size_t> largestGranted{SIZE_MAX};

void* allocate(std::size_t size) {
    if (size > largestGranted.load(std::memory_order_relaxed)) throw std::bad_alloc();
    // A zero-byte request still gets one byte, so each successful new returns a distinct non-null
    // block.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

}  // namespace

RefusedAllocations::RefusedAllocations(std::size_t largest) { largestGranted = largest; }
RefusedAllocations::~RefusedAllocations() { largestGranted = SIZE_MAX; }

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
// Forwards to the nothrow single-object form, so arrays obey the same limit and return null
// instead of throwing.
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept { return operator new(size, nothrow); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
// The size is ignored because free finds the block's size itself.
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
