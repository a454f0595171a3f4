#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/byte_view.h"
#include "imaging/formats/picture_size.h"

// The items of a HEIF file as its meta box describes them, read with
// bounds checks and no codec: what the decoder needs to know what libheif
// will allocate for a picture's canvas before it lets it decode.
//
// Where the standard and libheif could read the same boxes two ways, the
// file is refused rather than read one way: a repeated box where one is
// expected (meta, or any child of meta, or ipco), an item described twice
// in iinf, placed twice in iloc or listed twice in ipma (in one box or in
// two, as libheif joins them), an extent of length 0 (the rest of the file
// to the standard, nothing to libheif), an item given the same property
// twice, or two sizes.

// A transformation an item's properties apply to its picture, in order.
struct HeifTransform {
    enum class Kind { Rotation, Mirror, Crop } kind;
    unsigned value = 0;  // quarter turns anticlockwise; the mirror's axis (0 flips top to bottom, as libheif reads it)
};

struct HeifItem {
    std::string type;                      // from its infe box: hvc1, av01, grid, Exif...
    bool primary = false;                  // named by pitm
    std::optional<PictureSize> extent;     // its ispe property, the size before any transformation
    std::vector<HeifTransform> transforms;  // its irot, imir and clap properties, in order
    std::vector<ByteView> hevcConfigurations;  // the payloads of its hvcC properties
    // Its data, where iloc places it in the file or in the idat box, in order.
    std::vector<ByteView> dataExtents;
};

using HeifItems = std::map<std::uint32_t, HeifItem>;

// Nothing when the file has no meta box, or any box on the way to the
// items runs past its parent or the file, or an item's data lies outside,
// or the boxes hold one of the constructions above.
std::optional<HeifItems> readHeifItems(ByteView file);
