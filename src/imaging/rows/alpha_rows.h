#pragma once

// Row sources whose fourth byte is alpha, premultiplied: each colour is
// already weighed by its opacity, so that a smoothing stretch weighs
// colours by opacity too, and the colour of a clear pixel never shows in a
// neighbour.

#include <memory>

#include "imaging/picture.h"
#include "imaging/rows/row_adaptor.h"

// The rows of an opaque source with every pixel fully opaque.
class OpaqueRows : public RowAdaptor {
public:
    explicit OpaqueRows(const RowSource& source) : RowAdaptor(source) {}
    std::int32_t width() const override { return source().width(); }
    std::int32_t height() const override { return source().height(); }
    void fetchRow(std::int32_t y, std::int32_t x, std::int32_t count, std::uint32_t* out) const override;
};

// The rows of a decoded picture with its transparency: a PNG's, WebP's,
// TIFF's or HEIF picture's alpha, an icon's alpha or mask (a masked pixel
// is clear); every other kind opaque, drawn as the work canvas draws it,
// two-colour pictures with the paper (0x00BBGGRR) as their background.
// Null for a picture without pixels.
std::unique_ptr<RowSource> premultipliedRows(const Picture& picture, std::uint32_t paper);
