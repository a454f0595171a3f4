// Writes a set of hostile HEIC and AVIF files into a folder, beside two
// honest ones, for bench/hostile_heif to time and weigh the decode of each:
// - frames far larger than the items' headers say (a 4096 x 4096 HEVC frame
//   and a 2048 x 2048 AV1 one, each under an ispe of 64 x 64), once more
//   with the HEVC data's NAL lengths declared as 2 bytes;
// - a grid, once with each construction that the standard and libheif
//   could read two ways;
// - a megabyte of repeated ipma entries for one item, the shape that once
//   made the gate read the item's data once an entry.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/heif_boxes.h"
#include "support/heif_files.h"

namespace {

using heif_boxes::FileBytes;
using heif_boxes::operator+;
namespace fs = std::filesystem;

void write(const fs::path& path, const FileBytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

FileBytes flatHeif(heif_files::Codec codec, int side) {
    heif_files::HeifDescription description;
    description.codec = codec;
    description.pixels.width = description.pixels.height = side;
    description.pixels.samples.assign(std::size_t(side) * std::size_t(side) * 4, 128);
    return heif_files::writeHeif(description);
}

// Every ispe of the file made to say width x height.
FileBytes withExtents(FileBytes file, std::uint32_t width, std::uint32_t height) {
    const char type[] = "ispe";
    for (auto at = file.begin(); (at = std::search(at, file.end(), type, type + 4)) != file.end(); at += 4) {
        const std::size_t fields = std::size_t(at - file.begin()) + 8;  // after the type, version and flags
        const FileBytes size = heif_boxes::big32(width) + heif_boxes::big32(height);
        std::copy(size.begin(), size.end(), file.begin() + std::ptrdiff_t(fields));
    }
    return file;
}

// The hvcC's NAL length size, in the low bits of its payload's byte 21,
// made 2 bytes.
FileBytes withTwoByteLengths(FileBytes file) {
    const char type[] = "hvcC";
    const auto at = std::search(file.begin(), file.end(), type, type + 4);
    if (at != file.end()) at[4 + 21] = static_cast<std::uint8_t>((at[4 + 21] & 0xFC) | 1);
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: bench_hostile_heif FOLDER\n", stderr);
        return 2;
    }
    using namespace heif_boxes;
    const fs::path folder = argv[1];
    fs::create_directories(folder);

    const FileBytes smallHeic = flatHeif(heif_files::Codec::Hevc, 64);
    write(folder / "honest-64.heic", smallHeic);
    write(folder / "honest-64.avif", flatHeif(heif_files::Codec::Av1, 64));

    const FileBytes bigHeic = withExtents(flatHeif(heif_files::Codec::Hevc, 4096), 64, 64);
    write(folder / "hevc-frame-4096-in-64.heic", bigHeic);
    write(folder / "hevc-frame-4096-in-64-lengths-2.heic", withTwoByteLengths(bigHeic));
    write(folder / "av1-frame-2048-in-64.avif", withExtents(flatHeif(heif_files::Codec::Av1, 2048), 64, 64));

    const std::optional<HevcTile> tile = hevcTileOf(smallHeic);
    if (!tile) {
        std::fputs("bench_hostile_heif: the HEVC tile could not be read\n", stderr);
        return 1;
    }
    const GridParts honest = gridParts(*tile, {1, 1, {64, 64}, {64, 64}});
    write(folder / "honest-grid.heic", fileOf(honest));
    int number = 0;
    for (const Construction& construction : constructionsReadTwoWays()) {
        GridParts parts = honest;
        construction.change(parts);
        write(folder / ("grid-read-two-ways-" + std::to_string(++number) + ".heic"), fileOf(parts));
    }

    GridParts repeated = honest;
    repeated.associations.assign(1 << 18, association(1, {0x81, 0x02}));
    write(folder / "ipma-repeated-1mb.heic", fileOf(repeated));
    return 0;
}
