// Squares drawn from the kept decoded source against squares of a new
// decode, and what the kept source does when its file changes.

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/blocks.h"
#include "app/working_state.h"
#include "imaging/formats/decode_count.h"
#include "imaging/draw/resize.h"
#include "platform/files.h"
#include "support/bmp_icon_files.h"
#include "support/gif_pcx_files.h"
#include "support/jpeg_png_files.h"
#include "support/webp_tiff_files.h"

namespace {

namespace fs = std::filesystem;
using FileBytes = std::vector<std::uint8_t>;

// The canvas colour and smooth stretching. Both the fresh and the kept square get this same style,
// so their outputs can be compared byte for byte.
constexpr std::uint32_t buttonFace = 0x00C0D0E0;
constexpr DrawingStyle canvasStyle{buttonFace, StretchQuality::Smooth};

FileBytes pngWithAlpha() {
    jpeg_png_files::PngDescription png;
    png.width = 101;
    png.height = 67;
    png.samples = jpeg_png_files::patternSamples(101, 67, 4, 8);
    return jpeg_png_files::writePng(png);
}

FileBytes jpegPhoto() {
    jpeg_png_files::JpegDescription jpeg;
    jpeg.width = 123;
    jpeg.height = 77;
    return jpeg_png_files::writeJpeg(jpeg);
}

FileBytes bmpPicture() {
    bmp_icon_files::BmpDescription bmp;
    bmp.width = 97;
    bmp.height = 61;
    bmp.pixels = bmp_icon_files::colourPattern(97, 61);
    return bmp_icon_files::writeBmp(bmp);
}

// A 90 by 70 screen whose single 80 by 60 image sits at (5, 3), filled with noise indices below 4.
FileBytes gifPicture() {
    using namespace gif_pcx_files;
    return GifWriter(90, 70, primary::colourTable)
        .image(imageAt(5, 3, 80, 60, noiseIndices(80 * 60, 4, 11)))
        .trailer()
        .bytes();
}

// 72 by 46 pixels, since xMax and yMax are inclusive. Eight-bit lines take 72 bytes, one a pixel.
// One-bit lines take 10: the 9 bytes that 72 pixels need, rounded up to an even count.
FileBytes pcxPicture(std::uint8_t bitsPerPixel) {
    using namespace gif_pcx_files;
    PcxFile pcx;
    pcx.bitsPerPixel = bitsPerPixel;
    if (bitsPerPixel == 1) pcx.version = 3;  // two colours: no palette
    pcx.xMax = 71;
    pcx.yMax = 45;
    pcx.bytesPerLine = bitsPerPixel == 8 ? 72 : 10;
    // One line for each row from 0 to yMax inclusive, with the noise varied by row.
    for (int y = 0; y <= pcx.yMax; ++y) {
        pcx.scanLines.push_back(noiseIndices(pcx.bytesPerLine, 256, 20 + y));
    }
    if (bitsPerPixel == 8) {
        // A full 256-entry palette, written only for 8 bits; the two-colour file has none.
        for (int i = 0; i < 256; ++i) {
            pcx.palette.push_back({std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7)});
        }
    }
    return pcxFile(pcx);
}

FileBytes iconFile(std::uint16_t type) {
    bmp_icon_files::IconFileDescription icon;
    icon.type = type;
    bmp_icon_files::IconEntryDescription entry;
    // Type 1 gets a 32-bit image and any other type an 8-bit one, either way as a single 48 by 48
    // entry.
    entry.image = bmp_icon_files::patternedIconImage(48, 48, type == 1 ? 32 : 8);
    icon.entries.push_back(entry);
    return bmp_icon_files::writeIconFile(icon);
}

// The same pixels in the newer formats: lossless WebP, an animated one
// whose first frame they are, and TIFF.
webp_tiff_files::RgbaPixels newerPixels(bool withAlpha) { return webp_tiff_files::rgbaPattern(83, 59, withAlpha); }

FileBytes losslessWebP() { return webp_tiff_files::writeLosslessWebP(newerPixels(true)); }

FileBytes animatedWebP() {
    webp_tiff_files::RgbaPixels second = newerPixels(true);
    // Every sample of the second frame is flipped by XOR with 0x5A, so it differs from the first
    // frame, which is the one the squares must show.
    for (std::uint8_t& sample : second.samples) sample = static_cast<std::uint8_t>(sample ^ 0x5A);
    return webp_tiff_files::writeAnimatedWebP({newerPixels(true), second});
}

// Without alpha: the library's RGBA interface multiplies alpha in, so only
// opaque pixels come back exactly.
FileBytes lzwTiff() {
    webp_tiff_files::TiffDescription tiff = webp_tiff_files::rgbTiffOf(newerPixels(false));
    tiff.compression = webp_tiff_files::TiffCompression::Lzw;
    return webp_tiff_files::writeTiff(tiff);
}

// Copies the RGBA samples into a PNG of the same size, leaving the writer's other fields at their
// defaults.
FileBytes pngOf(const webp_tiff_files::RgbaPixels& pixels) {
    jpeg_png_files::PngDescription png;
    png.width = static_cast<std::uint32_t>(pixels.width);
    png.height = static_cast<std::uint32_t>(pixels.height);
    png.samples.assign(pixels.samples.begin(), pixels.samples.end());
    return jpeg_png_files::writePng(png);
}

// A file name, whose extension the written file carries, and the writer that makes its bytes.
struct PictureCase {
    const char* name;
    FileBytes (*make)();
};

const PictureCase pictureCases[] = {
    {"photo.jpg", jpegPhoto},
    {"picture.bmp", bmpPicture},
    {"alpha.png", pngWithAlpha},
    {"noise.gif", gifPicture},
    {"colours.pcx", [] { return pcxPicture(8); }},
    {"two-colour.pcx", [] { return pcxPicture(1); }},
    {"masked.ico", [] { return iconFile(1); }},
    {"pointer.cur", [] { return iconFile(2); }},
    {"lossless.webp", losslessWebP},
    {"animated.webp", animatedWebP},
    {"lzw.tiff", lzwTiff},
};

class DecodedSource : public testing::Test {
protected:
    void SetUp() override {
        // Named by process id so concurrent test processes get separate folders.
        folder_ = fs::temp_directory_path() / ("squarepic-source-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        // Releasing first means blocksBefore_ counts only what is live outside the working state.
        releaseWorkingState();  // whatever earlier tests left there
        blocksBefore_ = liveBlockCount();
    }
    void TearDown() override {
        releaseWorkingState();
        // The block count must come back to what SetUp saw, so a kept source must give back every
        // block it took.
        EXPECT_EQ(liveBlockCount(), blocksBefore_);
        fs::remove_all(folder_);
    }

    Text write(const std::string& name, const FileBytes& bytes) {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return Text::copyOf(path.string());
    }

    // The square that a new decode of the file gives, which keeps nothing.
    static FileBytes freshSquare(const Text& path, std::int32_t edge) {
        // resizeToSquareOnce leaves its square in outputImage(). The bytes are copied out at once
        // so that a later call's output can be compared with them.
        resizeToSquareOnce(path, edge, canvasStyle);
        return {outputImage().data(), outputImage().data() + outputImage().size()};
    }

    static FileBytes keptSquare(const Text& path, std::int32_t edge) {
        // Unlike resizeToSquareOnce, resizeToSquare can keep the decoded source, which the tests
        // read back through keptSource().
        resizeToSquare(path, edge, canvasStyle);
        return {outputImage().data(), outputImage().data() + outputImage().size()};
    }

    fs::path folder_;
    std::int64_t blocksBefore_ = 0;
};

TEST_F(DecodedSource, EverySquareOfAKeptSourceIsTheSquareOfANewDecode) {
    for (const PictureCase& picture : pictureCases) {
        const Text path = write(picture.name, picture.make());
        // Edges below and above the picture sizes, with 57 coming after 1000 so a kept source is
        // drawn small again after a large square.
        for (const std::int32_t edge : {13, 420, 1000, 57}) {
            const FileBytes fresh = freshSquare(path, edge);
            ASSERT_EQ(keptSquare(path, edge), fresh) << picture.name << " at " << edge;
            // The first kept call must leave a source kept.
            ASSERT_NE(keptSource(), nullptr) << picture.name;
            const std::uint64_t decodes = decodesBegun();
            ASSERT_EQ(keptSquare(path, edge), fresh) << picture.name << " at " << edge << ", kept";
            // decodesBegun must not move across the second kept call: the square comes from the
            // kept source, not from a new decode.
            EXPECT_EQ(decodesBegun(), decodes) << picture.name << ": decoded again";
        }
    }
}

TEST_F(DecodedSource, TheNewerFormatsSquareAsAPngOfTheSamePixels) {
    const struct {
        const char* name;
        FileBytes (*make)();
        bool withAlpha;
    } cases[] = {
        {"lossless.webp", losslessWebP, true},
        {"animated.webp", animatedWebP, true},
        {"lzw.tiff", lzwTiff, false},
    };
    // Each file is squared at three edges and must match a PNG of the same pixels written beside
    // it; the TIFF's pixels are the opaque ones.
    for (const auto& c : cases) {
        const Text path = write(c.name, c.make());
        const Text png = write(std::string(c.name) + ".png", pngOf(newerPixels(c.withAlpha)));
        for (const std::int32_t edge : {40, 83, 200}) {
            EXPECT_EQ(freshSquare(path, edge), freshSquare(png, edge)) << c.name << " at " << edge;
        }
    }
}

TEST_F(DecodedSource, AFileRewrittenWithTheSameSizeAndItsOldTimeShowsItsNewContent) {
    // Red at 40 by 30. The rewrite below is blue at the same size, so only the content and the
    // change time tell the two files apart.
    const Text path = write("rewritten.bmp", bmp_icon_files::solidBitmap(40, 30, 0xFF0000));
    keptSquare(path, 50);
    // The identity recorded while the source is kept.
    const std::optional<FileIdentity> kept = fileIdentity(path.c_str());
    ASSERT_TRUE(kept);
    // The time is set back as touch -d does; only the change time differs.
    // Where that is stamped coarsely (platform/files.h), a rewrite soon
    // after the first write may not move it: the rewrite is done again
    // until it does, as it would have for a user.
    const fs::file_time_type before = fs::last_write_time(path.c_str());
    // The loop gives up after five seconds, and the assertion after it then reports that no
    // rewrite changed the identity.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        write("rewritten.bmp", bmp_icon_files::solidBitmap(40, 30, 0x0000FF));
        // Puts the old modification time back after each rewrite.
        fs::last_write_time(path.c_str(), before);
        if (fileIdentity(path.c_str()) != kept || std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_NE(fileIdentity(path.c_str()), kept) << "no rewrite changed the file's identity";
    // The modification time is still the old one, so only the identity can reveal the change.
    ASSERT_EQ(fs::last_write_time(path.c_str()), before);
    EXPECT_EQ(keptSquare(path, 60), freshSquare(path, 60));
    EXPECT_EQ(outputImage().data()[54], 0xFF);  // blue, the new content
}

TEST_F(DecodedSource, AnotherFileMovedOverTheNameShowsItsContent) {
    const Text path = write("moved.png", pngWithAlpha());
    keptSquare(path, 50);
    const Text other = write("other.bmp", bmpPicture());
    // The rename puts a file of another format under the kept file's name.
    fs::rename(other.c_str(), path.c_str());
    EXPECT_EQ(keptSquare(path, 50), freshSquare(path, 50));
    // A separate Text copy of the same path must give the same square.
    EXPECT_EQ(keptSquare(path, 50), freshSquare(Text::copyOf(path.view()), 50));
}

TEST_F(DecodedSource, ADeletedFileGivesThePlainSquareAndLetsTheSourceGo) {
    const Text path = write("deleted.jpg", jpegPhoto());
    keptSquare(path, 50);
    ASSERT_NE(keptSource(), nullptr);
    fs::remove(path.c_str());
    // With the file gone, resizeToSquare reports false and lets the kept source go.
    EXPECT_FALSE(resizeToSquare(path, 50, canvasStyle));
    EXPECT_EQ(keptSource(), nullptr);
    const FileBytes plain(outputImage().data(), outputImage().data() + outputImage().size());
    // The output left behind equals what a fresh decode of the missing path gives.
    EXPECT_EQ(plain, freshSquare(path, 50));
}

TEST_F(DecodedSource, AFileThatHoldsNoPictureLetsTheKeptSourceGo) {
    const Text path = write("picture.jpg", jpegPhoto());
    keptSquare(path, 50);
    // The file is rewritten as 5000 bytes of 0x55, which hold no picture.
    write("picture.jpg", FileBytes(5000, 0x55));
    EXPECT_FALSE(resizeToSquare(path, 50, canvasStyle));
    EXPECT_EQ(keptSource(), nullptr);
}

TEST_F(DecodedSource, ANewSourcePathOrTheEndOfTheProgramLetsTheKeptSourceGo) {
    const Text path = write("photo.jpg", jpegPhoto());
    keptSquare(path, 50);
    ASSERT_NE(keptSource(), nullptr);
    // Setting another source path releases the kept source, although the file at path is
    // unchanged.
    replaceSourcePath(Text::copyOf("elsewhere.png"));
    EXPECT_EQ(keptSource(), nullptr);

    keptSquare(path, 50);
    ASSERT_NE(keptSource(), nullptr);
    // releaseWorkingState, as at the end of the program, drops it as well.
    releaseWorkingState();
    EXPECT_EQ(keptSource(), nullptr);  // and its blocks are gone, as TearDown checks
}

}  // namespace
