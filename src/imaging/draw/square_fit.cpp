/*
 * Geometry of the three fits: the side each fit matches, the crop's side and region from its focus
 * and share, and where a padded picture lies in its square, with proportions rounded to whole
 * pixels.
 */
#include "imaging/draw/square_fit.h"

#include <algorithm>
#include <cmath>

std::int64_t drawnSide(std::int64_t width, std::int64_t height, Fit fit) {
    return fit == Fit::Pad ? std::max(width, height) : std::min(width, height);
}

std::int32_t cropSide(std::int32_t width, std::int32_t height, double share) {
    const std::int32_t largest = std::max(1, std::min(width, height));
    // A share of 1 or more, or NaN, takes the whole shorter side; below leastCropShare it is
    // raised. For example, 400x300 at 0.5 gives round(300 * 0.5) = 150.
    if (!(share < 1.0)) return largest;
    const double side = std::round(largest * std::max(share, CropFocus::leastCropShare));
    return std::clamp(static_cast<std::int32_t>(side), 1, largest);
}

PictureRegion regionDrawn(std::int32_t width, std::int32_t height, Fit fit, FocusPoint focus, double share) {
    if (fit != Fit::Crop) return {0, 0, width, height};
    return squareNear(focus, width, height, cropSide(width, height, share));
}

std::optional<FocusPoint> knownFocus(const CropFocus& focus) {
    switch (focus.kind) {
    case CropFocus::Kind::Centre: return FocusPoint{};
    case CropFocus::Kind::Point: return focus.point;
    case CropFocus::Kind::Attention: return std::nullopt;
    }
    // Reached only with a kind outside the enum.
    return std::nullopt;
}

PictureRegion paddedPlacement(std::int64_t width, std::int64_t height, std::int32_t edge) {
    const auto shorter = [edge](std::int64_t side, std::int64_t longer) {
        // Rounds side * edge / longer to the nearest pixel by adding half the divisor: 300x400
        // into edge 100 gives (60000 + 400) / 800 = 75, placed at x = 12.
        return static_cast<std::int32_t>(std::max<std::int64_t>(1, (2 * side * edge + longer) / (2 * longer)));
    };
    if (width >= height) {
        const std::int32_t fitted = shorter(height, width);
        return {0, (edge - fitted) / 2, edge, fitted};
    }
    const std::int32_t fitted = shorter(width, height);
    return {(edge - fitted) / 2, 0, fitted, edge};
}
