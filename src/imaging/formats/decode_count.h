#pragma once

#include <cstdint>

// How many decodes of picture data the process has begun: every decode
// through decodePicture or loadPicture, and every JPEG decoded row by row
// for a stretch. The tests read it to tell a square drawn from a kept
// picture from one that decoded the file again; beside a decode, its one
// atomic step costs nothing.
std::uint64_t decodesBegun();

// Where a decode begins: one more.
void countDecodeBegun();
