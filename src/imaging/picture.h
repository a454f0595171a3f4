#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/byte_view.h"
#include "app/bytes.h"
#include "app/text.h"
#include "imaging/icon_image.h"
#include "imaging/formats/picture_size.h"

// The kind of file a picture came from. The codes are fixed.
enum class PictureKind : std::int32_t {
    None = 0,
    Jpeg = 1,
    Bmp = 2,
    Icon = 3,
    Cursor = 4,
    Gif = 5,  // an animation gives its first image
    Pcx8 = 6,
    Pcx1 = 7,
    Png = 8,
    WebP = 9,   // an animation gives its first frame
    Tiff = 10,  // the first page
    Heif = 11,  // the primary image of a HEIC or AVIF file, its transformations applied
};

// How a decoded picture's pixels lie in its buffer, whatever kind of file
// they came from; its format's row in picture_formats.h gives it.
enum class PixelFormat : std::int32_t {
    None,
    IconImage,     // no pixels of its own: an icon's or a cursor's image (Picture::icon)
    BgrBottomUp,   // 3 bytes a pixel (blue, green, red), packed rows, bottom row first
    Bgra,          // 4 bytes a pixel (blue, green, red, straight alpha), packed rows, top row first
    IndexedBlock,  // an 8-bit bitmap block (indexed_block.h)
    OneBit,        // 1 bit a pixel, leftmost in the high bit, rows of even byte length, top row first
};

// Detection needs this many first bytes to tell every kind apart: a HEIF
// file lists its brands in a box of typically 24 to 40 bytes, WebP names
// itself at bytes 8 to 11, and the older kinds need only the first six.
inline constexpr std::size_t pictureSignatureLength = 64;

// A decoded picture. It owns its icon and its pixels; pixelBytes is
// pixels.size().
struct Picture {
    PictureKind kind = PictureKind::None;
    PixelFormat pixelFormat = PixelFormat::None;
    std::int32_t width = 0;   // drawn at its own size
    std::int32_t height = 0;
    std::unique_ptr<IconImage> icon;
    Bytes pixels;
};

// What a decode does beyond the stored pixels: turn the picture upright by
// its EXIF orientation, and convert its colours from an embedded profile to
// sRGB. Both are on unless a user asks for the raw numbers.
struct DecodeOptions {
    bool upright = true;
    bool toSrgb = true;
};

// Names a registered picture; 0 is no picture.
using PictureHandle = std::uint32_t;

// The kind that the first bytes of some data announce, or None. Fewer than
// six bytes are no picture.
PictureKind detectPictureKind(ByteView firstBytes);

// Whether a picture file's bytes hold an animation for the preview's
// player: any GIF, recognised from the first eight bytes as decoding
// recognises pictures, and a WebP whose header announces an animation.
bool holdsAnimation(ByteView bytes);

// Decodes a picture file (path in UTF-8) or a block of picture bytes and
// registers it; 0 on any failure.
PictureHandle loadPicture(const Text& path, DecodeOptions options = {});
PictureHandle loadPicture(ByteView bytes);

// Decodes without registering; the picture box uses this for its bytes.
std::unique_ptr<Picture> decodePicture(ByteView bytes, DecodeOptions options = {});

// A still WebP decoded at a reduced size (see decodeScaledWebP; the region
// and size in its stored pixels), then made upright and sRGB as the
// options say, as every decoded picture is.
std::unique_ptr<Picture> decodePictureScaled(ByteView webp, const PictureRegion& region, std::int32_t width,
                                             std::int32_t height, DecodeOptions options = {});

// The picture in bytes decoded at a reduced size, for a first showing while
// the exact decode goes on: a JPEG by libjpeg's reduced transforms and a
// still WebP scaled by its library, each side still at least leastSide
// (imaging/formats/reduced_decode_geometry.h); a HEIC or AVIF by the thumbnail it
// carries, each side at least half of leastSide. Upright and sRGB as the
// options say, as every decoded picture is; the sides are those of the
// reduced picture. Null when the kind has no reduced decode, the picture
// is not much larger than leastSide, or the decode fails.
std::unique_ptr<Picture> decodePictureReduced(ByteView bytes, std::int32_t leastSide, DecodeOptions options = {});
// Whether the kind of picture bytes hold has a reduced decode at all: the
// picture may then be large enough for one.
bool mayDecodeReduced(ByteView bytes);

// Takes a decoded picture into the table and names it.
PictureHandle registerPicture(std::unique_ptr<Picture> picture);
bool isRegisteredPicture(PictureHandle handle);
// Releases a registered picture; does nothing for any other handle.
void releasePicture(PictureHandle handle);
// The registered picture behind handle, or null.
const Picture* registeredPicture(PictureHandle handle);
