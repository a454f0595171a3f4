#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "app/byte_view.h"
#include "imaging/picture.h"
#include "imaging/formats/opened_picture.h"
#include "imaging/formats/picture_size.h"
#include "imaging/formats/picture_source.h"

class JpegScanlines;

// One decoder a format. Each reads only within data, refuses pictures
// beyond maxPicturePixels before allocating, and yields nothing on any
// failure, with everything it took given back.

// With toSrgb, colours convert from the file's ICC profile as rows come.
// A denominator of 2, 4 or 8 decodes the picture that much smaller, by
// libjpeg's reduced transforms (see JpegScanlines::shrinkBy).
std::optional<Picture> decodeJpeg(ByteView data, bool toSrgb = true, int denominator = 1);
// A JPEG opened by libjpeg as far as its first scan, which gives its
// stored size, and decoded from that same stream: whole, or by a decode
// that takes the stream (OpenedPicture::takeJpegStream). A file whose start
// does not hold every marker before the first scan is read whole first;
// else the rest is read as the decode goes.
std::unique_ptr<OpenedPicture> openJpeg(PictureSource& source);
// The whole picture from a stream taken from an opening, with the
// reduction and the colours it was set to.
std::optional<Picture> decodeJpegStream(JpegScanlines& stream);
std::optional<Picture> decodeBmp(ByteView data);
std::optional<Picture> decodePng(ByteView data);
// Icon and cursor files; the kind follows the file's type word.
std::optional<Picture> decodeIconFile(ByteView data);
std::optional<Picture> decodeGif(ByteView data);
// Both PCX forms; the kind follows the bits per pixel.
std::optional<Picture> decodePcx(ByteView data);
// Still and animated WebP; an animation gives its first frame.
std::optional<Picture> decodeWebP(ByteView data);
// A still WebP's region (its left and top even, as the library crops a
// lossy picture's colour on whole samples) scaled by the library to width x
// height as it decodes: each pixel a weighted mean of the pixels it covers.
// Nothing for an animation, or when the region or size is refused.
std::optional<Picture> decodeScaledWebP(ByteView data, const PictureRegion& region, std::int32_t width,
                                        std::int32_t height);
// A TIFF or BigTIFF file opened by libtiff, which gives the first page's
// size and its Orientation tag as it opens the file, and then the page and
// its ICC profile from that opening. The file is read whole first.
std::unique_ptr<OpenedPicture> openTiff(PictureSource& source);
// The first page alone, as stored.
std::optional<Picture> decodeTiff(ByteView data);
// A HEIC or AVIF file opened by the gate (heif_canvas.h) and libheif,
// which give the primary image's size as it decodes, and then the image,
// turned, mirrored and cropped as the file says, with the ICC profile of
// its colr box, from that opening. The file is read whole first.
std::unique_ptr<OpenedPicture> openHeif(PictureSource& source);
// The primary image alone.
std::optional<Picture> decodeHeif(ByteView data);
// A picture and the ICC profile of the file it came from.
struct HeifImage {
    Picture picture;
    Bytes profile;
};
// The primary image's smallest thumbnail whose sides are each at least half
// of leastSide, decoded as decodeHeif decodes the primary image, with the
// primary image's profile, from one opening of the file; nothing when the
// file has none, or its primary image is not at least twice leastSide on
// each side.
std::optional<HeifImage> decodeHeifThumbnail(ByteView data, std::int32_t leastSide);

// The size a file's header announces, read by the decoder of its kind with
// the header reader its decode starts with, before any pixel is decoded:
// the pixels as stored, whatever their orientation. The size limits stay
// with the decode. Nothing when the header cannot be read.
std::optional<PictureSize> readBmpSize(ByteView data);
std::optional<PictureSize> readPngSize(ByteView data);
// The largest of the file's images in each direction: the decoder chooses
// one of them.
std::optional<PictureSize> readIconFileSize(ByteView data);
// The larger of the logical screen and the first image in each direction.
std::optional<PictureSize> readGifSize(ByteView data);
std::optional<PictureSize> readPcxSize(ByteView data);
// An animation's canvas.
std::optional<PictureSize> readWebPSize(ByteView data);

// Whether a WebP file's header announces an animation.
bool isAnimatedWebP(ByteView data);

// What a WebP says beside its pixels: the payload of its EXIF chunk and of
// its ICCP chunk, each a view into data; empty when there is none.
ByteView webpExifChunk(ByteView data);
ByteView webpProfileChunk(ByteView data);
