// Writes the pictures of the batch benchmark into three folders:
// PICTURES gets 200 of them, 180 JPEGs of 12 megapixels (4000 x 3000 and
// 3000 x 4000, qualities 85 to 94) and 20 PNGs of 2000 x 1500 with alpha;
// HUGE gets one black PNG of 16384 x 16384 (2^28 pixels) among 20 small
// JPEGs; JPEGS gets 60 of the 12-megapixel JPEGs alone.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_pictures.h"
#include "support/jpeg_png_files.h"

namespace {

void write(const std::filesystem::path& path, const bench_pictures::FileBytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string numbered(const char* stem, int i, const char* extension) {
    char name[64];
    std::snprintf(name, sizeof name, "%s-%03d%s", stem, i, extension);
    return name;
}

// Ten distinct 12-megapixel JPEGs, each written under copies names: a copy
// costs as much to decode as the original.
void writePhotos(const std::filesystem::path& folder, int copies) {
    std::filesystem::create_directories(folder);
    for (int variant = 0; variant < 10; ++variant) {
        const bool landscape = variant % 2 == 0;
        const bench_pictures::FileBytes photo =
            bench_pictures::jpeg(landscape ? 4000 : 3000, landscape ? 3000 : 4000, 85 + variant);
        for (int copy = 0; copy < copies; ++copy) {
            write(folder / numbered("photo", copy * 10 + variant, ".jpg"), photo);
        }
    }
}

void writePictures(const std::filesystem::path& folder) {
    writePhotos(folder, 18);
    const bench_pictures::FileBytes png = bench_pictures::png(2000, 1500);
    for (int i = 0; i < 20; ++i) write(folder / numbered("graphic", i, ".png"), png);
}

void writeHuge(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    write(folder / "huge.png", jpeg_png_files::writeBlackPng(16384, 16384));
    const bench_pictures::FileBytes small = bench_pictures::jpeg(1600, 1200);
    for (int i = 0; i < 20; ++i) write(folder / numbered("small", i, ".jpg"), small);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: bench_batch_inputs PICTURES HUGE JPEGS\n", stderr);
        return 2;
    }
    writePictures(argv[1]);
    writeHuge(argv[2]);
    writePhotos(argv[3], 6);
    return 0;
}
