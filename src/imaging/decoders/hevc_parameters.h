#pragma once

#include <optional>

#include "app/byte_view.h"
#include "imaging/formats/picture_size.h"

// The frame size an HEVC stream declares in a sequence parameter set, read
// from the very NAL unit a decoder is about to be given: libde265 allocates
// its frames by this size, and does not let its caller refuse one.

// Whether the NAL unit, its two header bytes first, is a sequence
// parameter set.
bool isSpsUnit(ByteView nalUnit);

// The luma size of one sequence parameter set NAL unit: its two header
// bytes, then the payload with its emulation-prevention bytes in place.
// Nothing when the unit is no SPS, is cut short, or holds a code too long.
std::optional<PictureSize> spsFrameSize(ByteView nalUnit);
