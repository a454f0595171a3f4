#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/byte_view.h"
#include "imaging/picture_size.h"

// The items of a HEIF file as its meta box describes them, read with
// bounds checks and no codec: what the decoder needs to know what libheif
// and the codecs under it will allocate before it lets them decode.
struct HeifItem {
    std::string type;                      // from its infe box: hvc1, av01, grid, Exif...
    std::optional<PictureSize> extent;     // its ispe property, the size before any transformation
    std::vector<ByteView> hevcConfigurations;  // the payloads of its hvcC properties
    // Its data, where iloc places it in the file or in the idat box, in order.
    std::vector<ByteView> dataExtents;
};

using HeifItems = std::map<std::uint32_t, HeifItem>;

// Nothing when the file has no meta box, or any box on the way to the
// items runs past its parent or the file, or an item's data lies outside.
std::optional<HeifItems> readHeifItems(ByteView file);
