#include "imaging/draw/focus.h"

#include <algorithm>
#include <cmath>

namespace {

// A fraction worked out from whole pixels (as the automatic focus's is)
// may come back a hair below them; this much is taken as rounding.
constexpr double rounding = 1e-6;

// Where a span of side pixels starts along a length so that its middle is
// nearest the fraction, within the length. floor keeps a centred span's
// odd pixel after it.
std::int32_t spanStart(double fraction, std::int32_t length, std::int32_t side) {
    const double wanted = std::floor(std::clamp(fraction, 0.0, 1.0) * length - side / 2.0 + rounding);
    return static_cast<std::int32_t>(std::clamp(wanted, 0.0, static_cast<double>(length - side)));
}

}  // namespace

PictureRegion squareNear(FocusPoint focus, std::int32_t width, std::int32_t height, std::int32_t side) {
    side = std::clamp(side, 1, std::max(1, std::min(width, height)));
    return {spanStart(focus.x, width, side), spanStart(focus.y, height, side), side, side};
}
