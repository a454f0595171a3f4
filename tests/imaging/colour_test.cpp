/*
 * Checks that decoding converts profiled pictures to sRGB as Little CMS would, to within one
 * level. Files come from the support writers with a profile embedded by withJpegProfile or
 * withPngProfile. Each file is decoded twice: once with rawColours for the stored values, and once
 * with default options for the converted ones. The converted pixels are then held against Little
 * CMS applied to the stored ones. SrgbConversion is also driven directly over a colour cube and
 * extreme matrices. The tests further check that alpha passes through, that a streamed JPEG
 * matches the whole decode, that sRGB or unreadable profiles change nothing, and that CMYK JPEGs
 * fall back to the press profile.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/colour/colour.h"
#include "imaging/rows/jpeg_row_source.h"
#include "imaging/picture.h"
#include "imaging/colour/press_profile.h"
#include "support/jpeg_png_files.h"
#include "support/metadata_files.h"
#include "support/webp_tiff_files.h"

namespace {

using jpeg_png_files::FileBytes;
using jpeg_png_files::viewOf;
using metadata_files::RgbSpace;

// Options under which pictures come back with their stored colours. Every test that needs the
// values before conversion passes these, while the converted decode uses default-constructed
// options.
constexpr DecodeOptions rawColours{true, false};

// A 40 by 24 JPEG with the writer's defaults for everything else. Tests tag it with profiles
// afterwards, so one untagged base serves both the tagged and the untagged decodes.
FileBytes plainJpeg() {
    jpeg_png_files::JpegDescription description;
    description.width = 40;
    description.height = 24;
    return jpeg_png_files::writeJpeg(description);
}

// A 40 by 24 RGBA PNG of patterned 8-bit samples, four a pixel, whose fourth byte must come
// through any conversion unchanged.
FileBytes plainPng() {
    jpeg_png_files::PngDescription description;
    description.width = 40;
    description.height = 24;
    description.colours = jpeg_png_files::PngColours::Rgba;
    description.samples = jpeg_png_files::patternSamples(40, 24, 4, 8);
    return jpeg_png_files::writePng(description);
}

// Decodes the file and copies its pixel bytes out. A failed decode is recorded by EXPECT_TRUE
// without stopping the test, and it yields an empty vector, so the caller's comparison fails
// instead of reading through a null picture.
std::vector<std::uint8_t> pixelsOf(const FileBytes& file, DecodeOptions options = {}) {
    const std::unique_ptr<Picture> picture = decodePicture(viewOf(file), options);
    EXPECT_TRUE(picture);
    if (!picture) return {};
    return {picture->pixels.data(), picture->pixels.data() + picture->pixels.size()};
}

// Blue, green, red of each pixel, the alpha of 4-byte pixels left out.
using metadata_files::bgrOf;
using metadata_files::largestDifference;

// Matrix-shapers convert through tables of their own, which round a little
// differently from Little CMS: within one level of it over a cube of
// colours, with any fourth byte kept as it is.
TEST(ColourProfiles, MatrixShapersConvertWithinOneLevelOfLittleCms) {
    // Each channel steps by 3 from 0 to 255, so both ends are hit: 86 levels a channel, giving
    // 86^3 = 636056 BGR pixels.
    std::vector<std::uint8_t> cube;
    for (int blue = 0; blue < 256; blue += 3) {
        for (int green = 0; green < 256; green += 3) {
            for (int red = 0; red < 256; red += 3) {
                cube.insert(cube.end(), {std::uint8_t(blue), std::uint8_t(green), std::uint8_t(red)});
            }
        }
    }
    std::vector<std::uint8_t> cubeWithAlpha;
    // The same pixels with a fourth byte of the pixel index times 7, wrapped to 8 bits, so the
    // kept-alpha check sees many different values.
    for (std::size_t i = 0; i < cube.size(); i += 3) {
        cubeWithAlpha.insert(cubeWithAlpha.end(), {cube[i], cube[i + 1], cube[i + 2], std::uint8_t(i / 3 * 7)});
    }
    for (const RgbSpace space : {RgbSpace::DisplayP3, RgbSpace::AdobeRgb, RgbSpace::UnevenGammas}) {
        const FileBytes profile = metadata_files::rgbProfile(space);
        const std::vector<std::uint8_t> expected = metadata_files::lcmsBgrToSrgb(profile, cube);
        const std::optional<SrgbConversion> bgr = SrgbConversion::fromProfile(viewOf(profile), PixelLayout::Bgr);
        const std::optional<SrgbConversion> bgra = SrgbConversion::fromProfile(viewOf(profile), PixelLayout::Bgra);
        ASSERT_TRUE(bgr && bgra);
        std::vector<std::uint8_t> converted(cube.size());
        // The count is in pixels, not bytes: cube.size() / 3.
        bgr->convert(cube.data(), converted.data(), cube.size() / 3);
        EXPECT_LE(largestDifference(converted, expected), 1) << int(space);
        std::vector<std::uint8_t> convertedWithAlpha = cubeWithAlpha;
        // Converted in place, with one buffer as both source and destination.
        bgra->convert(convertedWithAlpha.data(), convertedWithAlpha.data(), cube.size() / 3);
        // The BGRA colours must equal the BGR ones exactly, not just within a level.
        EXPECT_EQ(bgrOf(convertedWithAlpha, 4), converted) << int(space);
        for (std::size_t i = 3; i < cubeWithAlpha.size(); i += 4) ASSERT_EQ(convertedWithAlpha[i], cubeWithAlpha[i]);
    }
}

// The largest matrices the tables take: a row of size near 6 whose red
// share is lifted by another row's reach below zero, which together pass
// 2^31. The colours far outside sRGB clip as Little CMS clips them.
TEST(ColourProfiles, ExtremeMatricesConvertWithinOneLevelOfLittleCms) {
    // Each level adds two BGR pixels, (v, 255 - v, v) and (v / 2, v, v). The 256 levels thus give
    // 512 pixels whose channels move against each other.
    std::vector<std::uint8_t> ramp;
    for (int level = 0; level < 256; ++level) {
        const auto value = std::uint8_t(level);
        ramp.insert(ramp.end(), {value, std::uint8_t(255 - level), value, std::uint8_t(level / 2), value, value});
    }
    // Each triple goes to scaledSrgbProfile and holds 5.9 and -5.9 in a different pair of places,
    // with 1 in the remaining one.
    const double diagonals[][3] = {{5.9, -5.9, 1}, {5.9, 1, -5.9}, {-5.9, 5.9, 1}};
    for (const auto& diagonal : diagonals) {
        const FileBytes profile = metadata_files::scaledSrgbProfile(diagonal[0], diagonal[1], diagonal[2]);
        const std::optional<SrgbConversion> conversion = SrgbConversion::fromProfile(viewOf(profile), PixelLayout::Bgr);
        ASSERT_TRUE(conversion) << diagonal[0] << " " << diagonal[1];
        std::vector<std::uint8_t> converted(ramp.size());
        // 1536 bytes, so 512 pixels.
        conversion->convert(ramp.data(), converted.data(), ramp.size() / 3);
        EXPECT_LE(largestDifference(converted, metadata_files::lcmsBgrToSrgb(profile, ramp)), 1)
            << diagonal[0] << " " << diagonal[1];
    }
}

TEST(ColourProfiles, WideGamutPicturesConvertToTheColoursLittleCmsGives) {
    for (const RgbSpace space : {RgbSpace::DisplayP3, RgbSpace::AdobeRgb}) {
        const FileBytes profile = metadata_files::rgbProfile(space);
        const std::string name = space == RgbSpace::DisplayP3 ? "Display P3" : "Adobe RGB";

        const FileBytes jpeg = metadata_files::withJpegProfile(plainJpeg(), profile, 1000);
        const std::vector<std::uint8_t> stored = pixelsOf(jpeg, rawColours);
        const std::vector<std::uint8_t> converted = pixelsOf(jpeg);
        EXPECT_LE(largestDifference(converted, metadata_files::lcmsBgrToSrgb(profile, stored)), 1) << name << " JPEG";
        // Requires that the conversion really changed the pixels, so an unchanged result cannot
        // pass on the tolerance check alone.
        EXPECT_NE(converted, stored) << name << " JPEG";

        // Pictures of four bytes a pixel, their alpha kept.
        const webp_tiff_files::RgbaPixels pattern = webp_tiff_files::rgbaPattern(40, 24, true);
        // The same RGBA pattern feeds the WebP and the TIFF. The TIFF carries the profile in its
        // description rather than through a helper.
        webp_tiff_files::TiffDescription tiff = webp_tiff_files::rgbTiffOf(pattern);
        tiff.profile = profile;
        const struct {
            const char* kind;
            FileBytes file;
        } withAlpha[] = {
            {"PNG", metadata_files::withPngProfile(plainPng(), profile)},
            {"WebP", webp_tiff_files::writeLosslessWebPWith(pattern, profile, {})},
            {"TIFF", webp_tiff_files::writeTiff(tiff)},
        };
        for (const auto& [kind, file] : withAlpha) {
            const std::vector<std::uint8_t> stored = pixelsOf(file, rawColours);
            const std::vector<std::uint8_t> converted = pixelsOf(file);
            // Little CMS is given only the blue, green and red of each stored pixel, and the
            // converted pixels are cut the same way before comparing.
            const std::vector<std::uint8_t> expected = metadata_files::lcmsBgrToSrgb(profile, bgrOf(stored, 4));
            EXPECT_LE(largestDifference(bgrOf(converted, 4), expected), 1) << name << " " << kind;
            EXPECT_NE(converted, stored) << name << " " << kind;
            // Every fourth byte, from offset 3, must come through unchanged.
            for (std::size_t i = 3; i < stored.size(); i += 4) ASSERT_EQ(converted[i], stored[i]) << kind << " alpha";
        }
    }
}

// Grey pictures tagged with a grey profile convert as Little CMS takes them
// to sRGB, a PNG's four bytes a pixel and a JPEG's three alike; one whose
// profile has sRGB's curve stays as stored.
TEST(ColourProfiles, GreyProfilesConvertGreyPictures) {
    jpeg_png_files::PngDescription png;
    png.width = 40;
    png.height = 24;
    png.colours = jpeg_png_files::PngColours::Grey;
    png.samples = jpeg_png_files::patternSamples(40, 24, 1, 8);
    jpeg_png_files::JpegDescription jpeg;
    jpeg.width = 40;
    jpeg.height = 24;
    jpeg.colours = jpeg_png_files::JpegColours::Grey;
    // The taggers share one function-pointer type so both kinds sit in one table. Each captureless
    // lambda uses only the description of its own format and ignores the other.
    const struct {
        const char* kind;
        FileBytes (*tagged)(const FileBytes& profile, const jpeg_png_files::PngDescription&,
                            const jpeg_png_files::JpegDescription&);
        // Grey PNGs decode to four bytes a pixel and grey JPEGs to three. This sets the stride for
        // reading the levels and for stripping the pixels.
        std::size_t bytesPerPixel;
    } kinds[] = {
        {"PNG", [](const FileBytes& profile, const jpeg_png_files::PngDescription& p,
                   const jpeg_png_files::JpegDescription&) {
             return metadata_files::withPngProfile(jpeg_png_files::writePng(p), profile);
         }, 4},
        {"JPEG", [](const FileBytes& profile, const jpeg_png_files::PngDescription&,
                    const jpeg_png_files::JpegDescription& j) {
             return metadata_files::withJpegProfile(jpeg_png_files::writeJpeg(j), profile);
         }, 3},
    };
    const FileBytes linear = metadata_files::greyProfile(1.0);
    for (const auto& kind : kinds) {
        const FileBytes file = kind.tagged(linear, png, jpeg);
        const std::vector<std::uint8_t> stored = pixelsOf(file, rawColours);
        const std::vector<std::uint8_t> converted = pixelsOf(file);
        std::vector<std::uint8_t> levels;
        // Only the first byte of each stored pixel is taken as the grey level given to Little CMS.
        for (std::size_t i = 0; i < stored.size(); i += kind.bytesPerPixel) levels.push_back(stored[i]);
        const std::vector<std::uint8_t> expected = metadata_files::lcmsGreyToSrgb(linear, levels);
        EXPECT_LE(largestDifference(bgrOf(converted, kind.bytesPerPixel), expected), 1) << kind.kind;
        EXPECT_NE(converted, stored) << kind.kind;
        // Tagged with srgbGreyProfile, the default decode must give back exactly the stored bytes,
        // unlike the conversion above.
        EXPECT_EQ(pixelsOf(kind.tagged(metadata_files::srgbGreyProfile(), png, jpeg)), stored) << kind.kind;
    }
}

TEST(ColourProfiles, AStreamedJpegConvertsAsTheWholeDecode) {
    const FileBytes jpeg =
        metadata_files::withJpegProfile(plainJpeg(), metadata_files::rgbProfile(RgbSpace::DisplayP3));
    // Rows are pulled through JpegRowSource instead of decodePicture. start must succeed before
    // finish, and takePicture then hands over the assembled picture.
    JpegRowSource rows(viewOf(jpeg), JpegRowsKept::All);
    ASSERT_TRUE(rows.start());
    ASSERT_TRUE(rows.finish());
    const std::optional<Picture> streamed = rows.takePicture();
    ASSERT_TRUE(streamed);
    // Byte-for-byte equality means the streaming path applies the Display P3 conversion exactly as
    // decodePicture does.
    EXPECT_EQ(std::vector<std::uint8_t>(streamed->pixels.data(), streamed->pixels.data() + streamed->pixels.size()),
              pixelsOf(jpeg));
}

// Files whose profile gives nothing to convert load exactly as without one.
TEST(ColourProfiles, SrgbAndUnreadableProfilesLoadExactlyAsUntagged) {
    const FileBytes srgb = metadata_files::rgbProfile(RgbSpace::Srgb);
    // The first half of a Display P3 profile.
    FileBytes cut = metadata_files::rgbProfile(RgbSpace::DisplayP3);
    cut.resize(cut.size() / 2);
    FileBytes scrambled = metadata_files::rgbProfile(RgbSpace::AdobeRgb);
    // Every third byte of an Adobe RGB profile, flipped by XOR with 0x5A.
    for (std::size_t i = 0; i < scrambled.size(); i += 3) scrambled[i] ^= 0x5A;
    // 600 bytes that are not a profile at all.
    const FileBytes garbage(600, 0xAB);
    const FileBytes jpeg = plainJpeg();
    const FileBytes png = plainPng();
    const std::pair<const char*, const FileBytes*> profiles[] = {
        {"sRGB", &srgb}, {"cut", &cut}, {"scrambled", &scrambled}, {"garbage", &garbage}};
    for (const auto& [name, profile] : profiles) {
        // Each of the four profiles, in a JPEG and in a PNG, must decode to exactly the untagged
        // bytes.
        EXPECT_EQ(pixelsOf(metadata_files::withJpegProfile(jpeg, *profile, 500)), pixelsOf(jpeg)) << name << " JPEG";
        EXPECT_EQ(pixelsOf(metadata_files::withPngProfile(png, *profile)), pixelsOf(png)) << name << " PNG";
    }
    // Pieces that do not add up: the second of two missing, or one given twice.
    const FileBytes p3 = metadata_files::rgbProfile(RgbSpace::DisplayP3);
    const FileBytes firstHalf(p3.begin(), p3.begin() + std::ptrdiff_t(p3.size() / 2));
    // Half a Display P3 profile labelled as piece 1 of 2, written as an APP2 (0xE2) segment. With
    // piece 2 absent, the set never completes.
    const FileBytes payload = metadata_files::jpegProfilePiece(firstHalf, 1, 2);
    const FileBytes missing = metadata_files::withJpegSegment(jpeg, 0xE2, payload);
    EXPECT_EQ(pixelsOf(missing), pixelsOf(jpeg)) << "a piece missing";
    // The same segment added again gives piece 1 twice and still no piece 2.
    EXPECT_EQ(pixelsOf(metadata_files::withJpegSegment(missing, 0xE2, payload)), pixelsOf(jpeg)) << "a piece twice";
}

// A 24 by 16 JPEG in CMYK or YCCK, with luma sampled 1 by 1.
FileBytes cmykJpeg(jpeg_png_files::JpegColours colours) {
    jpeg_png_files::JpegDescription description;
    description.width = 24;
    description.height = 16;
    description.colours = colours;
    description.lumaHorizontal = 1;
    description.lumaVertical = 1;
    return jpeg_png_files::writeJpeg(description);
}

// What Little CMS makes of a bare decode's Adobe CMYK through the profile,
// in the Jpeg layout: it gives rows top first, the layout has the bottom
// row first.
std::vector<std::uint8_t> lcmsJpegLayout(const FileBytes& profile, const jpeg_png_files::BareJpeg& bare) {
    const std::vector<std::uint8_t> topFirst = metadata_files::lcmsInvertedCmykToSrgb(profile, bare.samples);
    std::vector<std::uint8_t> layout;
    // Walks y from height - 1 down to 0; the post-decrement check stops after 0 without a negative
    // index. For 16 rows the layout takes rows 15, 14 and so on down to 0, each width * 3 bytes
    // read from offset y * width * 3.
    for (std::int32_t y = bare.height; y-- > 0;) {
        const auto row = topFirst.begin() + std::ptrdiff_t(y) * bare.width * 3;
        layout.insert(layout.end(), row, row + bare.width * 3);
    }
    return layout;
}

TEST(ColourProfiles, CmykJpegsConvertThroughTheirProfileOrThePressProfile) {
    const FileBytes profile = metadata_files::cmykProfile();
    // The built-in press profile is copied into bytes so it can go to Little CMS through the same
    // helper as the file's profile.
    const ByteView pressView = pressProfile();
    const FileBytes press(pressView.data, pressView.data + pressView.size);
    for (const auto colours : {jpeg_png_files::JpegColours::Cmyk, jpeg_png_files::JpegColours::Ycck}) {
        const FileBytes plain = cmykJpeg(colours);
        const FileBytes tagged = metadata_files::withJpegProfile(plain, profile, 20000);
        const FileBytes rgbTagged =
            metadata_files::withJpegProfile(plain, metadata_files::rgbProfile(RgbSpace::AdobeRgb), 500);
        const std::optional<jpeg_png_files::BareJpeg> bare = jpeg_png_files::decodeJpegBare(viewOf(plain));
        ASSERT_TRUE(bare);
        // The bare decode must give four channels for its samples to be read as CMYK.
        ASSERT_EQ(bare->channels, 4);
        // The CMYK profile in the file drives the conversion, and the result must match Little CMS
        // exactly, not within a level.
        EXPECT_EQ(pixelsOf(tagged), lcmsJpegLayout(profile, *bare));
        // Without a profile, or with one for other colours, the press's colours.
        EXPECT_EQ(pixelsOf(plain), lcmsJpegLayout(press, *bare));
        // An Adobe RGB profile on a CMYK JPEG is passed over, leaving the press-profile result.
        EXPECT_EQ(pixelsOf(rgbTagged), pixelsOf(plain));
        // The file's profile must give colours different from the press profile's, or the checks
        // above could not tell the two apart.
        EXPECT_NE(pixelsOf(plain), pixelsOf(tagged));
        // With the colours kept, the inks are ideal ones, profile or not.
        EXPECT_EQ(pixelsOf(tagged, rawColours), pixelsOf(plain, rawColours));
        EXPECT_NE(pixelsOf(plain, rawColours), pixelsOf(plain));
    }
}

}  // namespace
