/*
 * Builds metadata for the decoder tests (Exif TIFF blocks, ICC profiles) and inserts it into JPEG
 * and PNG files made by jpeg_png_files. Exif directories are written byte by byte in either byte
 * order by put16, put32 and putEntry. withJpegSegment and withPngChunk put a segment or chunk
 * right after the JPEG start marker or the PNG header chunk by way of spliced. Profiles are built
 * with Little CMS and turned into bytes by profileBytes, which also closes them. transformed
 * converts pixels through such a profile to 8-bit sRGB in BGR order as a reference, and bgrOf and
 * largestDifference compare a decoder's output with it.
 */
#include "support/metadata_files.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <lcms2.h>
#include <zlib.h>

namespace metadata_files {

namespace {

// Writes 2 bytes in the byte order of the block being built, Motorola (big-endian) or Intel
// (little-endian).
void put16(FileBytes& bytes, std::uint16_t value, bool bigEndian) {
    if (bigEndian) {
        bytes.push_back(std::uint8_t(value >> 8));
        bytes.push_back(std::uint8_t(value));
    } else {
        bytes.push_back(std::uint8_t(value));
        bytes.push_back(std::uint8_t(value >> 8));
    }
}

// Writes as two 16-bit halves in the block's byte order, so 0x00010002 becomes 00 01 00 02
// big-endian and 02 00 01 00 little-endian.
void put32(FileBytes& bytes, std::uint32_t value, bool bigEndian) {
    if (bigEndian) {
        put16(bytes, std::uint16_t(value >> 16), true);
        put16(bytes, std::uint16_t(value), true);
    } else {
        put16(bytes, std::uint16_t(value), false);
        put16(bytes, std::uint16_t(value >> 16), false);
    }
}

// A 12-byte directory entry: tag, type, count, then a 4-byte value field. The 16-bit value fills
// the first half and zero the second, which is where a single SHORT sits in either byte order.
void putEntry(FileBytes& bytes, std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint16_t value,
              bool bigEndian) {
    put16(bytes, tag, bigEndian);
    put16(bytes, type, bigEndian);
    put32(bytes, count, bigEndian);
    put16(bytes, value, bigEndian);
    put16(bytes, 0, bigEndian);
}

void putBigEndian32(FileBytes& bytes, std::uint32_t value) { put32(bytes, value, true); }

FileBytes profileBytes(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    // The first call with a null buffer only reports the size; the second fills a buffer of that
    // size.
    cmsSaveProfileToMem(profile, nullptr, &size);
    FileBytes bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    // Closes the profile it was given, so callers hand over ownership and must not use it again.
    cmsCloseProfile(profile);
    return bytes;
}

std::vector<std::uint8_t> transformed(const FileBytes& profile, cmsUInt32Number format, std::size_t inBytes,
                                      const std::vector<std::uint8_t>& pixels) {
    cmsHPROFILE in = cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // Output is always 8-bit sRGB in BGR order, 3 bytes a pixel, whatever the input format.
    cmsHTRANSFORM transform = cmsCreateTransform(in, format, srgb, TYPE_BGR_8, INTENT_PERCEPTUAL, 0);
    // Whole pixels only; for example, 10 bytes at 4 bytes a pixel gives 2 pixels and leaves 2
    // bytes unused.
    const std::size_t count = pixels.size() / inBytes;
    std::vector<std::uint8_t> out(count * 3);
    cmsDoTransform(transform, pixels.data(), out.data(), static_cast<cmsUInt32Number>(count));
    cmsDeleteTransform(transform);
    cmsCloseProfile(srgb);
    cmsCloseProfile(in);
    return out;
}

// A press of sorts: each ink takes away its share of the light of the
// colours it absorbs, black of all of them, in CIE Lab by way of sRGB.
cmsInt32Number sampleCmyk(const cmsUInt16Number in[], cmsUInt16Number out[], void*) {
    // The 16-bit inputs become 0 to 1. Cyan alone at full strength leaves red at 1 - 0.9 = 0.1
    // with green and blue at 1, and black alone scales all three by 0.05.
    const double c = in[0] / 65535.0, m = in[1] / 65535.0, y = in[2] / 65535.0, k = in[3] / 65535.0;
    const double red = (1 - c * 0.9) * (1 - k * 0.95), green = (1 - m * 0.85) * (1 - k * 0.95),
                 blue = (1 - y * 0.8) * (1 - k * 0.95);
    // Linear sRGB to D50 XYZ, then to Lab.
    const double x = 0.4360747 * red + 0.3850649 * green + 0.1430804 * blue;
    const double yy = 0.2225045 * red + 0.7168786 * green + 0.0606169 * blue;
    const double z = 0.0139322 * red + 0.0971045 * green + 0.7141733 * blue;
    cmsCIEXYZ xyz{x, yy, z};
    cmsCIELab lab;
    cmsXYZ2Lab(cmsD50_XYZ(), &lab, &xyz);
    // Encodes the Lab value as 16-bit numbers for the table node being sampled.
    cmsFloat2LabEncoded(out, &lab);
    // A non-zero return lets sampling go on to the next node.
    return 1;
}

// The file with the part put in at the offset.
FileBytes spliced(const FileBytes& file, std::size_t offset, const FileBytes& part) {
    // offset must be at most file.size(); the part goes in before the byte at that offset.
    FileBytes joined(file.size() + part.size());
    auto at = std::copy(file.begin(), file.begin() + std::ptrdiff_t(offset), joined.begin());
    at = std::copy(part.begin(), part.end(), at);
    std::copy(file.begin() + std::ptrdiff_t(offset), file.end(), at);
    return joined;
}

}  // namespace

// Builds a TIFF block of 8 header bytes, a 2-byte entry count, 3 entries of 12 bytes and a 4-byte
// next offset, 50 bytes in all, with the single directory right after the header.
FileBytes exifWithOrientation(std::uint16_t value, bool bigEndian) {
    const std::uint8_t mark = bigEndian ? 'M' : 'I';
    FileBytes tiff{mark, mark};
    put16(tiff, 42, bigEndian);
    // Offset of the first directory, counted from the start of the block, so it begins at byte 8.
    put32(tiff, 8, bigEndian);
    // The number of entries that follow, one for each putEntry call below.
    put16(tiff, 3, bigEndian);
    putEntry(tiff, 0x010F, 2, 4, 0x4142, bigEndian);  // Make, "AB" in place
    putEntry(tiff, 0x0112, 3, 1, value, bigEndian);
    putEntry(tiff, 0x011A, 5, 1, 0, bigEndian);  // XResolution, pointing at the header
    put32(tiff, 0, bigEndian);                   // no further directory
    return tiff;
}

FileBytes withJpegSegment(const FileBytes& jpeg, std::uint8_t marker, const FileBytes& payload) {
    // The length field counts its own 2 bytes and the payload, not the FF and marker bytes; a
    // 56-byte payload gets 58.
    FileBytes segment{0xFF, marker};
    put16(segment, static_cast<std::uint16_t>(payload.size() + 2), true);
    segment.insert(segment.end(), payload.begin(), payload.end());
    // Goes right after the 2-byte start marker, ahead of every segment already there.
    return spliced(jpeg, 2, segment);
}

FileBytes withJpegExif(const FileBytes& jpeg, const FileBytes& exif) {
    // The Exif identifier and two zero bytes that come before the TIFF block in an APP1 segment.
    FileBytes payload{'E', 'x', 'i', 'f', 0, 0};
    payload.insert(payload.end(), exif.begin(), exif.end());
    return withJpegSegment(jpeg, 0xE1, payload);
}

FileBytes portraitPhoto() {
    jpeg_png_files::JpegDescription description;
    description.width = 200;
    description.height = 100;
    for (int y = 0; y < description.height; ++y) {
        for (int x = 0; x < description.width; ++x) {
            // Left half red and right half blue, so a reader that ignores the orientation is easy
            // to tell apart from one that applies it.
            const std::uint8_t red = x < description.width / 2 ? 0xFF : 0;
            description.samples.insert(description.samples.end(), {red, 0, std::uint8_t(0xFF - red)});
        }
    }
    // Orientation 6 asks for a quarter turn clockwise, so the 200 x 100 samples should show as 100
    // wide and 200 tall.
    return withJpegExif(jpeg_png_files::writeJpeg(description), exifWithOrientation(6, false));
}

FileBytes jpegProfilePiece(const FileBytes& piece, std::size_t number, std::size_t count) {
    // The identifier with its closing zero byte, then the piece's 1-based sequence number and the
    // piece count, one byte each.
    FileBytes payload{'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
    payload.push_back(static_cast<std::uint8_t>(number));
    payload.push_back(static_cast<std::uint8_t>(count));
    payload.insert(payload.end(), piece.begin(), piece.end());
    return payload;
}

FileBytes withJpegProfile(const FileBytes& jpeg, const FileBytes& profile, std::size_t pieceSize) {
    // Rounds up; a 3000-byte profile in 1000-byte pieces gives 3 pieces.
    const std::size_t count = (profile.size() + pieceSize - 1) / pieceSize;
    FileBytes file = jpeg;
    // Each piece goes in right after the start marker, so the last goes first.
    for (std::size_t i = count; i-- > 0;) {
        const std::size_t start = i * pieceSize;
        const std::size_t end = std::min(profile.size(), start + pieceSize);
        const FileBytes piece(profile.begin() + start, profile.begin() + end);
        file = withJpegSegment(file, 0xE2, jpegProfilePiece(piece, i + 1, count));
    }
    return file;
}

// A chunk is a big-endian length, the type, the data and a CRC over the type and data.
FileBytes withPngChunk(const FileBytes& png, const std::string& type, const FileBytes& data) {
    FileBytes chunk;
    putBigEndian32(chunk, static_cast<std::uint32_t>(data.size()));
    chunk.insert(chunk.end(), type.begin(), type.end());
    chunk.insert(chunk.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, chunk.data() + 4, static_cast<uInt>(4 + data.size()));
    putBigEndian32(chunk, static_cast<std::uint32_t>(crc));
    // Signature (8) plus the header chunk's length and type (8), data (13) and CRC (4) gives 33.
    // The file must open with a standard 13-byte header chunk, and the new chunk goes straight
    // after it.
    const std::size_t afterHeader = 8 + 8 + 13 + 4;
    return spliced(png, afterHeader, chunk);
}

FileBytes withPngExif(const FileBytes& png, const FileBytes& exif) { return withPngChunk(png, "eXIf", exif); }

FileBytes withPngProfile(const FileBytes& png, const FileBytes& profile) {
    // The profile name, its terminating zero, and a compression method byte of 0, followed by the
    // zlib stream.
    FileBytes data{'i', 'c', 'c', 0, 0};
    uLongf size = compressBound(static_cast<uLong>(profile.size()));
    FileBytes compressed(size);
    // size starts at the bound and is cut down by compress2 to the real compressed length, which
    // is what gets copied below.
    compress2(compressed.data(), &size, profile.data(), static_cast<uLong>(profile.size()), 9);
    data.insert(data.end(), compressed.begin(), compressed.begin() + static_cast<std::ptrdiff_t>(size));
    return withPngChunk(png, "iCCP", data);
}

FileBytes rgbProfile(RgbSpace space) {
    // sRGB comes ready-made from the library; every other space is built from a white point,
    // primaries and curves.
    if (space == RgbSpace::Srgb) return profileBytes(cmsCreate_sRGBProfile());
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    cmsToneCurve* curves[3] = {};
    cmsCIExyYTRIPLE primaries;
    if (space == RgbSpace::DisplayP3) {
        primaries = {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};
        // Parametric type 4 is Y = (aX + b)^g from X = d upwards and Y = cX below, with g = 2.4, a
        // = 1/1.055, b = 0.055/1.055, c = 1/12.92 and d = 0.04045.
        const cmsFloat64Number srgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
        for (cmsToneCurve*& curve : curves) curve = cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
    } else if (space == RgbSpace::AdobeRgb) {
        primaries = {{0.640, 0.330, 1}, {0.210, 0.710, 1}, {0.150, 0.060, 1}};
        // 563/256 is about 2.199, one plain power curve per channel.
        for (cmsToneCurve*& curve : curves) curve = cmsBuildGamma(nullptr, 563.0 / 256.0);
    } else {
        primaries = {{0.640, 0.330, 1}, {0.210, 0.710, 1}, {0.150, 0.060, 1}};
        // Uses the same primaries as above but a different gamma on each channel, so a reader that
        // uses a single curve for all three gets it wrong.
        const double gammas[3] = {1.8, 2.2, 2.6};
        for (int i = 0; i < 3; ++i) curves[i] = cmsBuildGamma(nullptr, gammas[i]);
    }
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    // The profile keeps its own copies of the curves, so they are freed here.
    for (cmsToneCurve* curve : curves) cmsFreeToneCurve(curve);
    return profileBytes(profile);
}

FileBytes greyProfile(double gamma) {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    // A grey profile with the D50 white and the given power curve.
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return profileBytes(profile);
}

FileBytes srgbGreyProfile() {
    // The same parametric sRGB curve as in rgbProfile, on one grey channel.
    const cmsFloat64Number srgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return profileBytes(profile);
}

std::vector<std::uint8_t> lcmsGreyToSrgb(const FileBytes& profile, const std::vector<std::uint8_t>& levels) {
    // One byte a grey level in, one BGR triple a level out.
    return transformed(profile, TYPE_GRAY_8, 1, levels);
}

FileBytes scaledSrgbProfile(double red, double green, double blue) {
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    const cmsTagSignature colorants[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    const cmsTagSignature curves[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    const double scales[3] = {red, green, blue};
    // A straight curve; with it the scaled profile's channels are linear.
    cmsToneCurve* straight = cmsBuildGamma(nullptr, 1.0);
    for (int i = 0; i < 3; ++i) {
        // Copied out of the library's tag before changing it, then written back as a new tag
        // value.
        cmsCIEXYZ colorant = *static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, colorants[i]));
        // Scaling a primary's XYZ changes how bright full output of that channel maps to; a scale
        // of 1 keeps sRGB's primaries but with linear curves.
        colorant.X *= scales[i];
        colorant.Y *= scales[i];
        colorant.Z *= scales[i];
        cmsWriteTag(profile, colorants[i], &colorant);
        cmsWriteTag(profile, curves[i], straight);
    }
    cmsFreeToneCurve(straight);
    return profileBytes(profile);
}

FileBytes cmykProfile() {
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsPipeline* toLab = cmsPipelineAlloc(nullptr, 4, 3);
    // 9 grid points on each of the 4 inputs gives 9^4 = 6561 nodes, each holding 3 outputs.
    cmsStage* table = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    // Fills every node by calling sampleCmyk with that node's CMYK input.
    cmsStageSampleCLut16bit(table, sampleCmyk, nullptr, 0);
    // The form a version 4 table takes: curves, the table, curves.
    cmsPipelineInsertStage(toLab, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    cmsPipelineInsertStage(toLab, cmsAT_END, table);
    cmsPipelineInsertStage(toLab, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsWriteTag(profile, cmsSigAToB0Tag, toLab);
    // The tag write keeps its own copy of the pipeline, so the local one is freed.
    cmsPipelineFree(toLab);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    return profileBytes(profile);
}

std::vector<std::uint8_t> lcmsBgrToSrgb(const FileBytes& profile, const std::vector<std::uint8_t>& bgr) {
    return transformed(profile, TYPE_BGR_8, 3, bgr);
}

std::vector<std::uint8_t> lcmsInvertedCmykToSrgb(const FileBytes& profile, const std::vector<std::uint8_t>& cmyk) {
    // The reversed format treats 255 as no ink, the inverted CMYK of Adobe JPEG files.
    return transformed(profile, TYPE_CMYK_8_REV, 4, cmyk);
}

// Keeps the first 3 bytes of each pixel; with BGRA from decodePngBare and a stride of 4, this
// drops alpha, and a partial last pixel is skipped.
std::vector<std::uint8_t> bgrOf(const std::vector<std::uint8_t>& pixels, std::size_t bytesPerPixel) {
    std::vector<std::uint8_t> bgr;
    for (std::size_t i = 0; i + 3 <= pixels.size(); i += bytesPerPixel) {
        bgr.insert(bgr.end(), pixels.begin() + std::ptrdiff_t(i), pixels.begin() + std::ptrdiff_t(i + 3));
    }
    return bgr;
}

int largestDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    // 256 is one more than any byte difference can be, so a size mismatch always fails a tolerance
    // check.
    if (a.size() != b.size()) return 256;
    int largest = 0;
    // The bytes are promoted to int before subtracting, so 3 - 250 gives 247 rather than wrapping.
    for (std::size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

}  // namespace metadata_files
