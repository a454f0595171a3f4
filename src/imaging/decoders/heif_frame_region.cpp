#include "imaging/decoders/heif_frame_region.h"

#include "imaging/decoders/heif_canvas.h"

namespace {

// The sides of the frame the extra rows and columns lie on, as the
// transformations take them round.
struct ExtraSides {
    bool left = false;  // else right
    bool top = false;   // else bottom

    // A quarter turn anticlockwise: the right side goes to the top, the
    // bottom to the right.
    void turnQuarter() { *this = ExtraSides{top, !left}; }
};

std::optional<ExtraSides> sidesAfter(const std::vector<HeifTransform>& transforms) {
    ExtraSides sides;
    for (const HeifTransform& transform : transforms) {
        switch (transform.kind) {
            case HeifTransform::Kind::Rotation:
                for (unsigned quarter = 0; quarter < transform.value; ++quarter) sides.turnQuarter();
                break;
            case HeifTransform::Kind::Mirror:
                // As libheif reads imir, axis 0 flips the picture top to
                // bottom and axis 1 left to right.
                if (transform.value == 0) sides.top = !sides.top;
                else sides.left = !sides.left;
                break;
            case HeifTransform::Kind::Crop: return std::nullopt;
        }
    }
    return sides;
}

bool withinRounding(std::int64_t frame, std::int64_t picture) {
    return frame >= picture && frame - picture < largestHeifCodingBlock;
}

}  // namespace

std::optional<PictureRegion> pictureInTurnedFrame(const HeifItem& item, PictureSize frame, PictureSize picture) {
    if (!withinRounding(frame.width, picture.width) || !withinRounding(frame.height, picture.height)) {
        return std::nullopt;
    }
    const std::optional<ExtraSides> sides = sidesAfter(item.transforms);
    if (!sides) return std::nullopt;
    PictureRegion region;
    region.left = static_cast<std::int32_t>(sides->left ? frame.width - picture.width : 0);
    region.top = static_cast<std::int32_t>(sides->top ? frame.height - picture.height : 0);
    region.width = static_cast<std::int32_t>(picture.width);
    region.height = static_cast<std::int32_t>(picture.height);
    return region;
}
