#include "window/square_choice.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "imaging/draw/attention.h"

namespace {

constexpr std::uint32_t white = 0xFFFFFF;
constexpr std::uint32_t black = 0x000000;

PadGround padGroundOf(GroundChoice ground) {
    switch (ground) {
    case GroundChoice::White: return PadGround::of(white);
    case GroundChoice::Black: return PadGround::of(black);
    case GroundChoice::Clear: return {PadGround::Kind::Clear, white};
    case GroundChoice::Blur: return {PadGround::Kind::Blur, white};
    }
    return PadGround::of(white);
}

// The crop's half side as a fraction of a side of length pixels, where
// the crop's side is share of the shorter side.
double halfSpan(double share, std::int32_t shorter, std::int32_t length) {
    return share * shorter / (2.0 * length);
}

}  // namespace

void SquareChoice::startPicture(std::int32_t width, std::int32_t height, std::optional<Raster> sample) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    sample_ = std::move(sample);
    share_ = 1.0;
    returnToAutomaticFocus();
}

void SquareChoice::dragPicture(double dx, double dy, std::int32_t shownSide) {
    if (shownSide <= 0) return;
    // One pixel of the preview is this many of the picture's.
    const double scale = share_ * std::min(width_, height_) / shownSide;
    focus_.x -= dx * scale / width_;
    focus_.y -= dy * scale / height_;
    keepFocusInside();
}

void SquareChoice::turnWheel(int notches) {
    share_ = std::clamp(share_ * std::pow(shareStep, notches), CropFocus::leastCropShare, 1.0);
    keepFocusInside();
}

void SquareChoice::returnToAutomaticFocus() {
    focus_ = sample_ ? attentionFocus(*sample_, share_) : FocusPoint{};
    keepFocusInside();
}

FitChoice SquareChoice::fitChoice() const {
    FitChoice choice;
    choice.fit = fit_;
    choice.focus = CropFocus::at(focus_);
    choice.focus.share = share_;
    choice.ground = padGroundOf(ground_);
    return choice;
}

// A centre nearer an edge than half the crop would move nothing on the
// screen: a drag back would first have to undo the overshoot.
void SquareChoice::keepFocusInside() {
    const std::int32_t shorter = std::min(width_, height_);
    const double halfX = std::min(0.5, halfSpan(share_, shorter, width_));
    const double halfY = std::min(0.5, halfSpan(share_, shorter, height_));
    focus_.x = std::clamp(focus_.x, halfX, 1.0 - halfX);
    focus_.y = std::clamp(focus_.y, halfY, 1.0 - halfY);
}

SquareChoice& windowSquareChoice() {
    static SquareChoice choice;
    return choice;
}
