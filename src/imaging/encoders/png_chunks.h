#pragma once

#include "app/byte_view.h"
#include "app/bytes.h"

// The PNG file with one more chunk of the given type and data, placed just
// before its first IDAT chunk, as chunks about the whole picture stand.
// Empty when the file holds no IDAT chunk, the data is too long for a
// chunk, or the file cannot be held in memory.
Bytes withChunkBeforePixels(ByteView png, const char (&type)[5], ByteView data);
