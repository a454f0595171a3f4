// One file of a batch on its way to a square, in the test's own process.

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cli/batch.h"
#include "cli/batch_square.h"
#include "imaging/picture.h"
#include "imaging/raster.h"
#include "refused_allocations.h"
#include "support/bmp_icon_files.h"
#include "support/jpeg_png_files.h"
#include "support/metadata_files.h"
#include "support/webp_tiff_files.h"

namespace {

namespace fs = std::filesystem;

class BatchSquare : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("squarepic-batch-square-" + std::to_string(::getpid()));
        fs::create_directories(folder_ / "in");
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path input(const std::string& name) const { return folder_ / "in" / name; }
    fs::path output(const std::string& name) const { return folder_ / "out" / name; }

    void writeInput(const std::string& name, const bmp_icon_files::FileBytes& bytes) const {
        std::ofstream(input(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // A JPEG of one colour, given as red, green, blue.
    static bmp_icon_files::FileBytes jpegOf(std::int32_t width, std::int32_t height, std::uint8_t red,
                                           std::uint8_t green, std::uint8_t blue) {
        jpeg_png_files::JpegDescription description;
        description.width = width;
        description.height = height;
        for (std::int32_t i = 0; i < width * height; ++i) {
            description.samples.insert(description.samples.end(), {red, green, blue});
        }
        return jpeg_png_files::writeJpeg(description);
    }
    void writeJpeg(const std::string& name, std::int32_t width, std::int32_t height, std::uint8_t red,
                   std::uint8_t green, std::uint8_t blue) const {
        writeInput(name, jpegOf(width, height, red, green, blue));
    }

    // The 8 x 8 square of the input written as first and, while its worker
    // waits for memory that another holds, rewritten as second.
    PreparedSquare squareRewrittenWhileItWaits(const std::string& name, const bmp_icon_files::FileBytes& first,
                                               const bmp_icon_files::FileBytes& second) const {
        writeInput(name, first);
        MemoryBudget budget(1);
        std::optional<MemoryBudget::Reservation> everything(budget.reserve(1));
        PreparedSquare prepared;
        std::thread worker([&] {
            prepared = prepareSquare({input(name), output(name + ".bmp"), {}, {}}, squaresOf(8), budget);
        });
        while (budget.waiting() == 0) std::this_thread::yield();
        writeInput(name, second);
        everything.reset();
        worker.join();
        return prepared;
    }

    static BatchOptions squaresOf(std::int32_t edge) {
        BatchOptions options;
        options.edge = edge;
        return options;
    }

    fs::path folder_;
};

// The stretch of a picture 40,000 pixels wide is shared over the worker
// pool, and every piece of it wants a row of sums far above the limit.
TEST_F(BatchSquare, AFileThatRunsOutOfMemoryFailsAloneAndTheOthersAreWritten) {
    writeInput("a.bmp", bmp_icon_files::solidBitmap(64, 64, 0x00FF0000));
    writeInput("b.bmp", bmp_icon_files::solidBitmap(40000, 40, 0x0000FF00));
    writeInput("c.bmp", bmp_icon_files::solidBitmap(64, 64, 0x000000FF));
    const RefusedAllocations refused(256 * 1024);

    MemoryBudget budget(UINT64_MAX);
    const PreparedSquare wide = prepareSquare({input("b.bmp"), output("b.bmp"), {}, {}}, squaresOf(32), budget);
    EXPECT_EQ(wide.outcome.kind, FileOutcome::Failed);
    EXPECT_EQ(wide.outcome.reason, "out of memory");

    const std::vector<std::string> arguments = {"32", (folder_ / "out").string(), (folder_ / "in").string(),
                                                "--quiet", "--jobs", "1"};
    EXPECT_EQ(runBatch(arguments), 1);
    EXPECT_TRUE(fs::exists(output("a.bmp")));
    EXPECT_FALSE(fs::exists(output("b.bmp")));
    EXPECT_TRUE(fs::exists(output("c.bmp")));
}

// The memory is reserved before the file is read: a file replaced while its
// worker waits for memory is squared as it is once the memory is there.
TEST_F(BatchSquare, TheFileIsReadOnlyOnceItsMemoryIsReserved) {
    const PreparedSquare prepared = squareRewrittenWhileItWaits(
        "photo.bmp", bmp_icon_files::solidBitmap(64, 64, 0x00FF0000), bmp_icon_files::solidBitmap(64, 64, 0x000000FF));

    ASSERT_EQ(prepared.outcome.kind, FileOutcome::Squared);
    const std::unique_ptr<Picture> square = decodePicture(prepared.square.view());
    ASSERT_TRUE(square);
    const std::uint8_t* pixel = square->pixels.data();
    EXPECT_EQ(pixelFromBgr(pixel[0], pixel[1], pixel[2]), pixelFromBgr(0xFF, 0x00, 0x00)) << "the square is blue";
}

// A JPEG decoded at a reduced size is read a piece at a time after its
// memory is reserved; rewritten while its worker waits, it is squared as
// it is once the memory is there, whole.
TEST_F(BatchSquare, AJpegRewrittenWhileItWaitsIsSquaredAsItIsThen) {
    const PreparedSquare prepared =
        squareRewrittenWhileItWaits("photo.jpg", jpegOf(64, 64, 0xFF, 0x00, 0x00), jpegOf(64, 64, 0x00, 0x00, 0xFF));

    ASSERT_EQ(prepared.outcome.kind, FileOutcome::Squared);
    const std::unique_ptr<Picture> square = decodePicture(prepared.square.view());
    ASSERT_TRUE(square);
    const std::uint8_t* pixel = square->pixels.data();
    EXPECT_GT(pixel[0], 0xF0) << "the square is blue";
    EXPECT_LT(pixel[2], 0x10) << "the square is blue";
}

// A TIFF is read whole before its memory is reserved, as libtiff opens it
// to tell its size; rewritten while its worker waits, it is read again and
// squared as it is once the memory is there.
TEST_F(BatchSquare, ATiffRewrittenWhileItWaitsIsSquaredAsItIsThen) {
    // Larger than the start read for the headers.
    const auto tiffOf = [](std::uint8_t red, std::uint8_t blue) {
        return webp_tiff_files::writeTiff(webp_tiff_files::rgbTiffOf(webp_tiff_files::solidRgba(200, 200, red, 0, blue)));
    };
    const PreparedSquare prepared = squareRewrittenWhileItWaits("scan.tif", tiffOf(0xFF, 0x00), tiffOf(0x00, 0xFF));

    ASSERT_EQ(prepared.outcome.kind, FileOutcome::Squared);
    const std::unique_ptr<Picture> square = decodePicture(prepared.square.view());
    ASSERT_TRUE(square);
    const std::uint8_t* pixel = square->pixels.data();
    EXPECT_EQ(pixelFromBgr(pixel[0], pixel[1], pixel[2]), pixelFromBgr(0xFF, 0x00, 0x00)) << "the square is blue";
}

// A JPEG decoded at 1/8 reserves what that decode holds: it goes ahead in
// a budget far below its full decode while another file holds some of it,
// where the exact decode waits for the other file to finish.
TEST_F(BatchSquare, AReducedDecodeReservesOnlyWhatItHolds) {
    writeJpeg("large.jpg", 1600, 1200, 0x40, 0x80, 0xC0);  // 15 MB decoded whole
    for (const bool exact : {false, true}) {
        MemoryBudget budget(std::uint64_t(1) << 20);
        std::optional<MemoryBudget::Reservation> other(budget.reserve(1));
        BatchOptions options = squaresOf(100);
        options.exact = exact;
        std::atomic<bool> done{false};
        PreparedSquare prepared;
        std::thread worker([&] {
            prepared = prepareSquare({input("large.jpg"), output("large.bmp"), {}, {}}, options, budget);
            done = true;
        });
        while (!done && budget.waiting() == 0) std::this_thread::yield();
        EXPECT_EQ(bool(done), !exact) << (exact ? "exact" : "reduced");
        other.reset();
        worker.join();
        EXPECT_EQ(prepared.outcome.kind, FileOutcome::Squared);
    }
}

// Each file reserves what its kind's decode holds: in a budget that the
// still WebP's decode fits while another file holds a byte of it, an
// animation of the same size, whose decode holds twice as much, waits for
// that file to finish.
TEST_F(BatchSquare, TheReservationFollowsTheDecodeOfTheFilesKind) {
    const webp_tiff_files::RgbaPixels solid = webp_tiff_files::solidRgba(200, 200, 0x40, 0x80, 0xC0);
    writeInput("still.webp", webp_tiff_files::writeLosslessWebP(solid));
    writeInput("animated.webp", webp_tiff_files::writeAnimatedWebP({solid, solid}));
    for (const bool animated : {false, true}) {
        const std::string name = animated ? "animated.webp" : "still.webp";
        MemoryBudget budget(500 * 1000);
        std::optional<MemoryBudget::Reservation> other(budget.reserve(1));
        std::atomic<bool> done{false};
        PreparedSquare prepared;
        std::thread worker([&] {
            prepared = prepareSquare({input(name), output(name), {}, {}}, squaresOf(10), budget);
            done = true;
        });
        while (!done && budget.waiting() == 0) std::this_thread::yield();
        EXPECT_EQ(bool(done), !animated) << name;
        other.reset();
        worker.join();
        EXPECT_EQ(prepared.outcome.kind, FileOutcome::Squared) << name;
    }
}

// Smooth ramps with a grain of noise, which a lossless WebP keeps: about
// two bytes a pixel.
webp_tiff_files::RgbaPixels grainyRgba(int width, int height) {
    webp_tiff_files::RgbaPixels pixels{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t hash = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u;
            hash = (hash ^ hash >> 13) * 0x5BD1E995u;
            const auto grain = static_cast<std::uint8_t>((hash ^ hash >> 15) >> 27);
            pixels.samples.insert(pixels.samples.end(), {std::uint8_t(x * 200 / width + grain),
                                                         std::uint8_t(y * 200 / height + grain),
                                                         std::uint8_t((x + y) % 200 + grain), 255});
        }
    }
    return pixels;
}

// The mean squared difference of two squares' samples, as a PSNR.
double psnrOf(const Picture& a, const Picture& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
        const double d = double(a.pixels.data()[i]) - double(b.pixels.data()[i]);
        sum += d * d;
    }
    const double mean = sum / double(a.pixels.size());
    return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}

// A WebP's EXIF chunk follows its image data, so a file larger than the
// start its size is read from keeps its orientation beyond it. Turned a
// quarter, it still takes the scaled decode, and comes out upright as the
// exact decode draws it.
TEST_F(BatchSquare, ALargeTurnedWebPTakesTheScaledDecodeUpright) {
    const webp_tiff_files::FileBytes webp = webp_tiff_files::writeLosslessWebPWith(
        grainyRgba(400, 300), {}, metadata_files::exifWithOrientation(6, false));
    ASSERT_GT(webp.size(), 64u * 1024);
    writeInput("turned.webp", webp);
    std::unique_ptr<Picture> squares[2];
    for (const bool exact : {false, true}) {
        MemoryBudget budget(UINT64_MAX);
        BatchOptions options = squaresOf(40);
        options.exact = exact;
        const PreparedSquare prepared =
            prepareSquare({input("turned.webp"), output("turned.bmp"), {}, {}}, options, budget);
        ASSERT_EQ(prepared.outcome.kind, FileOutcome::Squared);
        squares[exact] = decodePicture(prepared.square.view());
        ASSERT_TRUE(squares[exact]);
    }
    const Picture& scaled = *squares[0];
    const Picture& whole = *squares[1];
    ASSERT_EQ(scaled.pixels.size(), whole.pixels.size());
    EXPECT_NE(std::memcmp(scaled.pixels.data(), whole.pixels.data(), whole.pixels.size()), 0)
        << "the exact decode made the square";
    EXPECT_GE(psnrOf(scaled, whole), 40);
}

}  // namespace
