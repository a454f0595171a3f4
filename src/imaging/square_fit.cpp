/*
 * Works out how a picture fills a square of a given edge. Padding draws the whole picture inside a
 * square of its longer side; cropping draws a square of its shorter side, placed by a focus point.
 */
#include "imaging/square_fit.h"

#include <algorithm>

std::int64_t drawnSide(std::int64_t width, std::int64_t height, Fit fit) {
    return fit == Fit::Pad ? std::max(width, height) : std::min(width, height);
}

PictureRegion regionDrawn(std::int32_t width, std::int32_t height, Fit fit, FocusPoint focus) {
    // Every fit other than Crop draws the full picture.
    if (fit != Fit::Crop) return {0, 0, width, height};
    return squareNear(focus, width, height, std::min(width, height));
}

std::optional<FocusPoint> knownFocus(const CropFocus& focus) {
    switch (focus.kind) {
    case CropFocus::Kind::Centre: return FocusPoint{};
    case CropFocus::Kind::Point: return focus.point;
    case CropFocus::Kind::Attention: return std::nullopt;
    }
    return std::nullopt;
}

PictureRegion paddedPlacement(std::int64_t width, std::int64_t height, std::int32_t edge) {
    const auto shorter = [edge](std::int64_t side, std::int64_t longer) {
        // The shorter side is scaled to edge and rounded to the nearest whole pixel, in 64-bit so
        // the product cannot overflow. For 300×200 into edge 100: (40000·2/2 + 300) / 600 = 40300
        // / 600 = 67, placed at (100 − 67) / 2 = 16. It is never below 1, so a very thin picture
        // still gets one line.
        return static_cast<std::int32_t>(std::max<std::int64_t>(1, (2 * side * edge + longer) / (2 * longer)));
    };
    if (width >= height) {
        const std::int32_t fitted = shorter(height, width);
        return {0, (edge - fitted) / 2, edge, fitted};
    }
    const std::int32_t fitted = shorter(width, height);
    return {(edge - fitted) / 2, 0, fitted, edge};
}
