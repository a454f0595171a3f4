#pragma once

#include <cstdint>
#include <optional>

#include "app/byte_view.h"
#include "imaging/picture.h"
#include "imaging/formats/picture_size.h"

// One decoder a format. Each reads only within data, refuses pictures
// beyond maxPicturePixels before allocating, and yields nothing on any
// failure, with everything it took given back.

// With toSrgb, colours convert from the file's ICC profile as rows come.
// A denominator of 2, 4 or 8 decodes the picture that much smaller, by
// libjpeg's reduced transforms (see JpegScanlines::shrinkBy).
std::optional<Picture> decodeJpeg(ByteView data, bool toSrgb = true, int denominator = 1);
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
// The first page of a TIFF or BigTIFF file.
std::optional<Picture> decodeTiff(ByteView data);
// The first page with its Orientation tag and its ICC profile, all read
// from one opening of the file.
struct TiffPage {
    Picture picture;
    std::uint32_t orientationTag = 1;
    Bytes profile;
};
std::optional<TiffPage> decodeTiffPage(ByteView data);
// The primary image of a HEIC or AVIF file, turned, mirrored and cropped
// as the file says.
std::optional<Picture> decodeHeif(ByteView data);
// The primary image with the ICC profile of its colr box (heifProfile),
// read from one opening of the file.
struct HeifImage {
    Picture picture;
    Bytes profile;
};
std::optional<HeifImage> decodeHeifImage(ByteView data);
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
std::optional<PictureSize> readJpegSize(ByteView data);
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
std::optional<PictureSize> readTiffSize(ByteView data);
// The primary image's size as its decode gives it, transformations applied.
std::optional<PictureSize> readHeifSize(ByteView data);

// Whether a WebP file's header announces an animation.
bool isAnimatedWebP(ByteView data);

// What a WebP says beside its pixels: the payload of its EXIF chunk and of
// its ICCP chunk, each a view into data; empty when there is none.
ByteView webpExifChunk(ByteView data);
ByteView webpProfileChunk(ByteView data);
// What a TIFF's first page says beside its pixels: its Orientation tag (1,
// as stored, when it has none) and its ICC profile tag (empty when none).
std::uint32_t tiffOrientationTag(ByteView data);
Bytes tiffProfile(ByteView data);
// The ICC profile of a HEIF file's primary image, from its colr box; empty
// when there is none or the colours are given as nclx numbers only.
Bytes heifProfile(ByteView data);
