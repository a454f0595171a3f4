// Writes HEIC and AVIF files made by the tests' encoder into a folder, for
// test runs whose libheif has decoders only (the cross-built Windows one):
// made on a Linux build machine, read there as files.
// usage: make_heif_fixtures FOLDER

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/heif_boxes.h"
#include "support/heif_files.h"

namespace {

namespace fs = std::filesystem;
using heif_files::Codec;
using heif_files::HeifDescription;

struct Fixture {
    const char* name;
    Codec codec;
    bool withAlpha;
    bool lossless;
    int orientation;
};

// Each of the pattern webp_tiff_files::rgbaPattern draws at 45 x 31.
constexpr Fixture fixtures[] = {
    {"pattern.heic", Codec::Hevc, false, false, 1},
    {"alpha.heic", Codec::Hevc, true, false, 1},
    {"turned.heic", Codec::Hevc, false, false, 6},
    {"pattern.avif", Codec::Av1, false, false, 1},
    {"alpha.avif", Codec::Av1, true, false, 1},
    {"lossless-alpha.avif", Codec::Av1, true, true, 1},
    {"lossless-turned.avif", Codec::Av1, true, true, 6},
};

// A 64 x 64 HEVC tile of the pattern. (libheif writes a smaller picture
// as a larger coded one, cropped.)
std::optional<heif_boxes::HevcTile> patternTile() {
    HeifDescription description;
    description.pixels = webp_tiff_files::rgbaPattern(64, 64, false);
    return heif_boxes::hevcTileOf(heif_files::writeHeif(description));
}

// A phone's kind of HEIC in small: a 128 x 64 grid of two tiles side by
// side, which libheif decodes on threads of its own; and a grid of that
// canvas with one tile, which leaves its right half uncovered. Empty when
// no tile is made.
std::vector<std::uint8_t> gridFile(int tiles) {
    const std::optional<heif_boxes::HevcTile> tile = patternTile();
    if (!tile) return {};
    const auto columns = static_cast<std::uint8_t>(tiles);
    return heif_boxes::fileOf(heif_boxes::gridParts(std::vector<heif_boxes::HevcTile>(tiles, *tile),
                                                    {1, columns, {128, 64}, {128, 64}}));
}

void write(const fs::path& path, const std::vector<std::uint8_t>& file) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_heif_fixtures FOLDER\n", stderr);
        return 2;
    }
    const fs::path folder = argv[1];
    fs::create_directories(folder);
    for (const Fixture& fixture : fixtures) {
        HeifDescription description;
        description.codec = fixture.codec;
        description.pixels = webp_tiff_files::rgbaPattern(45, 31, fixture.withAlpha);
        description.withAlpha = fixture.withAlpha;
        description.lossless = fixture.lossless;
        description.orientation = fixture.orientation;
        write(folder / fixture.name, heif_files::writeHeif(description));
    }
    write(folder / "grid.heic", gridFile(2));
    write(folder / "uncovered-grid.heic", gridFile(1));
    std::printf("%zu fixtures written to %s\n", std::size(fixtures) + 2, folder.string().c_str());
    return 0;
}
