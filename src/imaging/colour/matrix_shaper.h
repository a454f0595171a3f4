#pragma once

// The common case of a colour profile, an RGB matrix-shaper (Display P3,
// Adobe RGB: three tone curves and the colorants of the primaries), turned
// into sRGB 8 bits at a time with tables of its own: each channel through a
// 256-entry table into linear light, the 3 x 3 matrix from the source's
// primaries to sRGB's in fixed point, and a fine table back to sRGB's curve.
// The first two steps are one table: each channel's level gives its share
// of sRGB's three linear channels as one vector, so a pixel costs three
// vector look-ups, two vector additions and a shift, and three look-ups in
// the fine table. Little CMS builds the same steps for such profiles, but
// calls through several functions for every pixel; these loops run a few
// times faster.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <lcms2.h>

class MatrixShaperToSrgb {
public:
    // The conversion from source into the sRGB profile srgb; nothing when
    // source is no plain RGB matrix-shaper (one with lookup tables for the
    // intent, or without readable colorants and curves).
    static std::optional<MatrixShaperToSrgb> between(cmsHPROFILE source, cmsHPROFILE srgb, cmsUInt32Number intent);

    // Converts count pixels of bytesPerPixel bytes, 3 (blue, green, red) or
    // 4 (then alpha, copied as it is), from in to out, which may be the same.
    void convert(const std::uint8_t* in, std::uint8_t* out, std::size_t count, std::size_t bytesPerPixel) const;

private:
    MatrixShaperToSrgb() = default;

    // Linear light in fixed point: 1.0 is 1 << fractionBits; the shares
    // carry twice as many fraction bits, as products of two such numbers.
    static constexpr int fractionBits = 14;
    static constexpr std::int32_t one = std::int32_t(1) << fractionBits;

    // A source channel's level as shares of sRGB's linear channels: red,
    // green, blue and a lane left at zero, in one 16-byte vector, so that a
    // pixel's three sums take two vector additions. Unsigned, so that the
    // shift down is a logical one and the lanes index the fine table as
    // they are: the shares wrap around, but each sum lies within 0 and
    // 12 x 2^28, below 2^32.
    // Aligned as its lanes, for the tables are not always on 16 bytes: the
    // 32-bit Windows heap and threads give 8 and 4. The tables are plain
    // arrays, as a template argument such as std::array's loses the
    // attribute and with it the lesser alignment.
    using Shares = std::uint32_t __attribute__((vector_size(16), aligned(4)));

    template <std::size_t bytesPerPixel>
    void convertPixels(const std::uint8_t* in, std::uint8_t* out, std::size_t count) const;

    Shares shares_[3][256]{};               // of the source's red, green, blue
    std::vector<std::uint8_t> fromLinear_;  // by linear value, lifted above zero
};
