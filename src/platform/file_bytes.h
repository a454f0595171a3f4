#pragma once

#include <cstddef>
#include <cstdint>

#include "app/bytes.h"

// What the platforms' file reading shares, over their own primitives: the
// blocks that files are read into.

// Whether a whole file of size bytes is read into one block: it holds some
// bytes, no more than a block takes, and no more than memory can hold.
bool fitsOneBlock(std::uint64_t size);

// The first count bytes of bytes: bytes itself when it holds no more, else
// a block of their own (empty when count is 0 or no block can be had).
Bytes firstBytes(Bytes bytes, std::size_t count);
