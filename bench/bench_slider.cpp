// Drags the slider over camera-sized pictures through the real action path:
// a drop onto the window, then the slider from 10 to 420 in steps of 10,
// each step calling applySliderSize behind a fake host, as the window does.
// Prints the drop (until the first preview is shown: a reduced decode, or
// a HEIC's thumbnail, where the picture has one, while the exact decode
// goes on), the first step (which waits for the exact decode), the median
// and the largest of the later steps, the first step without the drop's
// decode (the file touched in between), the later steps of the JPEG in
// each fit with the preview painted, a peer's decode of the same file (the
// library's bare decode, or heif-convert's whole run for the HEIC), and
// the process's peak memory against the size of the decoded picture. A
// benchmark, not a test.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "actions/actions.h"
#include "bench/bare_decoders.h"
#include "bench/bench_pictures.h"
#include "support/heif_boxes.h"
#include "support/heif_files.h"
#include "support/fake_host.h"
#include "window/controls.h"
#include "window/picture_box.h"
#include "window/preview_menu.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsOf(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A memory field of this process's status in MiB: VmHWM, the kernel's
// high-water mark of resident memory, or VmRSS, what is resident now.
double memoryMiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024.0;
    }
    return 0;
}

// Lets the high-water mark start again from the memory in use now.
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

void moveSliderTo(std::int32_t position) { sliderScrolled(ScrollCode::ThumbTrack, position); }

struct Drag {
    double drop = 0;
    double first = 0;
    std::vector<double> later;
};

Drag dragOver(const std::string& path) {
    Drag drag;
    drag.drop = millisecondsOf([&] { acceptDroppedFile(Text::copyOf(path)); });
    drag.first = millisecondsOf([] { moveSliderTo(10); });
    for (std::int32_t position = 20; position <= 420; position += 10) {
        drag.later.push_back(millisecondsOf([&] { moveSliderTo(position); }));
    }
    return drag;
}

// A step after the file was touched: the kept source no longer matches, so
// the step decodes the file afresh.
double coldStep(const std::string& path) {
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now());
    return millisecondsOf([] { moveSliderTo(400); });
}

double medianOfThree(const std::function<void()>& work) {
    std::vector<double> times;
    for (int run = 0; run < 3; ++run) times.push_back(millisecondsOf(work));
    std::sort(times.begin(), times.end());
    return times[1];
}

// What the program's decode is set beside: a peer's decode of the file at
// path, whose bytes are file; its median time of three.
struct Peer {
    const char* name;
    std::function<double(const std::string& path, const bench_pictures::FileBytes& file)> milliseconds;
};

Peer bareDecodePeer(bool (*decode)(ByteView)) {
    return {"bare decode of the file", [decode](const std::string&, const bench_pictures::FileBytes& file) {
                return medianOfThree([&] { decode({file.data(), file.size()}); });
            }};
}

// libheif's own converter, a whole process, to raw YUV.
Peer heifConvertPeer() {
    return {"heif-convert to y4m", [](const std::string& path, const bench_pictures::FileBytes&) {
                const std::string command = "heif-convert --quiet '" + path + "' '" + path + ".y4m' >/dev/null 2>&1";
                bool ran = true;
                const double time = medianOfThree([&] { ran = ran && std::system(command.c_str()) == 0; });
                std::filesystem::remove(path + ".y4m");
                return ran ? time : 0.0;
            }};
}

void report(const char* name, const std::string& path, bench_pictures::FileBytes file, double decodedMiB,
            const Peer& peer) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    const double bare = peer.milliseconds(path, file);
    file = {};
    file.shrink_to_fit();

    const double before = memoryMiB("VmRSS");
    resetPeakMemory();
    const Drag drag = dragOver(path);
    const double peak = memoryMiB("VmHWM");
    const double cold = coldStep(path);

    std::vector<double> later = drag.later;
    std::sort(later.begin(), later.end());
    std::printf("%s\n", name);
    std::printf("  %-32s %8.1f ms\n", peer.name, bare);
    std::printf("  drop to first preview            %8.1f ms\n", drag.drop);
    std::printf("  drop to first square (to 10)     %8.1f ms  (%.2f x the peer)\n", drag.drop + drag.first,
                (drag.drop + drag.first) / bare);
    std::printf("  later steps, median of %zu       %8.1f ms\n", later.size(), later[later.size() / 2]);
    std::printf("  later steps, largest            %8.1f ms\n", later.back());
    std::printf("  step after the file was touched %8.1f ms  (%.2f x the peer)\n", cold, cold / bare);
    std::printf("  peak memory during the drag     %8.1f MiB above the %.1f MiB before it;"
                " decoded picture %.1f MiB\n",
                peak - before, before, decodedMiB);
}

// The slider's later steps in each fit, each step painting the preview as a
// front end does after it: a crop or a pad is drawn there, from the
// picture the preview holds, where a stretch shows the square made.
void reportFits(const std::string& path) {
    struct Choice {
        const char* name;
        std::vector<PreviewMenuItem> items;
    };
    const Choice choices[] = {
        {"stretch", {PreviewMenuItem::Stretch}},
        {"crop", {PreviewMenuItem::Crop}},
        {"pad on white", {PreviewMenuItem::Pad, PreviewMenuItem::White}},
        {"pad on blur", {PreviewMenuItem::Pad, PreviewMenuItem::Blur}},
    };
    std::optional<Raster> preview = Raster::create(418, 418);
    if (!preview) return;
    std::printf("  later steps with the preview painted, median of each fit:\n");
    for (const Choice& choice : choices) {
        // Dropped and squared in stretch first, which waits for the exact
        // decode, so that every fit's steps draw from the exact picture.
        choosePreviewItem(PreviewMenuItem::Stretch);
        acceptDroppedFile(Text::copyOf(path));
        moveSliderTo(10);
        for (const PreviewMenuItem item : choice.items) choosePreviewItem(item);
        std::vector<double> steps;
        for (std::int32_t position = 20; position <= 420; position += 10) {
            steps.push_back(millisecondsOf([&] {
                moveSliderTo(position);
                previewPictureBox().paint(*preview);
            }));
        }
        std::sort(steps.begin(), steps.end());
        std::printf("    %-14s %8.1f ms\n", choice.name, steps[steps.size() / 2]);
    }
}

// The part of a photograph-like picture of width x height pixels that
// begins at left, top, with its sides given.
heif_files::RgbaPixels photoPart(std::int32_t width, std::int32_t height, std::int32_t left, std::int32_t top,
                                 std::int32_t partWidth, std::int32_t partHeight) {
    heif_files::RgbaPixels part;
    part.width = partWidth;
    part.height = partHeight;
    part.samples.resize(std::size_t(partWidth) * std::size_t(partHeight) * 4);
    for (std::size_t i = 0; i < part.samples.size(); i += 4) {
        const std::size_t pixel = i / 4;
        const auto x = static_cast<std::uint32_t>(left + std::int32_t(pixel % std::size_t(partWidth)));
        const auto y = static_cast<std::uint32_t>(top + std::int32_t(pixel / std::size_t(partWidth)));
        part.samples[i] = static_cast<std::uint8_t>(std::min<std::uint32_t>(x * 255 / width, 255));
        part.samples[i + 1] = static_cast<std::uint8_t>(std::min<std::uint32_t>(y * 255 / height, 255));
        part.samples[i + 2] = static_cast<std::uint8_t>((x ^ y) & 0x3F);
        part.samples[i + 3] = 255;
    }
    return part;
}

// A photograph-like HEIC as x265 writes it through libheif, with a
// thumbnail of 320 pixels on its longer side, as phones write one.
bench_pictures::FileBytes heic(std::int32_t width, std::int32_t height) {
    heif_files::HeifDescription description;
    description.thumbnailSide = 320;
    description.pixels = photoPart(width, height, 0, 0, width, height);
    return heif_files::writeHeif(description);
}

// The same photograph as phones write it: a grid of 512 x 512 tiles, each
// coded apart, the grid's canvas cutting the last row and column.
bench_pictures::FileBytes gridHeic(std::int32_t width, std::int32_t height) {
    constexpr std::int32_t tileSide = 512;
    const std::int32_t columns = (width + tileSide - 1) / tileSide;
    const std::int32_t rows = (height + tileSide - 1) / tileSide;
    std::vector<heif_boxes::HevcTile> tiles;
    for (std::int32_t row = 0; row < rows; ++row) {
        for (std::int32_t column = 0; column < columns; ++column) {
            heif_files::HeifDescription description;
            description.pixels = photoPart(width, height, column * tileSide, row * tileSide, tileSide, tileSide);
            std::optional<heif_boxes::HevcTile> tile = heif_boxes::hevcTileOf(heif_files::writeHeif(description));
            if (!tile) return {};
            tiles.push_back(std::move(*tile));
        }
    }
    const PictureSize canvas{width, height};
    return heif_boxes::fileOf(heif_boxes::gridParts(
        tiles, {std::uint8_t(rows), std::uint8_t(columns), canvas, canvas}));
}

// Each picture in a process of its own, so that its peak memory is its own.
void reportInChild(const std::function<void()>& work) {
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        FakeHost& host = freshFakeHost();
        openWindow(host, actionHandlers());
        work();
        std::fflush(stdout);
        std::_Exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

}  // namespace

int main() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "squarepic-bench-slider";
    std::filesystem::create_directories(folder);
    reportInChild([&] {
        report("JPEG 6000 x 4000 q90", (folder / "photo.jpg").string(), bench_pictures::jpeg(6000, 4000),
               6000 * 4000 * 3 / 1048576.0, bareDecodePeer(bareJpegDecode));
        reportFits((folder / "photo.jpg").string());
    });
    reportInChild([&] {
        report("PNG 4000 x 3000 RGBA", (folder / "alpha.png").string(), bench_pictures::png(4000, 3000),
               4000 * 3000 * 4 / 1048576.0, bareDecodePeer(barePngDecode));
    });
    reportInChild([&] {
        report("HEIC 4032 x 3024 (x265, one coded image, a 320 x 240 thumbnail)", (folder / "photo.heic").string(), heic(4032, 3024),
               4032 * 3024 * 4 / 1048576.0, heifConvertPeer());
    });
    reportInChild([&] {
        report("HEIC 4032 x 3024 (x265, a grid of 48 tiles of 512 x 512)", (folder / "grid.heic").string(),
               gridHeic(4032, 3024), 4032 * 3024 * 4 / 1048576.0, heifConvertPeer());
    });
    std::filesystem::remove_all(folder);
    return 0;
}
