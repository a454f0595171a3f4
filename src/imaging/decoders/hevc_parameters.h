#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/byte_view.h"
#include "imaging/picture_size.h"

// The frame sizes an HEVC stream declares in its sequence parameter sets,
// read before any decoder sees them: a HEVC decoder allocates its frames
// by these sizes, whatever the container's header says.

// The luma size of one sequence parameter set NAL unit: its two header
// bytes, then the payload with its emulation-prevention bytes in place.
// Nothing when the unit is no SPS, is cut short, or holds a code too long.
std::optional<PictureSize> spsFrameSize(ByteView nalUnit);

// An hvcC decoder configuration box's payload: the size of the length
// field before each NAL unit of the item's data, and the frame size of
// every SPS among its parameter sets.
struct HevcConfiguration {
    int nalLengthSize = 4;
    std::vector<PictureSize> frameSizes;
};
// Nothing when the payload is cut short or an SPS cannot be read.
std::optional<HevcConfiguration> readHevcConfiguration(ByteView payload);

// The frame size of every SPS among the length-prefixed NAL units of an
// item's coded data; nothing when a unit runs past the end or an SPS
// cannot be read.
std::optional<std::vector<PictureSize>> spsFrameSizesIn(ByteView codedData, int nalLengthSize);
