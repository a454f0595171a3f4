#pragma once

// The test program's operator new, which can be told to refuse requests
// above a size, as an exhausted heap refuses the large ones first.

#include <cstddef>

// While it lives, every operator new of more than largest bytes, on any
// thread, throws std::bad_alloc.
class RefusedAllocations {
public:
    explicit RefusedAllocations(std::size_t largest);
    RefusedAllocations(const RefusedAllocations&) = delete;
    RefusedAllocations& operator=(const RefusedAllocations&) = delete;
    ~RefusedAllocations();
};
