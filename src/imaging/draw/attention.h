#pragma once

#include <cstdint>
#include <optional>

#include "imaging/draw/focus.h"
#include "imaging/raster.h"
#include "imaging/draw/stretch.h"

// The automatic focus of a crop: the part of a picture that draws the eye.
//
// It works on a small copy of the picture (the preview's, or one stretched
// for the purpose; a few hundred pixels a side at most), as the eye sees
// the whole first. Each pixel scores for:
//   - edges and fine detail: how far its brightness lies from that of its
//     neighbours;
//   - saturated colour: how far apart its strongest and weakest channels are;
//   - a hue like skin's, where faces and people are.
// The square whose pixels score the most wins; among equals, the one
// nearest the middle, so that a picture with nothing in it is cropped in
// the middle. The same copy always gives the same point.

// The centre of the winning square whose side is sideFraction (above 0, at
// most 1) of the sample's shorter side, as a fraction of the sample's width
// and height: the same point of the picture at any size.
FocusPoint attentionFocus(const Raster& sample, double sideFraction = 1.0);

// The small copy of rows that the automatic focus looks at: the rows
// stretched smoothly to attentionSampleSide on their longer side, or kept
// at their size when already smaller. Nothing when it cannot be had.
inline constexpr std::int32_t attentionSampleSide = 160;
std::optional<Raster> attentionSample(const RowSource& rows);
