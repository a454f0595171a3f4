#pragma once

#include <cstdint>
#include <optional>

#include "imaging/formats/picture_size.h"
#include "imaging/draw/square_fit.h"

// The sizes and regions a picture much larger than it is drawn is decoded
// at instead of its own: by libjpeg's reduced transforms for a JPEG, by its
// library's scaling for a WebP. Two uses ask for them: a square, whose
// area average then works on the decoders' means of the full picture and
// loses only its last bits against an exact decode; and a first showing,
// which a drawing no larger than the least side it keeps cannot tell from
// the exact decode.

// libjpeg's side of n pixels decoded at 1/denominator: rounded up.
std::int64_t jpegReducedSide(std::int64_t side, int denominator);

// How much smaller than its own size a JPEG may be decoded for a square:
// 1, 2, 4 or 8, the largest of libjpeg's reduced sizes that still leaves
// the decoded picture at least 7/4 of the square on each axis the fit
// draws from (drawnSide). The part drawn (the whole picture, or the square
// of a crop) must also start and end on whole blocks of that size, so that
// the reduced picture covers it exactly; a smaller denominator is taken
// when not. (The decoder itself takes 4 for 8 where a file's colour would
// smear at 8.)
int jpegShrinkDenominator(std::int32_t width, std::int32_t height, std::int32_t edge, Fit fit,
                          FocusPoint focus = {});

// A WebP decoded smaller for its square: the part of the picture drawn (the
// whole, or the square of a crop) and the size the library scales it to as
// it decodes.
struct WebPScaling {
    PictureRegion region;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The scaling of a width x height picture for an edge x edge square: the
// region drawn, scaled so that the side or sides the fit draws from (as
// for a JPEG's reduced decode) come out at twice the square, the other
// side in proportion, rounded to the nearest pixel. A lossy WebP's library
// scales its colour samples before it converts them, so it needs more
// than a JPEG's 7/4. Nothing when that would not make the picture smaller:
// it is never enlarged.
std::optional<WebPScaling> webpScaling(std::int32_t width, std::int32_t height, std::int32_t edge, Fit fit,
                                       FocusPoint focus = {});

// The scaling of the picture as stored, from that of the picture drawn,
// which turned is the stored one turned a quarter; the library crops from
// even pixels, which moves the region by less than a pixel of the picture.
WebPScaling storedWebPScaling(WebPScaling scaling, bool turned);

// For a first showing, each side still at least leastSide. "Much larger"
// is at least twice: a reduction by less saves too little of the decode to
// be worth a second one.

// The denominator (2, 4 or 8) of libjpeg's reduced decode for a width x
// height JPEG: the largest whose sides, n / denominator rounded up, are
// both at least leastSide. Nothing when not even 2 leaves them so.
std::optional<int> jpegReductionFor(std::int32_t width, std::int32_t height, std::int32_t leastSide);

struct ReducedSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The size a width x height picture that its decoder scales freely (WebP)
// is decoded at: its shorter side leastSide, the longer one in proportion,
// rounded to the nearest pixel. Nothing when the shorter side is less than
// twice leastSide.
std::optional<ReducedSize> scaledReductionFor(std::int32_t width, std::int32_t height, std::int32_t leastSide);
