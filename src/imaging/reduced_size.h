#pragma once

#include <cstdint>
#include <optional>

// The sizes a picture much larger than it is shown may be decoded at
// instead of its own: each side still at least leastSide, so that a
// drawing no larger than leastSide loses nothing that shows. "Much larger"
// is at least twice: a reduction by less saves too little of the decode
// to be worth a second one.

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
