// The HEIF decoder against libheif's own decode and the pixels the files
// were made from; the rotation the file carries; squares beside a PNG's;
// damaged and hostile files.

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <libheif/heif.h>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include "app/working_state.h"
#include "imaging/decoders/decoders.h"
#include "imaging/decoders/av1_decoder.h"
#include "imaging/decoders/heif_frame_limit.h"
#include "imaging/decoders/heif_items.h"
#include "imaging/decoders/hevc_decoder.h"
#include "imaging/decoders/hevc_parameters.h"
#include "imaging/picture.h"
#include "imaging/formats/picture_size.h"
#include "imaging/draw/resize.h"
#include "support/heif_boxes.h"
#include "support/heif_files.h"
#include "support/jpeg_png_files.h"
#include "support/metadata_files.h"

namespace {

using heif_boxes::big32;
using heif_boxes::fileOf;
using heif_boxes::GridDescription;
using heif_boxes::GridParts;
using heif_boxes::gridParts;
using heif_boxes::HevcTile;
using heif_boxes::hevcTileOf;
using heif_boxes::operator+;
using heif_files::Codec;
using heif_files::FileBytes;
using heif_files::HeifDescription;
using heif_files::RgbaPixels;

ByteView viewOf(const FileBytes& bytes) { return {bytes.data(), bytes.size()}; }

std::vector<std::uint8_t> pixelsOf(const Picture& picture) {
    return {picture.pixels.data(), picture.pixels.data() + picture.pixels.size()};
}

// The pixels as the decoder lays them out: blue, green, red, alpha.
std::vector<std::uint8_t> asBgra(const RgbaPixels& pixels) {
    std::vector<std::uint8_t> bgra(pixels.samples);
    for (std::size_t i = 0; i < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
    return bgra;
}

HeifDescription describe(Codec codec, RgbaPixels pixels, bool withAlpha) {
    HeifDescription description;
    description.codec = codec;
    description.pixels = std::move(pixels);
    description.withAlpha = withAlpha;
    return description;
}

const char* nameOf(Codec codec) { return codec == Codec::Hevc ? "HEIC" : "AVIF"; }

// The names of libheif's own decoders, which the program's take the place
// of once registered: asked for by name, they still decode.
constexpr const char* libheifsHevcDecoder = "libde265";
constexpr const char* libheifsAv1Decoder = "dav1d";

bool isAvif(const FileBytes& file) {
    const char brand[] = "avif";
    return file.size() >= 12 && std::equal(file.begin() + 8, file.begin() + 12, brand);
}

// libheif's own decode of the primary image to 8-bit RGBA, turned into
// blue, green, red, alpha: through libheif's libde265 or dav1d decoder, not
// the program's.
std::vector<std::uint8_t> libheifBgra(const FileBytes& file) {
#ifdef __SANITIZE_ADDRESS__
    // libheif 1.15's dav1d decoder may keep the data it handed dav1d when
    // dav1d refuses it. What this reference decode allocates is left out
    // of the leak check, which holds for the program's own decoder.
    const __lsan::ScopedDisabler libheifsOwnLeaks;
#endif
    heif_context* context = heif_context_alloc();
    heif_decoding_options* options = heif_decoding_options_alloc();
    options->decoder_id = isAvif(file) ? libheifsAv1Decoder : libheifsHevcDecoder;
    std::vector<std::uint8_t> bgra;
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    if (heif_context_read_from_memory_without_copy(context, file.data(), file.size(), nullptr).code == 0 &&
        heif_context_get_primary_image_handle(context, &handle).code == 0 &&
        heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, options).code == 0) {
        const int width = heif_image_get_width(image, heif_channel_interleaved);
        const int height = heif_image_get_height(image, heif_channel_interleaved);
        int stride = 0;
        const std::uint8_t* rows = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = rows + std::size_t(y) * stride + std::size_t(x) * 4;
                bgra.insert(bgra.end(), {p[2], p[1], p[0], p[3]});
            }
        }
    }
    heif_image_release(image);
    heif_image_handle_release(handle);
    heif_decoding_options_free(options);
    heif_context_free(context);
    return bgra;
}

class HeifDecoder : public testing::Test {
protected:
    void SetUp() override {
        if (!heif_files::canWrite(Codec::Hevc) || !heif_files::canWrite(Codec::Av1)) {
            GTEST_SKIP() << "this libheif cannot encode HEVC and AV1";
        }
    }
};

TEST_F(HeifDecoder, HeicAndAvifGiveWhatLibheifDecodes) {
    for (const Codec codec : {Codec::Hevc, Codec::Av1}) {
        for (const bool withAlpha : {false, true}) {
            const RgbaPixels pixels = webp_tiff_files::rgbaPattern(45, 31, withAlpha);
            const FileBytes file = heif_files::writeHeif(describe(codec, pixels, withAlpha));
            const std::optional<Picture> picture = decodeHeif(viewOf(file));
            ASSERT_TRUE(picture) << nameOf(codec) << withAlpha;
            EXPECT_EQ(picture->kind, PictureKind::Heif);
            EXPECT_EQ(picture->width, 45);
            EXPECT_EQ(picture->height, 31);
            EXPECT_EQ(pixelsOf(*picture), libheifBgra(file)) << nameOf(codec) << withAlpha;
        }
    }
}

// Deeper samples, with and without alpha, decode as libheif decodes them.
// (libheif 1.15 over libaom 3.6 writes no 10-bit AV1: its encoder fails
// or stops on an assertion.)
TEST_F(HeifDecoder, DeepHeicAndAvifGiveWhatLibheifDecodes) {
    const std::pair<Codec, int> forms[] = {{Codec::Hevc, 10}, {Codec::Hevc, 12}, {Codec::Av1, 12}};
    for (const auto& [codec, depth] : forms) {
        for (const bool withAlpha : {false, true}) {
            HeifDescription description = describe(codec, webp_tiff_files::rgbaPattern(45, 31, withAlpha), withAlpha);
            description.bitDepth = depth;
            const FileBytes file = heif_files::writeHeif(description);
            const std::optional<Picture> picture = decodeHeif(viewOf(file));
            ASSERT_TRUE(picture) << nameOf(codec) << " " << depth << (withAlpha ? " with alpha" : "");
            EXPECT_EQ(pixelsOf(*picture), libheifBgra(file)) << nameOf(codec) << " " << depth;
        }
    }
}

TEST_F(HeifDecoder, LosslessAvifGivesItsPixelsExactly) {
    for (const bool withAlpha : {false, true}) {
        HeifDescription description = describe(Codec::Av1, webp_tiff_files::rgbaPattern(37, 23, withAlpha), withAlpha);
        description.lossless = true;
        const std::optional<Picture> picture = decodeHeif(viewOf(heif_files::writeHeif(description)));
        ASSERT_TRUE(picture) << withAlpha;
        EXPECT_EQ(pixelsOf(*picture), asBgra(description.pixels)) << withAlpha;
    }
}

// The pixels turned a quarter clockwise, as EXIF orientation 6 asks.
RgbaPixels turnedClockwise(const RgbaPixels& stored) {
    RgbaPixels turned{stored.height, stored.width, {}};
    for (int y = 0; y < turned.height; ++y) {
        for (int x = 0; x < turned.width; ++x) {
            const std::uint8_t* p = stored.samples.data() + (std::size_t(stored.height - 1 - x) * stored.width + y) * 4;
            turned.samples.insert(turned.samples.end(), p, p + 4);
        }
    }
    return turned;
}

// The file's irot box turns it; an EXIF block that says the same turn is
// not applied a second time, in the decode or in the announced size.
TEST_F(HeifDecoder, ARotatedImageIsTurnedOnceAndNotAgainByItsExif) {
    HeifDescription description = describe(Codec::Av1, webp_tiff_files::rgbaPattern(30, 18, true), true);
    description.lossless = true;
    description.orientation = 6;
    description.exif = metadata_files::exifWithOrientation(6, false);
    const FileBytes file = heif_files::writeHeif(description);

    const std::unique_ptr<Picture> picture = decodePicture(viewOf(file));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 18);
    EXPECT_EQ(picture->height, 30);
    EXPECT_EQ(pixelsOf(*picture), asBgra(turnedClockwise(description.pixels)));
    const std::optional<PictureSize> size = readPictureSize(viewOf(file));
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 18);
    EXPECT_EQ(size->height, 30);
}

TEST_F(HeifDecoder, TheSizeComesFromTheHeader) {
    for (const Codec codec : {Codec::Hevc, Codec::Av1}) {
        const FileBytes file =
            heif_files::writeHeif(describe(codec, webp_tiff_files::rgbaPattern(41, 17, false), false));
        EXPECT_EQ(detectPictureKind(viewOf(file)), PictureKind::Heif) << nameOf(codec);
        const std::optional<PictureSize> size = readPictureSize(viewOf(file));
        ASSERT_TRUE(size) << nameOf(codec);
        EXPECT_EQ(size->width, 41);
        EXPECT_EQ(size->height, 17);
    }
}

// A profile in the colr box converts the colours to sRGB where every
// picture's are; one that names sRGB's own primaries changes little.
TEST_F(HeifDecoder, AnEmbeddedProfileConvertsTheColours) {
    HeifDescription description = describe(Codec::Av1, webp_tiff_files::rgbaPattern(24, 16, true), true);
    description.lossless = true;
    description.profile = metadata_files::rgbProfile(metadata_files::RgbSpace::DisplayP3);
    const FileBytes file = heif_files::writeHeif(description);
    const std::unique_ptr<Picture> stored = decodePicture(viewOf(file), {true, false});
    const std::unique_ptr<Picture> converted = decodePicture(viewOf(file));
    ASSERT_TRUE(stored && converted);
    EXPECT_EQ(pixelsOf(*stored), asBgra(description.pixels));
    const std::vector<std::uint8_t> expected =
        metadata_files::lcmsBgrToSrgb(description.profile, metadata_files::bgrOf(pixelsOf(*stored), 4));
    EXPECT_LE(metadata_files::largestDifference(metadata_files::bgrOf(pixelsOf(*converted), 4), expected), 1);
    for (std::size_t i = 3; i < converted->pixels.size(); i += 4) {
        ASSERT_EQ(converted->pixels.data()[i], stored->pixels.data()[i]) << "alpha at " << i / 4;
    }
    EXPECT_NE(pixelsOf(*converted), pixelsOf(*stored));
}

// ------------------------------------------------------------ squares

namespace fs = std::filesystem;

FileBytes pngOf(const RgbaPixels& pixels) {
    jpeg_png_files::PngDescription png;
    png.width = static_cast<std::uint32_t>(pixels.width);
    png.height = static_cast<std::uint32_t>(pixels.height);
    png.samples.assign(pixels.samples.begin(), pixels.samples.end());
    return jpeg_png_files::writePng(png);
}

class HeifSquares : public HeifDecoder {
protected:
    void SetUp() override {
        HeifDecoder::SetUp();
        if (IsSkipped()) return;
        folder_ = fs::temp_directory_path() / ("squarepic-heif-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        releaseWorkingState();
        fs::remove_all(folder_);
    }

    FileBytes squareOf(const std::string& name, const FileBytes& bytes, std::int32_t edge) {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        resizeToSquareOnce(Text::copyOf(path.string()), edge, {0x00C0D0E0, StretchQuality::Smooth});
        return {outputImage().data(), outputImage().data() + outputImage().size()};
    }

    fs::path folder_;
};

// Smooth gradients, which lossy HEVC with its halved colour resolution
// keeps close.
RgbaPixels gradients(int width, int height) {
    RgbaPixels pixels{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.samples.push_back(static_cast<std::uint8_t>(x * 255 / (width - 1)));
            pixels.samples.push_back(static_cast<std::uint8_t>(y * 255 / (height - 1)));
            pixels.samples.push_back(static_cast<std::uint8_t>((x + y) * 255 / (width + height - 2)));
            pixels.samples.push_back(255);
        }
    }
    return pixels;
}

// Lossy HEVC moves samples a little; the square of a HEIC stays close to
// the square of a PNG of its source pixels everywhere.
TEST_F(HeifSquares, AHeicSquaresCloseToAPngOfTheSamePixels) {
    const RgbaPixels pixels = gradients(83, 59);
    HeifDescription description = describe(Codec::Hevc, pixels, false);
    description.quality = 100;
    const FileBytes heic = heif_files::writeHeif(description);
    for (const std::int32_t edge : {40, 83, 200}) {
        const FileBytes fromHeic = squareOf("photo.heic", heic, edge);
        const FileBytes fromPng = squareOf("photo.png", pngOf(pixels), edge);
        ASSERT_EQ(fromHeic.size(), fromPng.size()) << edge;
        ASSERT_GT(fromHeic.size(), 54u);
        long total = 0;
        int largest = 0;
        for (std::size_t i = 54; i < fromHeic.size(); ++i) {
            const int difference = std::abs(fromHeic[i] - fromPng[i]);
            total += difference;
            largest = std::max(largest, difference);
        }
        EXPECT_LE(double(total) / double(fromHeic.size() - 54), 3.0) << edge;
        EXPECT_LE(largest, 40) << edge;
    }
}

// Alpha is laid on the canvas as a PNG's is: a lossless AVIF with every
// alpha value squares to the very bytes of the PNG's square.
TEST_F(HeifSquares, AnAvifWithAlphaSquaresAsAPngOfTheSamePixels) {
    const RgbaPixels pixels = webp_tiff_files::rgbaPattern(83, 59, true);
    HeifDescription description = describe(Codec::Av1, pixels, true);
    description.lossless = true;
    const FileBytes avif = heif_files::writeHeif(description);
    for (const std::int32_t edge : {40, 83, 200}) {
        EXPECT_EQ(squareOf("alpha.avif", avif, edge), squareOf("alpha.png", pngOf(pixels), edge)) << edge;
    }
}

// An AVIF that stores its colours multiplied by their alpha is made
// straight before it is laid on the canvas: it squares as the PNG of the
// straight pixels does, within the rounding of the multiplication.
TEST_F(HeifSquares, APremultipliedAvifSquaresAsAPngOfTheStraightPixels) {
    const RgbaPixels pixels = webp_tiff_files::rgbaPattern(83, 59, true);
    HeifDescription description = describe(Codec::Av1, pixels, true);
    description.lossless = true;
    description.premultiplied = true;
    const FileBytes avif = heif_files::writeHeif(description);
    for (const std::int32_t edge : {40, 83, 200}) {
        const FileBytes fromAvif = squareOf("premultiplied.avif", avif, edge);
        const FileBytes fromPng = squareOf("straight.png", pngOf(pixels), edge);
        ASSERT_EQ(fromAvif.size(), fromPng.size()) << edge;
        ASSERT_GT(fromAvif.size(), 54u);
        int largest = 0;
        for (std::size_t i = 54; i < fromAvif.size(); ++i) {
            largest = std::max(largest, std::abs(fromAvif[i] - fromPng[i]));
        }
        EXPECT_LE(largest, 2) << edge;
    }
}

// ------------------------------------------------------------ damage

std::size_t offsetOf(const FileBytes& file, const char* type) {
    const auto at = std::search(file.begin(), file.end(), type, type + 4);
    return at == file.end() ? 0 : static_cast<std::size_t>(at - file.begin());
}

// Where each box of the type starts its fields (after its size and type).
std::vector<std::size_t> boxesOf(const FileBytes& file, const char* type) {
    std::vector<std::size_t> found;
    for (auto at = file.begin(); (at = std::search(at, file.end(), type, type + 4)) != file.end(); at += 4) {
        found.push_back(static_cast<std::size_t>(at - file.begin()) + 4);
    }
    return found;
}

void putBig32(FileBytes& file, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

TEST_F(HeifDecoder, DamagedAndHostileFilesAreRefused) {
    for (const Codec codec : {Codec::Hevc, Codec::Av1}) {
        const FileBytes file = heif_files::writeHeif(describe(codec, webp_tiff_files::rgbaPattern(64, 48, true), true));
        const std::string name = nameOf(codec);

        // Cut short: in the ftyp box, in the meta box, in the coded data.
        for (const std::size_t length : {std::size_t(20), std::size_t(60), file.size() / 2, file.size() - 1}) {
            const FileBytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
            EXPECT_FALSE(decodeHeif(viewOf(cut))) << name << " cut to " << length << " of " << file.size();
            EXPECT_FALSE(decodePicture(viewOf(cut))) << name << " cut to " << length;
        }

        // The meta box claims more bytes than the file holds.
        FileBytes longBox = file;
        const std::size_t meta = offsetOf(longBox, "meta");
        ASSERT_GE(meta, 4u) << name;
        putBig32(longBox, meta - 4, 0x7FFFFFF0);
        EXPECT_FALSE(decodeHeif(viewOf(longBox))) << name;
        EXPECT_FALSE(readPictureSize(viewOf(longBox))) << name;

        // An image spatial extent of 60000 x 60000: within the library's
        // limit on a side, far beyond the program's on the pixels, refused
        // before any pixel is decoded; and one beyond the library's limit.
        for (const std::uint32_t side : {60000u, 0x7FFFFFFFu}) {
            FileBytes huge = file;
            const std::vector<std::size_t> extents = boxesOf(huge, "ispe");
            ASSERT_FALSE(extents.empty()) << name;
            for (const std::size_t extent : extents) {
                putBig32(huge, extent + 4, side);  // after the version and flags
                putBig32(huge, extent + 8, side);
            }
            EXPECT_FALSE(decodeHeif(viewOf(huge))) << name << " " << side;
            // The gate refuses it as the file is opened, before libheif reads a box.
            EXPECT_FALSE(readPictureSize(viewOf(huge))) << name << " " << side;
        }
    }

    // A file that names itself HEIF and holds text after its brands.
    using namespace std::string_literals;
    const std::string text = "\0\0\0\x18" "ftypheic\0\0\0\0mif1heic and then some words, not boxes"s;
    const ByteView textView{reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
    EXPECT_EQ(detectPictureKind(textView), PictureKind::Heif);
    EXPECT_FALSE(decodeHeif(textView));
    EXPECT_FALSE(readPictureSize(textView));
}


// ------------------------------------------------------------ coded sizes

// ue(v): as many zeros as the value plus one has bits after its first,
// then those bits.
std::string golomb(std::uint64_t value) {
    std::string bits;
    for (std::uint64_t v = value + 1; v != 0; v >>= 1) bits.insert(bits.begin(), v & 1 ? '1' : '0');
    return std::string(bits.size() - 1, '0') + bits;
}

std::string ones(std::size_t count) { return std::string(count, '1'); }
std::string zeros(std::size_t count) { return std::string(count, '0'); }

// An SPS NAL unit of the payload bits: its two header bytes, the bits and
// the stop bit padded to a byte, and the byte 3 an encoder puts after two
// zero bytes where a byte below 4 follows.
FileBytes spsUnit(const std::string& bits, std::uint8_t nalType = 33) {
    FileBytes payload;
    const std::string stopped = bits + "1" + zeros((8 - (bits.size() + 1) % 8) % 8);
    for (std::size_t at = 0; at < stopped.size(); at += 8) {
        payload.push_back(static_cast<std::uint8_t>(std::stoi(stopped.substr(at, 8), nullptr, 2)));
    }
    FileBytes unit{static_cast<std::uint8_t>(nalType << 1), 0x01};
    int zeroRun = 0;
    for (const std::uint8_t byte : payload) {
        if (zeroRun >= 2 && byte < 4) {
            unit.push_back(3);
            zeroRun = 0;
        }
        unit.push_back(byte);
        zeroRun = byte == 0 ? zeroRun + 1 : 0;
    }
    return unit;
}

// An SPS's fields up to its size: parameter set numbers, one temporal
// layer, a general profile of zeros (which needs escaping) and level 4.
std::string spsStart(const std::string& chroma) {
    return "0000" "000" "1" + zeros(88) + "01111000" + golomb(0) + chroma;
}

struct SpsCase {
    const char* what;
    FileBytes unit;
    std::optional<PictureSize> size;
};

std::vector<SpsCase> spsCases() {
    const std::string size = golomb(4032) + golomb(3024);
    // Three temporal layers: the first with a profile, the second with a
    // level, then the reserved bits of the slots left over.
    const std::string subLayers = "0000" "010" "1" + ones(88) + "00011110" + "10" "01" + zeros(12) +
                                  "1010" + zeros(84) + "11001100" + golomb(0) + golomb(1) + size;
    FileBytes cut = spsUnit(spsStart(golomb(1)) + size);
    cut.resize(cut.size() - 3);
    return {
        {"4:2:0", spsUnit(spsStart(golomb(1)) + size), PictureSize{4032, 3024}},
        {"sub-layers with profiles and levels", spsUnit(subLayers), PictureSize{4032, 3024}},
        {"4:4:4 with separate colour planes", spsUnit(spsStart(golomb(3)) + "1" + size), PictureSize{4032, 3024}},
        {"4:4:4 without them", spsUnit(spsStart(golomb(3)) + "0" + size), PictureSize{4032, 3024}},
        {"the largest code", spsUnit(spsStart(golomb(1)) + golomb(0xFFFFFFFEu) + golomb(8)),
         PictureSize{0xFFFFFFFEu, 8}},
        {"a code of 32 leading zeros", spsUnit(spsStart(golomb(1)) + golomb(0xFFFFFFFFu) + golomb(8)), std::nullopt},
        {"cut in its size", cut, std::nullopt},
        {"cut in its profile", FileBytes(cut.begin(), cut.begin() + 8), std::nullopt},
        {"a picture parameter set", spsUnit(spsStart(golomb(1)) + size, 34), std::nullopt},
    };
}

TEST(HevcParameters, TheFrameSizeOfAnSps) {
    for (const SpsCase& c : spsCases()) {
        const std::optional<PictureSize> size = spsFrameSize(viewOf(c.unit));
        ASSERT_EQ(size.has_value(), c.size.has_value()) << c.what;
        if (!size) continue;
        EXPECT_EQ(size->width, c.size->width) << c.what;
        EXPECT_EQ(size->height, c.size->height) << c.what;
    }
}

// The general profile of zeros is escaped: the size reads right only with
// the escapes taken out.
TEST(HevcParameters, TheSpsIsEscapedAsEncodersEscapeIt) {
    const FileBytes unit = spsUnit(spsStart(golomb(1)) + golomb(4032) + golomb(3024));
    const std::uint8_t escape[] = {0, 0, 3};
    EXPECT_NE(std::search(unit.begin(), unit.end(), std::begin(escape), std::end(escape)), unit.end());
}


// ------------------------------------------------------------ frames and grids

// An HEVC frame far larger than the ispe says: libheif would decode it
// whole; the program's HEVC decoder refuses it where libde265 asks for its
// memory. The file's frame is 256 x 192 and its ispe is rewritten to
// 64 x 64: one largest coding block, less than the frame both ways.
TEST_F(HeifDecoder, AFrameLargerThanTheHeaderIsRefused) {
    FileBytes file = heif_files::writeHeif(describe(Codec::Hevc, webp_tiff_files::rgbaPattern(256, 192, false), false));
    ASSERT_TRUE(decodeHeif(viewOf(file)));
    for (const std::size_t extent : boxesOf(file, "ispe")) {
        putBig32(file, extent + 4, 64);
        putBig32(file, extent + 8, 64);
    }
    EXPECT_FALSE(libheifBgra(file).empty());
    EXPECT_FALSE(decodeHeif(viewOf(file)));
    EXPECT_FALSE(decodePicture(viewOf(file)));
}

// Whether libheif decodes the file's primary image through the named
// decoder.
bool decodesThrough(const FileBytes& file, const char* decoder) {
    heif_context* context = heif_context_alloc();
    heif_decoding_options* options = heif_decoding_options_alloc();
    options->decoder_id = decoder;
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    const bool decoded =
        heif_context_read_from_memory_without_copy(context, file.data(), file.size(), nullptr).code == 0 &&
        heif_context_get_primary_image_handle(context, &handle).code == 0 &&
        heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, options).code == 0;
    heif_image_release(image);
    heif_image_handle_release(handle);
    heif_decoding_options_free(options);
    heif_context_free(context);
    return decoded;
}

// The program's decoders hold a 256 x 192 frame to the limit in force on
// the thread, either way round, whatever the file's boxes say.
TEST_F(HeifDecoder, TheProgramsDecodersHoldFramesToTheLimitInForce) {
    for (const Codec codec : {Codec::Hevc, Codec::Av1}) {
        const FileBytes file = heif_files::writeHeif(describe(codec, webp_tiff_files::rgbaPattern(256, 192, false), false));
        ASSERT_TRUE(decodeHeif(viewOf(file))) << nameOf(codec);
        const char* decoder = codec == Codec::Hevc ? hevcDecoderName : av1DecoderName;
        const struct {
            PictureSize limit;
            bool decodes;
        } cases[] = {{{256, 192}, true}, {{192, 256}, true}, {{256, 191}, false}, {{64, 64}, false}};
        for (const auto& c : cases) {
            const HeifFrameLimit limit(c.limit);
            EXPECT_EQ(decodesThrough(file, decoder), c.decodes) << nameOf(codec) << " " << c.limit.width << " x " << c.limit.height;
        }
        EXPECT_TRUE(decodesThrough(file, decoder)) << nameOf(codec) << " without a limit";
    }
}

// libheif 1.15 converts a decoded picture to RGB before it applies the
// item's turn and mirror, whatever the caller asks for; the program's HEVC
// decoder does that step itself where it reproduces libheif's arithmetic
// exactly, and leaves it to libheif elsewhere. Either way the pixels are
// libheif's own, to the level: turned and mirrored, sides odd and even,
// colours from the nclx box or, beside an ICC profile, from the stream
// alone, full and limited range, three chroma formats, lossy qualities
// from 30 to 90.
TEST_F(HeifDecoder, TheDecodersOwnConversionToRgbGivesLibheifsPixels) {
    using heif_files::Colours;
    const FileBytes profile = metadata_files::rgbProfile(metadata_files::RgbSpace::DisplayP3);
    const struct {
        int width, height, orientation, quality, chroma;
        std::optional<Colours> colours;
        bool withProfile;
        bool convertedByTheDecoder;
    } cases[] = {
        {96, 72, 1, 90, 420, std::nullopt, false, true},
        {94, 70, 6, 90, 420, std::nullopt, false, true},
        {70, 94, 5, 50, 420, Colours{1, true}, false, true},
        {98, 66, 8, 70, 420, Colours{5, true}, false, true},
        {66, 98, 2, 30, 420, Colours{2, true}, false, true},
        {94, 70, 3, 90, 420, Colours{6, false}, false, true},
        {96, 66, 7, 90, 420, Colours{1, false}, true, true},
        {94, 70, 4, 80, 420, Colours{6, true}, true, true},
        {94, 70, 6, 90, 422, Colours{6, true}, false, true},
        {94, 70, 1, 90, 444, Colours{1, false}, false, true},
        // BT.2020's matrix is left to libheif.
        {94, 70, 6, 90, 420, Colours{9, true}, false, false},
        // libheif writes a picture of odd sides as a grid of one larger
        // tile, cropped; a grid is left to libheif.
        {95, 71, 6, 90, 420, std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        HeifDescription description = describe(Codec::Hevc, webp_tiff_files::rgbaPattern(c.width, c.height, false), false);
        description.orientation = c.orientation;
        description.quality = c.quality;
        description.chroma = c.chroma;
        description.colours = c.colours;
        if (c.withProfile) description.profile = profile;
        const FileBytes file = heif_files::writeHeif(description);
        const std::uint64_t convertedBefore = hevcPicturesConvertedToRgb();
        const std::optional<Picture> picture = decodeHeif(viewOf(file));
        const std::string name = std::to_string(c.width) + " x " + std::to_string(c.height) + ", orientation " +
                                 std::to_string(c.orientation) + ", chroma " + std::to_string(c.chroma) +
                                 (c.colours ? ", matrix " + std::to_string(c.colours->matrix) +
                                                  (c.colours->fullRange ? " full" : " limited")
                                            : "") +
                                 (c.withProfile ? ", with a profile" : "");
        ASSERT_TRUE(picture) << name;
        EXPECT_EQ(hevcPicturesConvertedToRgb() - convertedBefore, c.convertedByTheDecoder ? 1u : 0u) << name;
        EXPECT_EQ(pixelsOf(*picture), libheifBgra(file)) << name;
    }
}

// The most red stands above green in any pixel.
int reddest(const Picture& picture) {
    int most = 0;
    for (std::size_t i = 0; i < picture.pixels.size(); i += 4) {
        most = std::max(most, int(picture.pixels.data()[i + 2]) - int(picture.pixels.data()[i + 1]));
    }
    return most;
}

// A coded frame two rows taller than its ispe, as an encoder that sets no
// conformance window leaves it: the two rows, red in a grey picture, are
// cut from whichever side each turn and mirror takes them to, and the
// picture has the ispe's size.
TEST_F(HeifDecoder, RowsBeyondTheHeaderAreCutAfterTheTurn) {
    RgbaPixels pixels = webp_tiff_files::rgbaPattern(78, 112, false);
    for (std::size_t i = 0; i < pixels.samples.size(); i += 4) {
        const bool extra = i / 4 >= std::size_t(78) * 110;
        pixels.samples[i] = extra ? 255 : 128;
        pixels.samples[i + 1] = pixels.samples[i + 2] = extra ? 0 : 128;
    }
    for (int orientation = 1; orientation <= 8; ++orientation) {
        HeifDescription description = describe(Codec::Hevc, pixels, false);
        description.orientation = orientation;
        FileBytes file = heif_files::writeHeif(description);
        const std::optional<Picture> whole = decodeHeif(viewOf(file));
        ASSERT_TRUE(whole) << orientation;
        ASSERT_GT(reddest(*whole), 200) << orientation;
        for (const std::size_t extent : boxesOf(file, "ispe")) {
            for (const std::size_t side : {extent + 4, extent + 8}) {
                if (file[side + 3] == 112) file[side + 3] = 110;
            }
        }
        const std::optional<Picture> cut = decodeHeif(viewOf(file));
        ASSERT_TRUE(cut) << orientation;
        EXPECT_EQ(cut->width * cut->height, 78 * 110) << orientation;
        EXPECT_EQ(cut->width, whole->width == 112 ? 110 : 78) << orientation;
        EXPECT_LT(reddest(*cut), 40) << orientation;
    }
}

// The grid's canvas is held to its ispe. A 1 x 98 grid of one tile whose
// descriptor asks for a 30256 x 12544 canvas and whose ispe says 13 x 19
// had libheif fill and convert 380 million pixels: seconds and gigabytes.
// A canvas a row taller than its ispe is refused too; the honest grid
// decodes as its tile does.
TEST_F(HeifDecoder, AGridsCanvasIsHeldToItsHeader) {
    const FileBytes single =
        heif_files::writeHeif(describe(Codec::Hevc, webp_tiff_files::rgbaPattern(64, 48, false), false));
    const std::optional<HevcTile> tile = hevcTileOf(single);
    ASSERT_TRUE(tile);

    const FileBytes honest = fileOf(gridParts(*tile, {1, 1, {64, 48}, {64, 48}}));
    const std::optional<Picture> fromGrid = decodeHeif(viewOf(honest));
    const std::optional<Picture> fromTile = decodeHeif(viewOf(single));
    ASSERT_TRUE(fromGrid && fromTile);
    EXPECT_EQ(pixelsOf(*fromGrid), pixelsOf(*fromTile));

    for (const GridDescription& hostile :
         {GridDescription{1, 98, {30256, 12544}, {13, 19}}, GridDescription{1, 1, {64, 48}, {64, 47}}}) {
        EXPECT_FALSE(decodeHeif(viewOf(fileOf(gridParts(*tile, hostile))))) << int(hostile.columns) << " columns";
    }
}

// A grid's tile is held to the file's largest item as a single image's
// frame is, though libheif decodes the tiles on threads of its own. The
// tile's frame is 256 x 192; its ispe and the grid's say 64 x 64, so the
// largest frame allowed is 64 x 64.
TEST_F(HeifDecoder, AGridsTilesAreHeldToTheLargestItem) {
    const FileBytes single =
        heif_files::writeHeif(describe(Codec::Hevc, webp_tiff_files::rgbaPattern(256, 192, false), false));
    ASSERT_TRUE(decodeHeif(viewOf(single)));
    std::optional<HevcTile> tile = hevcTileOf(single);
    ASSERT_TRUE(tile);
    tile->extent = PictureSize{64, 64};
    const FileBytes file = fileOf(gridParts(*tile, {1, 1, {64, 64}, {64, 64}}));
    EXPECT_FALSE(libheifBgra(file).empty());
    EXPECT_FALSE(decodeHeif(viewOf(file)));
}

// Tiles of one size, each its own picture: the pattern with its red
// shifted by the tile's number, alone in a HEIC, and as a grid's tile.
struct DistinctTiles {
    std::vector<HevcTile> tiles;
    std::vector<Picture> alone;
};

DistinctTiles distinctTiles(int count, int width, int height) {
    DistinctTiles made;
    for (int i = 0; i < count; ++i) {
        RgbaPixels pixels = webp_tiff_files::rgbaPattern(width, height, false);
        for (std::size_t at = 0; at < pixels.samples.size(); at += 4) pixels.samples[at] += std::uint8_t(70 * i);
        const FileBytes single = heif_files::writeHeif(describe(Codec::Hevc, pixels, false));
        std::optional<HevcTile> tile = hevcTileOf(single);
        std::optional<Picture> picture = decodeHeif(viewOf(single));
        if (!tile || !picture) return {};
        made.tiles.push_back(std::move(*tile));
        made.alone.push_back(std::move(*picture));
    }
    return made;
}

// A 2 x 2 grid of distinct tiles, which libheif decodes on threads of its
// own, shows each tile where the grid places it, as it decodes alone.
TEST_F(HeifDecoder, AGridShowsEachOfItsTilesInItsPlace) {
    constexpr int side = 64;
    const DistinctTiles made = distinctTiles(4, side, side);
    ASSERT_EQ(made.tiles.size(), 4u);
    const FileBytes file = fileOf(gridParts(made.tiles, {2, 2, {2 * side, 2 * side}, {2 * side, 2 * side}}));
    const std::optional<Picture> grid = decodeHeif(viewOf(file));
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->width, 2 * side);
    for (int tile = 0; tile < 4; ++tile) {
        const int left = tile % 2 * side;
        const int top = tile / 2 * side;
        for (int y = 0; y < side; y += 7) {
            const std::uint8_t* shown = grid->pixels.data() + (std::size_t(top + y) * 2 * side + left) * 4;
            const std::uint8_t* alone = made.alone[tile].pixels.data() + std::size_t(y) * side * 4;
            EXPECT_TRUE(std::equal(alone, alone + side * 4, shown)) << "tile " << tile << ", row " << y;
        }
    }
}

// Grids decode one at a time, so that the tile threads of one are held to
// its own largest item whatever grid decodes beside it: the hostile grid
// above stays refused while a grid of larger tiles decodes on another
// thread, and that one still decodes.
TEST_F(HeifDecoder, AGridsTilesAreHeldToTheirOwnFileWhileAnotherGridDecodes) {
    const DistinctTiles made = distinctTiles(4, 256, 192);
    ASSERT_EQ(made.tiles.size(), 4u);
    const FileBytes large = fileOf(gridParts(made.tiles, {2, 2, {512, 384}, {512, 384}}));
    HevcTile oversized = made.tiles[0];
    oversized.extent = PictureSize{64, 64};
    const FileBytes hostile = fileOf(gridParts(oversized, {1, 1, {64, 64}, {64, 64}}));

    constexpr int rounds = 20;
    int largeDecoded = 0;
    std::thread beside([&] {
        for (int round = 0; round < rounds; ++round) largeDecoded += decodeHeif(viewOf(large)) ? 1 : 0;
    });
    int hostileDecoded = 0;
    for (int round = 0; round < rounds; ++round) hostileDecoded += decodeHeif(viewOf(hostile)) ? 1 : 0;
    beside.join();
    EXPECT_EQ(hostileDecoded, 0);
    EXPECT_EQ(largeDecoded, rounds);
}

// A fixture that make_heif_fixtures wrote into the folder
// SQUAREPIC_HEIF_FIXTURES names, for the builds whose libheif cannot
// encode; empty where none is named.
FileBytes heifFixture(const char* name) {
    const char* folder = std::getenv("SQUAREPIC_HEIF_FIXTURES");
    if (folder == nullptr) return {};
    std::ifstream file(std::filesystem::path(folder) / name, std::ios::binary);
    return FileBytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A grid whose one tile covers the left half of its canvas shows its right
// half black, never the memory its canvas was given. The grid of two tiles
// decoded just before leaves its pattern in memory the next canvas is
// likely to be given.
TEST(HeifFixtureFiles, AGridsCanvasWhereNoTileLiesIsBlack) {
    const FileBytes full = heifFixture("grid.heic");
    const FileBytes uncovered = heifFixture("uncovered-grid.heic");
    if (full.empty() || uncovered.empty()) GTEST_SKIP() << "SQUAREPIC_HEIF_FIXTURES names no fixtures";
    for (int round = 0; round < 10; ++round) {
        ASSERT_TRUE(decodeHeif(viewOf(full)));
        const std::optional<Picture> picture = decodeHeif(viewOf(uncovered));
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->width, 128);
        int lit = 0;
        for (std::size_t y = 0; y < 64; ++y) {
            const std::uint8_t* right = picture->pixels.data() + (y * 128 + 64) * 4;
            for (std::size_t at = 0; at < 64 * 4; at += 4) lit += right[at] | right[at + 1] | right[at + 2];
        }
        EXPECT_EQ(lit, 0) << "round " << round;
    }
}

// Some encoders write an ipma box for each item; libheif joins them, and
// the file decodes as with one box.
TEST_F(HeifDecoder, AnIpmaBoxForEachItemReadsAsOne) {
    const FileBytes single =
        heif_files::writeHeif(describe(Codec::Hevc, webp_tiff_files::rgbaPattern(64, 48, false), false));
    const std::optional<HevcTile> tile = hevcTileOf(single);
    ASSERT_TRUE(tile);
    GridParts parts = gridParts(*tile, {1, 1, {64, 48}, {64, 48}});
    parts.associationsApart = true;
    const std::optional<Picture> fromGrid = decodeHeif(viewOf(fileOf(parts)));
    const std::optional<Picture> fromTile = decodeHeif(viewOf(single));
    ASSERT_TRUE(fromGrid && fromTile);
    EXPECT_EQ(pixelsOf(*fromGrid), pixelsOf(*fromTile));
}

// Boxes that the standard and libheif could read two ways are refused
// before libheif reads them, each changed from the honest grid above;
// libheif alone would take each one way or the other and decode it.
TEST_F(HeifDecoder, BoxesReadTwoWaysAreRefused) {
    const FileBytes single =
        heif_files::writeHeif(describe(Codec::Hevc, webp_tiff_files::rgbaPattern(64, 48, false), false));
    const std::optional<HevcTile> tile = hevcTileOf(single);
    ASSERT_TRUE(tile);
    const GridParts honest = gridParts(*tile, {1, 1, {64, 48}, {64, 48}});
    ASSERT_TRUE(decodeHeif(viewOf(fileOf(honest))));
    for (const heif_boxes::Construction& construction : heif_boxes::constructionsReadTwoWays()) {
        GridParts parts = honest;
        construction.change(parts);
        const FileBytes file = fileOf(parts);
        EXPECT_FALSE(libheifBgra(file).empty()) << construction.what << ": libheif alone reads it one way";
        EXPECT_FALSE(decodeHeif(viewOf(file))) << construction.what;
        EXPECT_FALSE(decodePicture(viewOf(file))) << construction.what;
    }
}

// ------------------------------------------------------------ AV1 data

// Bits as '0' and '1' characters, first bit first, and back.
std::string bitsOf(const FileBytes& bytes) {
    std::string bits;
    for (const std::uint8_t byte : bytes) {
        for (int bit = 7; bit >= 0; --bit) bits.push_back((byte >> bit) & 1 ? '1' : '0');
    }
    return bits;
}

FileBytes bytesOfBits(const std::string& bits) {
    FileBytes bytes;
    for (std::size_t at = 0; at < bits.size(); at += 8) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(bits.substr(at, 8), nullptr, 2)));
    }
    return bytes;
}

std::string binary(std::uint32_t value, std::size_t count) {
    std::string bits;
    for (std::size_t bit = count; bit-- > 0;) bits.push_back((value >> bit) & 1 ? '1' : '0');
    return bits;
}

// One OBU of an item's data: where its size field and its payload begin
// and where it ends. libheif's AV1 encoder gives every OBU a size field.
struct Obu {
    int type;
    std::size_t sizeField;
    std::size_t payload;
    std::size_t end;
};

std::vector<Obu> obusOf(const FileBytes& data) {
    std::vector<Obu> obus;
    for (std::size_t at = 0; at < data.size();) {
        Obu obu{(data[at] >> 3) & 15, at + ((data[at] & 4) != 0 ? 2 : 1), 0, 0};
        std::size_t size = 0;
        std::size_t field = obu.sizeField;
        for (int shift = 0; field < data.size(); shift += 7) {
            size |= std::size_t(data[field] & 0x7F) << shift;
            if ((data[field++] & 0x80) == 0) break;
        }
        obu.payload = field;
        obu.end = field + size;
        obus.push_back(obu);
        at = obu.end;
    }
    return obus;
}

constexpr int sequenceHeaderObu = 1;
constexpr int frameObu = 6;

// A reduced still-picture sequence header (profile, still picture and the
// reduced-header flag, level) that declares frames of width x height: the
// bit counts of its frame size set to 16 and its largest frame to that
// size, the fields after them as they were, then the trailing bits anew.
// Empty when the header is not such a one.
FileBytes declaringFrame(const FileBytes& payload, std::uint32_t width, std::uint32_t height) {
    const std::string bits = bitsOf(payload);
    if (bits.size() < 18 || bits[4] != '1') return {};
    const std::size_t sizeBits = 10;  // after the profile, the two flags and the level
    const std::size_t widthBits = std::stoul(bits.substr(sizeBits, 4), nullptr, 2) + 1;
    const std::size_t heightBits = std::stoul(bits.substr(sizeBits + 4, 4), nullptr, 2) + 1;
    const std::size_t rest = sizeBits + 8 + widthBits + heightBits;
    const std::size_t trailing = bits.find_last_of('1');
    std::string rewritten = bits.substr(0, sizeBits) + "1111" "1111" + binary(width - 1, 16) +
                            binary(height - 1, 16) + bits.substr(rest, trailing - rest) + "1";
    rewritten.append((8 - rewritten.size() % 8) % 8, '0');
    return bytesOfBits(rewritten);
}

// An AVIF of one image without alpha, its AV1 data in its mdat box last,
// and that data.
struct PlainAvif {
    FileBytes file;
    std::size_t dataAt = 0;
    FileBytes data;
};

PlainAvif plainAvif() {
    PlainAvif avif;
    avif.file = heif_files::writeHeif(describe(Codec::Av1, webp_tiff_files::rgbaPattern(64, 48, false), false));
    const std::optional<HeifItems> items = readHeifItems(viewOf(avif.file));
    if (!items || items->size() != 1 || items->begin()->second.dataExtents.size() != 1) return {};
    const ByteView data = items->begin()->second.dataExtents[0];
    avif.dataAt = static_cast<std::size_t>(data.data - avif.file.data());
    avif.data.assign(data.data, data.data + data.size);
    return avif;
}

// The file with other AV1 data in place of its own: the data's length in
// iloc (its one extent's, in 32 bits) and the mdat box's size follow it.
FileBytes withData(const PlainAvif& avif, const FileBytes& data) {
    FileBytes file(avif.file.begin(), avif.file.begin() + std::ptrdiff_t(avif.dataAt));
    const FileBytes length = big32(std::uint32_t(avif.data.size()));
    const auto location =
        std::search(file.begin() + std::ptrdiff_t(offsetOf(file, "iloc")), file.end(), length.begin(), length.end());
    const std::size_t mdat = offsetOf(file, "mdat");
    if (location == file.end() || mdat < 4) return {};
    putBig32(file, static_cast<std::size_t>(location - file.begin()), std::uint32_t(data.size()));
    putBig32(file, mdat - 4, std::uint32_t(8 + data.size()));
    return file + data;
}

// What standard error receives while the call runs.
template <typename Call>
std::string stderrOf(Call call) {
    testing::internal::CaptureStderr();
    call();
    return testing::internal::GetCapturedStderr();
}

// libheif's own dav1d decoder leaves dav1d's log on, which prints its
// complaints on damaged AV1 data to standard error, where squarepic-cli's
// users see them. The program's decoder refuses the same files without a
// word.
TEST_F(HeifDecoder, DamagedAv1DataIsRefusedWithoutAWord) {
    const PlainAvif avif = plainAvif();
    ASSERT_FALSE(avif.file.empty());
    // The first decode initialises libheif for the rest of the process,
    // with its own decoders beside the program's.
    ASSERT_TRUE(decodeHeif(viewOf(avif.file)));
    const std::vector<Obu> obus = obusOf(avif.data);
    const auto sequence =
        std::find_if(obus.begin(), obus.end(), [](const Obu& o) { return o.type == sequenceHeaderObu; });
    const auto frame = std::find_if(obus.begin(), obus.end(), [](const Obu& o) { return o.type == frameObu; });
    ASSERT_TRUE(sequence != obus.end() && frame != obus.end());

    // Damage that libheif's own reading of the AV1 data lets through to
    // the decoder: a profile beyond the three there are; a frame of two
    // bytes, its size field saying so.
    FileBytes badProfile = avif.data;
    badProfile[sequence->payload] |= 0xE0;
    const FileBytes frameCut =
        FileBytes(avif.data.begin(), avif.data.begin() + std::ptrdiff_t(frame->sizeField)) + FileBytes{2} +
        FileBytes(avif.data.begin() + std::ptrdiff_t(frame->payload),
                  avif.data.begin() + std::ptrdiff_t(frame->payload + 2)) +
        FileBytes(avif.data.begin() + std::ptrdiff_t(frame->end), avif.data.end());
    const struct {
        const char* what;
        FileBytes data;
    } cases[] = {{"sequence profile 7", badProfile}, {"a frame cut to two bytes", frameCut}};

    for (const auto& c : cases) {
        const FileBytes file = withData(avif, c.data);
        ASSERT_FALSE(file.empty()) << c.what;
        EXPECT_NE(stderrOf([&] { EXPECT_TRUE(libheifBgra(file).empty()); }), "") << c.what;
        EXPECT_EQ(stderrOf([&] {
                      EXPECT_FALSE(decodeHeif(viewOf(file)));
                      EXPECT_FALSE(decodePicture(viewOf(file)));
                  }),
                  "")
            << c.what;
    }
}

// The AV1 sequence header, not the ispe, sizes the frame dav1d allocates.
// A 64 x 48 picture whose header declares 8192 x 8192 frames cost 668 MiB
// and 2.7 s before the program's decoder held its frames to the file's
// largest item; one declaring 32768 x 16384 frames, 2^29 pixels, is within
// the bound of libheif's own dav1d decoder (2^30), which takes over a
// second and 1.9 GB on it. Both are refused before dav1d allocates the
// frame, as the data could not fill it anyway.
TEST_F(HeifDecoder, AnAv1FrameBeyondTheItemsSizeIsRefused) {
    const PlainAvif avif = plainAvif();
    ASSERT_FALSE(avif.file.empty());
    ASSERT_TRUE(decodeHeif(viewOf(avif.file)));
    const std::vector<Obu> obus = obusOf(avif.data);
    const auto sequence =
        std::find_if(obus.begin(), obus.end(), [](const Obu& o) { return o.type == sequenceHeaderObu; });
    ASSERT_NE(sequence, obus.end());
    const FileBytes payload(avif.data.begin() + std::ptrdiff_t(sequence->payload),
                            avif.data.begin() + std::ptrdiff_t(sequence->end));
    ASSERT_FALSE(declaringFrame(payload, 64, 48).empty()) << "not a reduced still-picture header";

    // The same header declaring the picture's own size still decodes: the
    // rewriting keeps the fields after the size as they were.
    const auto replaced = [&](const FileBytes& header) {
        const FileBytes before(avif.data.begin(), avif.data.begin() + std::ptrdiff_t(sequence->sizeField));
        const FileBytes after(avif.data.begin() + std::ptrdiff_t(sequence->end), avif.data.end());
        return withData(avif, before + FileBytes{std::uint8_t(header.size())} + header + after);
    };
    const std::optional<Picture> honest = decodeHeif(viewOf(replaced(declaringFrame(payload, 64, 48))));
    ASSERT_TRUE(honest);
    EXPECT_EQ(pixelsOf(*honest), libheifBgra(avif.file));

    for (const PictureSize frame : {PictureSize{8192, 8192}, PictureSize{32768, 16384}}) {
        const FileBytes huge = replaced(declaringFrame(payload, std::uint32_t(frame.width), std::uint32_t(frame.height)));
        EXPECT_FALSE(decodeHeif(viewOf(huge))) << frame.width;
        EXPECT_FALSE(decodePicture(viewOf(huge))) << frame.width;
    }
}


}  // namespace
