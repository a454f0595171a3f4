// Writes the seed corpus of the fuzz targets: small, valid files of every
// kind and variant, made by the same builders as the tests' fixtures.
// usage: make_fuzz_seeds FOLDER

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/bmp_icon_files.h"
#include "support/gif_pcx_files.h"
#include "support/heif_boxes.h"
#include "support/heif_files.h"
#include "support/jpeg_png_files.h"
#include "support/metadata_files.h"
#include "support/webp_tiff_files.h"

namespace {

namespace fs = std::filesystem;
using Bytes8 = std::vector<std::uint8_t>;

// A seed's file goes into the folder named by target and is called target, a dash and name, so
// name only has to be unique within one target; bytes are written out unchanged.
struct Seed {
    const char* target;
    std::string name;
    Bytes8 bytes;
};

// Six seeds: one per bit count 1, 4, 8, 24 and 32, plus a second 8-bit file with the larger
// header.
std::vector<Seed> bmpSeeds() {
    std::vector<Seed> seeds;
    for (std::uint16_t bits : {1, 4, 8, 24, 32}) {
        bmp_icon_files::BmpDescription d;
        d.width = 7;
        // Only the 24-bit seed gets a negative height, which in a BMP marks rows stored top-down,
        // so both row orders have a seed.
        d.height = bits == 24 ? -5 : 5;
        d.bitCount = bits;
        if (bits <= 8) {
            // Indexed depths get a full palette of 2^bits entries (2, 16 or 256), and the index
            // pattern draws only from that range.
            d.palette = bmp_icon_files::distinctPalette(std::size_t(1) << bits);
            d.pixels = bmp_icon_files::indexPattern(7, 5, 1u << bits);
        } else {
            d.pixels = bmp_icon_files::colourPattern(7, 5);
        }
        seeds.push_back({"bmp", "bits" + std::to_string(bits), bmp_icon_files::writeBmp(d)});
        // The V5 seed reuses d after it has been written, so it differs from bits8 only in the
        // header size.
        if (bits == 8) {
            d.infoHeaderSize = 124;  // the V5 header many editors write
            seeds.push_back({"bmp", "v5-bits8", bmp_icon_files::writeBmp(d)});
        }
    }
    return seeds;
}

// Wraps an image in an otherwise default directory entry.
bmp_icon_files::IconEntryDescription entryOf(bmp_icon_files::IconImageDescription image) {
    bmp_icon_files::IconEntryDescription entry;
    entry.image = std::move(image);
    return entry;
}

// Five two-entry files (16×16 and 32×32 at each bit count) and one file whose single entry is a
// PNG.
std::vector<Seed> iconSeeds() {
    std::vector<Seed> seeds;
    for (std::uint16_t bits : {1, 4, 8, 24, 32}) {
        bmp_icon_files::IconFileDescription file;
        // Type 2 is the cursor form of the format and 1 the icon form, so only the 8-bit seed is a
        // cursor.
        file.type = bits == 8 ? 2 : 1;
        file.entries.push_back(entryOf(bmp_icon_files::patternedIconImage(16, 16, bits)));
        file.entries.push_back(entryOf(bmp_icon_files::patternedIconImage(32, 32, bits)));
        seeds.push_back({"icon", "bits" + std::to_string(bits), bmp_icon_files::writeIconFile(file)});
    }
    jpeg_png_files::PngDescription png;
    png.width = png.height = 16;
    bmp_icon_files::IconFileDescription withPng;
    bmp_icon_files::IconImageDescription image;
    // The PNG is a default description except for its 16×16 size.
    image.png = jpeg_png_files::writePng(png);
    withPng.entries.push_back(entryOf(image));
    seeds.push_back({"icon", "png-entry", bmp_icon_files::writeIconFile(withPng)});
    return seeds;
}

std::vector<Seed> gifSeeds() {
    using namespace gif_pcx_files;
    std::vector<Seed> seeds;
    const std::vector<Rgb> table = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (bool interlaced : {false, true}) {
        GifImage image;
        image.width = 13;
        image.height = 11;
        image.indices = noiseIndices(13 * 11, 4, interlaced ? 2 : 1);
        image.interlaced = interlaced;
        // Only the interlaced seed carries a local colour table, so global-only and local-table
        // files both appear.
        if (interlaced) image.localTable = table;
        GifWriter writer(16, 12, table);
        writer.application().comment("seed").graphicControl(5, 1).image(image).trailer();
        seeds.push_back({"gif", interlaced ? "interlaced" : "plain", writer.bytes()});
    }
    // A 96×96 picture whose indices use all 256 entries of a grey table, so the full table is
    // reached.
    GifImage big;
    big.width = big.height = 96;
    big.indices = noiseIndices(96 * 96, 256, 3);
    std::vector<Rgb> grey(256);
    for (int i = 0; i < 256; ++i) grey[i] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
    seeds.push_back({"gif", "full-table", GifWriter(96, 96, grey).image(big).trailer().bytes()});
    // The same picture again, with only the declared minimum code size changed to 11.
    big.minimumCodeSize = 11;
    seeds.push_back({"gif", "code-size-11", GifWriter(96, 96, grey).image(big).trailer().bytes()});
    return seeds;
}

std::vector<Seed> pcxSeeds() {
    using namespace gif_pcx_files;
    std::vector<Seed> seeds;
    // PCX width is xMax + 1 from a zero origin: 9 pixels here, in 10 bytes a line, and yMax 5
    // gives the 6 lines filled below.
    PcxFile eight;
    eight.xMax = 8;
    eight.yMax = 5;
    eight.bytesPerLine = 10;
    for (int y = 0; y < 6; ++y) eight.scanLines.push_back(noiseIndices(10, 256, y));
    eight.palette.assign(256, {10, 20, 30});
    seeds.push_back({"pcx", "eight", pcxFile(eight)});
    // 1-bit lines: xMax 19 gives 20 pixels, which need 3 bytes but get 4 a line; yMax 3 gives 4
    // lines.
    PcxFile one;
    one.version = 3;
    one.bitsPerPixel = 1;
    one.xMax = 19;
    one.yMax = 3;
    one.bytesPerLine = 4;
    for (int y = 0; y < 4; ++y) one.scanLines.push_back(noiseIndices(4, 256, 10 + y));
    seeds.push_back({"pcx", "one", pcxFile(one)});
    return seeds;
}

// Eight seeds, jpeg0 to jpeg7: every colour model, first baseline (even n) then progressive (odd
// n).
std::vector<Seed> jpegSeeds() {
    using namespace jpeg_png_files;
    std::vector<Seed> seeds;
    int n = 0;
    for (JpegColours colours : {JpegColours::Ycc, JpegColours::Grey, JpegColours::Cmyk, JpegColours::Ycck}) {
        for (bool progressive : {false, true}) {
            JpegDescription d;
            d.width = 19;
            d.height = 13;
            d.colours = colours;
            d.progressive = progressive;
            seeds.push_back({"jpeg", "jpeg" + std::to_string(n++), writeJpeg(d)});
        }
    }
    return seeds;
}

// A small picture's signature and header chunk, then a chunk of type that
// claims a gigabyte: the file a reader must refuse without allocating.
Bytes8 pngWithClaimedChunk(const std::string& type) {
    using namespace jpeg_png_files;
    // The cut keeps everything up to the end of the header chunk; 12 counts the length, type and
    // CRC fields around its data.
    const FileBytes file = writePng(PngDescription{});
    const PngChunk header = firstChunk(file, "IHDR");
    Bytes8 out(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(header.offset + 12 + header.length));
    // Big-endian length 0x40000000, that is 1,073,741,824 bytes, while only 16 filler bytes follow
    // the type.
    for (const std::uint8_t byte : Bytes8{0x40, 0x00, 0x00, 0x00}) out.push_back(byte);
    out.insert(out.end(), type.begin(), type.end());
    out.resize(out.size() + 16, 'x');
    return out;
}

// Each colour model yields an 8-bit and a 16-bit seed, then six truncated chunk seeds, fourteen in
// all.
std::vector<Seed> pngSeeds() {
    using namespace jpeg_png_files;
    std::vector<Seed> seeds;
    int n = 0;
    for (PngColours colours : {PngColours::Grey, PngColours::GreyAlpha, PngColours::Rgb, PngColours::Rgba}) {
        PngDescription d;
        d.width = 11;
        d.height = 7;
        d.colours = colours;
        // Checked before n grows: GreyAlpha and Rgba are interlaced, Grey and Rgb are not, and
        // each 16-bit copy keeps its pair's setting.
        d.interlaced = n % 2 == 1;
        // One sample per channel per pixel: Rgba gives 11 × 7 × 4 = 308 samples.
        d.samples.assign(std::size_t(11) * 7 * pngChannels(colours), 0);
        for (std::size_t i = 0; i < d.samples.size(); ++i) d.samples[i] = static_cast<std::uint16_t>(i * 37 % 256);
        seeds.push_back({"png", "png" + std::to_string(n++), writePng(d)});
        d.bitDepth = 16;
        for (std::size_t i = 0; i < d.samples.size(); ++i) d.samples[i] = static_cast<std::uint16_t>(i * 4099);
        // n has already grown here, so the first pair is named png0 and png16-1.
        seeds.push_back({"png", "png16-" + std::to_string(n), writePng(d)});
    }
    for (const char* type : {"tEXt", "zTXt", "iTXt", "pCAL", "sCAL", "sPLT"}) {
        seeds.push_back({"png", std::string("claimed-") + type, pngWithClaimedChunk(type)});
    }
    return seeds;
}

std::vector<Seed> webpSeeds() {
    using namespace webp_tiff_files;
    // The second argument true asks the same pattern with alpha, as heifSeeds passes withAlpha
    // there.
    const RgbaPixels opaque = rgbaPattern(19, 13, false);
    const RgbaPixels clear = rgbaPattern(19, 13, true);
    // A frame cut short among whole ones, so the frame reader meets damage after a good first
    // frame.
    AnimationFrame damaged{opaque};
    damaged.cutShort = true;
    return {
        {"webp", "lossless", writeLosslessWebP(clear)},
        {"webp", "lossy", writeLossyWebP(opaque, 70)},
        {"webp", "lossy-alpha", writeLossyWebP(clear, 70)},
        {"webp", "animated", writeAnimatedWebP({clear, opaque})},
        {"webp", "animated-turned-p3",
         writeAnimatedWebPWith({AnimationFrame{clear}, AnimationFrame{opaque}}, 19, 13,
                               metadata_files::rgbProfile(metadata_files::RgbSpace::DisplayP3),
                               metadata_files::exifWithOrientation(6, false))},
        {"webp", "animated-damaged", writeAnimatedWebP({AnimationFrame{clear}, damaged}, 19, 13)},
    };
}

// Five colour models by five compressions, less JPEG for the three models it skips: 22 seeds.
std::vector<Seed> tiffSeeds() {
    using namespace webp_tiff_files;
    std::vector<Seed> seeds;
    int n = 0;
    for (TiffColours colours : {TiffColours::Grey, TiffColours::GreyAlpha, TiffColours::Rgb, TiffColours::Rgba,
                                TiffColours::Palette}) {
        for (TiffCompression compression : {TiffCompression::None, TiffCompression::Lzw, TiffCompression::Deflate,
                                            TiffCompression::PackBits, TiffCompression::Jpeg}) {
            if (compression == TiffCompression::Jpeg && colours != TiffColours::Rgb && colours != TiffColours::Grey) {
                // n does not grow for a skipped pair, so the variation pattern follows written
                // seeds only.
                continue;  // JPEG takes one or three samples
            }
            TiffDescription d;
            d.width = 21;
            d.height = 11;
            d.colours = colours;
            d.compression = compression;
            // Tiling, byte order and BigTIFF follow n modulo 3, 4 and 5, so they combine
            // differently across seeds.
            d.tiled = n % 3 == 1;
            d.bigEndian = n % 4 == 2;
            d.bigTiff = n % 5 == 3;
            // E.g. Grey with LZW (n = 1) gets 16 here, then 12 below; Grey with PackBits (n = 3)
            // keeps 16, since 3 % 3 is 0.
            d.bitsPerSample = colours != TiffColours::Palette && compression != TiffCompression::Jpeg && n % 2 ? 16 : 8;
            // Grey in 12 bits, which the decoder reads itself, every other
            // time in tiles.
            if (colours == TiffColours::Grey && compression != TiffCompression::Jpeg && n % 3 != 0) d.bitsPerSample = 12;
            const int channels = tiffChannels(colours);
            // One byte per sample value, width × height × channels of them: Rgb gives 21 × 11 × 3
            // = 693.
            for (int i = 0; i < d.width * d.height * channels; ++i) d.samples.push_back(std::uint8_t(i * 29));
            if (colours == TiffColours::Palette) {
                // 768 bytes: three runs of 256 palette values.
                for (int i = 0; i < 3 * 256; ++i) d.palette.push_back(std::uint8_t(i * 7));
            }
            seeds.push_back({"tiff", "tiff" + std::to_string(n++), writeTiff(d)});
        }
    }
    return seeds;
}

// HEIC and AVIF, with alpha, a rotation, a profile and the lossless form
// among them, so that every box the decoder meets has a seed.
// A grid of one HEVC tile, honest, and once with each construction that the
// standard and libheif could read two ways.
std::vector<Seed> gridSeeds() {
    using namespace heif_boxes;
    heif_files::HeifDescription single;
    single.pixels = webp_tiff_files::rgbaPattern(64, 48, false);
    // The grid reuses the coded tile of a plain 64×48 file; without one, no grid seeds are made at
    // all.
    const std::optional<HevcTile> tile = hevcTileOf(heif_files::writeHeif(single));
    if (!tile) return {};
    // One row and one column, the tile and the output both 64×48, so the grid matches its single
    // tile.
    const GridParts honest = gridParts(*tile, {1, 1, {64, 48}, {64, 48}});
    GridParts apart = honest;
    apart.associationsApart = true;
    std::vector<Seed> seeds = {{"heif", "grid", fileOf(honest)}, {"heif", "grid-ipma-apart", fileOf(apart)}};
    int number = 0;
    for (const Construction& construction : constructionsReadTwoWays()) {
        GridParts parts = honest;
        construction.change(parts);
        // Each construction changes its own copy of the honest parts, numbered from 1.
        seeds.push_back({"heif", "grid-read-two-ways-" + std::to_string(++number), fileOf(parts)});
    }
    return seeds;
}

std::vector<Seed> heifSeeds() {
    using namespace heif_files;
    // Every described file starts 19×13 at quality 60, with or without alpha.
    const auto seed = [](const char* name, Codec codec, bool withAlpha) {
        HeifDescription d;
        d.codec = codec;
        d.pixels = webp_tiff_files::rgbaPattern(19, 13, withAlpha);
        d.withAlpha = withAlpha;
        d.quality = 60;
        return std::pair<std::string, HeifDescription>(name, d);
    };
    std::vector<std::pair<std::string, HeifDescription>> described = {
        seed("heic", Codec::Hevc, false),
        seed("heic-alpha", Codec::Hevc, true),
        seed("avif", Codec::Av1, false),
        seed("avif-alpha", Codec::Av1, true),
    };
    // back() is avif-alpha at this point, so that seed is the one carrying the Display P3 profile.
    described.back().second.profile = metadata_files::rgbProfile(metadata_files::RgbSpace::DisplayP3);
    described.push_back(seed("heic-turned", Codec::Hevc, false));
    described.back().second.orientation = 7;
    described.push_back(seed("avif-12-bit-alpha", Codec::Av1, true));
    described.back().second.bitDepth = 12;
    described.push_back(seed("avif-lossless", Codec::Av1, true));
    described.back().second.lossless = true;
    // A big-endian TIFF header pointing to offset 8, where two zero bytes count an empty
    // directory.
    described.back().second.exif = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0};
    std::vector<Seed> seeds;
    for (const auto& [name, description] : described) seeds.push_back({"heif", name, writeHeif(description)});
    for (Seed& seed : gridSeeds()) seeds.push_back(std::move(seed));
    return seeds;
}

void write(const fs::path& path, const Bytes8& bytes) {
    // Opening with std::ofstream's default mode replaces any file already at path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly one argument, the output folder; anything else prints the usage and exits with 2.
    if (argc != 2) {
        std::fputs("usage: make_fuzz_seeds FOLDER\n", stderr);
        return 2;
    }
    const fs::path folder = argv[1];
    std::vector<Seed> seeds;
    // Seeds are gathered kind by kind in this order before anything is written.
    for (auto make : {bmpSeeds, iconSeeds, gifSeeds, pcxSeeds, jpegSeeds, pngSeeds, webpSeeds, tiffSeeds, heifSeeds}) {
        for (Seed& seed : make()) seeds.push_back(std::move(seed));
    }
    for (const Seed& seed : seeds) {
        // Each seed serves its decoder's target and the target that loads any
        // bytes; GIF seeds also serve the animation's frame reader, HEIF
        // seeds the gate's comparison with libheif.
        std::vector<std::string> targets = {seed.target, "load"};
        if (targets.front() == "gif") targets.push_back("gif_frames");
        if (targets.front() == "heif") targets.push_back("heif_gate");
        for (const std::string& target : targets) {
            fs::create_directories(folder / target);
            // E.g. the gif seed "plain" is written as gif-plain into gif, load and gif_frames.
            write(folder / target / (std::string(seed.target) + "-" + seed.name), seed.bytes);
        }
    }
    // Counts seeds, not files: most seeds are written to two or three folders.
    std::printf("%zu seeds written\n", seeds.size());
    return 0;
}
