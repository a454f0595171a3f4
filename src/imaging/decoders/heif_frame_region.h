#pragma once

#include <optional>

#include "imaging/decoders/heif_items.h"
#include "imaging/formats/picture_size.h"

// Where the picture lies in a frame libheif decoded and then turned and
// mirrored whole. A coded frame may be larger than its picture by the
// codec's block rounding, the extra rows at its bottom and columns at its
// right, when its encoder set no window to crop them; libheif 1.15 leaves
// them on, and the item's transformations then move them to other sides.
// Nothing when the frame is smaller than the picture, or larger by a block
// or more, or the item is cropped (clap), where the extra is not known to
// lie at the frame's edges.
std::optional<PictureRegion> pictureInTurnedFrame(const HeifItem& item, PictureSize frame, PictureSize picture);
