#pragma once

// Conversion of pixels from the colour profile a picture embeds into sRGB,
// the space every square is written in and every viewer assumes, through
// Little CMS. Perceptual intent, or relative colorimetric where the profile
// has no perceptual rendering.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/byte_view.h"
#include "imaging/picture.h"

// How the pixels to convert lie in memory.
enum class PixelLayout {
    Bgr,           // blue, green, red
    Bgra,          // blue, green, red, straight alpha (kept as it is)
    InvertedCmyk,  // cyan, magenta, yellow, black, 0 full ink, as Adobe writes JPEGs
};

struct ColourTransform;

// Whether Little CMS reads the profile as one of grey.
bool describesGrey(ByteView profile);

class SrgbConversion {
public:
    // A conversion from the profile; nothing when Little CMS cannot read the
    // profile, when its colour space is not the layout's (a grey profile
    // serves blue, green and red, converting the pixels whose three are
    // equal), or when it is sRGB already (its matrix and curves those of
    // sRGB, or a grey one's curve sRGB's, within a fraction of an 8-bit
    // step), so that the common case costs nothing and stays exact.
    static std::optional<SrgbConversion> fromProfile(ByteView profile, PixelLayout layout);

    // Copies share the conversion, which never changes once made.
    SrgbConversion(const SrgbConversion&);
    SrgbConversion& operator=(const SrgbConversion&);
    SrgbConversion(SrgbConversion&&) noexcept;
    SrgbConversion& operator=(SrgbConversion&&) noexcept;
    ~SrgbConversion();

    // Converts count pixels from in to out, each 3 bytes (blue, green, red)
    // or, for Bgra, 4; in and out may be the same for Bgr and Bgra. Safe to
    // call from several threads at once.
    void convert(const std::uint8_t* in, std::uint8_t* out, std::size_t count) const;
    // Converts count Bgr or Bgra pixels in place, in pieces on the worker pool.
    void convertInPieces(std::uint8_t* pixels, std::size_t count) const;

private:
    explicit SrgbConversion(std::shared_ptr<const ColourTransform> transform);
    std::shared_ptr<const ColourTransform> transform_;
};

// Converts a decoded picture's pixels (Jpeg, Bmp, Png, WebP, Tiff or Heif) to
// sRGB from the profile, in pieces on the worker pool. Nothing changes when
// the profile gives no conversion.
void convertPictureToSrgb(Picture& picture, ByteView profile);
