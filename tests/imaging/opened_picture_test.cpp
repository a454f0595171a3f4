// A picture opened from the start of its file for its headers, then decoded
// from that opening: the rest of the file is read once, and, for the kinds
// whose own header readers give the size, only when the decode asks for it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "imaging/formats/opened_picture.h"
#include "imaging/formats/picture_formats.h"
#include "imaging/formats/picture_source.h"
#include "imaging/picture.h"
#include "support/heif_files.h"
#include "support/jpeg_png_files.h"
#include "support/webp_tiff_files.h"

namespace {

using FileBytes = std::vector<std::uint8_t>;
using jpeg_png_files::viewOf;

// The rest of a file from a given offset, counting what it hands out.
class CountedRest final : public ArrivingBytes {
public:
    CountedRest(const FileBytes& file, std::size_t from) : file_(file), at_(from) {}

    std::optional<std::size_t> read(std::uint8_t* into, std::size_t count) override {
        const std::size_t taken = std::min(count, file_.size() - at_);
        std::memcpy(into, file_.data() + at_, taken);
        at_ += taken;
        handedOut += taken;
        return taken;
    }

    std::size_t handedOut = 0;

private:
    const FileBytes& file_;
    std::size_t at_;
};

Bytes startOf(const FileBytes& file, std::size_t length) { return Bytes::copyOf({file.data(), length}); }

struct Case {
    std::string name;
    FileBytes file;
    std::int64_t width;
    std::int64_t height;
    // Its library opens only the whole file.
    bool readWholeToOpen;
    // Its decode reads the rest a piece at a time, as it goes.
    bool readsOnAsItDecodes;
};

std::vector<Case> cases() {
    const webp_tiff_files::RgbaPixels pixels = webp_tiff_files::rgbaPattern(160, 120, false);
    jpeg_png_files::JpegDescription jpeg;
    jpeg.width = 160;
    jpeg.height = 120;
    jpeg_png_files::PngDescription png;
    png.width = 160;
    png.height = 120;
    png.colours = jpeg_png_files::PngColours::Rgb;
    png.samples = jpeg_png_files::patternSamples(160, 120, 3, 8);
    std::vector<Case> all = {
        {"jpeg", jpeg_png_files::writeJpeg(jpeg), 160, 120, false, true},
        {"png", jpeg_png_files::writePng(png), 160, 120, false, false},
        {"webp", webp_tiff_files::writeLosslessWebP(pixels), 160, 120, false, false},
        {"tiff", webp_tiff_files::writeTiff(webp_tiff_files::rgbTiffOf(pixels)), 160, 120, true, false},
    };
    if (heif_files::canWrite(heif_files::Codec::Hevc)) {
        heif_files::HeifDescription heif;
        heif.pixels = pixels;
        all.push_back({"heic", heif_files::writeHeif(heif), 160, 120, true, false});
    }
    return all;
}

// The first half of the file: the rest holds pixels, and the start the
// headers of the kinds that read their own (a JPEG's tables among them).
std::size_t startLengthOf(const FileBytes& file) { return file.size() / 2; }

TEST(OpenedPicture, TheRestOfTheFileIsReadOnceAndOnlyWhenTheDecodeNeedsIt) {
    for (const Case& c : cases()) {
        const std::size_t startLength = startLengthOf(c.file);
        CountedRest rest(c.file, startLength);
        PictureSource source(startOf(c.file, startLength), c.file.size(), rest);

        const std::unique_ptr<OpenedPicture> opened = openPicture(source);
        ASSERT_TRUE(opened) << c.name;
        EXPECT_EQ(opened->header().storedSize.width, c.width) << c.name;
        EXPECT_EQ(opened->header().storedSize.height, c.height) << c.name;
        EXPECT_EQ(rest.handedOut, c.readWholeToOpen ? c.file.size() - startLength : 0) << c.name;

        const std::unique_ptr<Picture> decoded = decodeOpenedPicture(*opened, source, DecodeOptions{});
        ASSERT_TRUE(decoded) << c.name;
        EXPECT_EQ(rest.handedOut, c.file.size() - startLength) << c.name << ": every byte read once";
        const std::unique_ptr<Picture> whole = decodePicture(viewOf(c.file));
        ASSERT_TRUE(whole) << c.name;
        ASSERT_EQ(decoded->pixels.size(), whole->pixels.size()) << c.name;
        EXPECT_EQ(std::memcmp(decoded->pixels.data(), whole->pixels.data(), whole->pixels.size()), 0) << c.name;
    }
}

// A file that holds less than its size said when it was opened (cut short
// since) is never had whole, and a decode of the whole file decodes
// nothing. A JPEG's decode, which reads on as it goes, decodes what there
// is, as it decodes a cut file in memory.
TEST(OpenedPicture, AFileShorterThanItsSizeSaidIsNotHadWhole) {
    for (const Case& c : cases()) {
        const FileBytes cut(c.file.begin(), c.file.end() - 1);
        const std::size_t startLength = startLengthOf(cut);
        CountedRest rest(cut, startLength);
        PictureSource source(startOf(cut, startLength), c.file.size(), rest);
        const std::unique_ptr<OpenedPicture> opened = openPicture(source);
        if (opened && !c.readsOnAsItDecodes) {
            EXPECT_FALSE(decodeOpenedPicture(*opened, source, DecodeOptions{})) << c.name;
        }
        EXPECT_FALSE(source.whole()) << c.name;
    }
}

// A decoder that reads the rest a piece at a time reads it from the file,
// which is then never read whole; once the file is whole, the rest comes
// from memory, and the start stays where it was.
TEST(OpenedPicture, TheRestIsReadFromTheFileOnceWhetherInPiecesOrWhole) {
    const FileBytes file = cases().front().file;
    const std::size_t startLength = startLengthOf(file);
    const std::size_t restLength = file.size() - startLength;

    CountedRest inPieces(file, startLength);
    PictureSource pieces(startOf(file, startLength), file.size(), inPieces);
    std::uint8_t piece[16];
    ASSERT_EQ(pieces.rest().read(piece, sizeof piece), sizeof piece);
    EXPECT_FALSE(pieces.whole());
    EXPECT_EQ(inPieces.handedOut, sizeof piece);

    CountedRest atOnce(file, startLength);
    PictureSource whole(startOf(file, startLength), file.size(), atOnce);
    const ByteView start = whole.start();
    ASSERT_TRUE(whole.whole());
    FileBytes rest(restLength);
    ASSERT_EQ(whole.rest().read(rest.data(), rest.size()), restLength);
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), file.begin() + static_cast<std::ptrdiff_t>(startLength)));
    EXPECT_EQ(atOnce.handedOut, restLength);
    EXPECT_EQ(whole.start().data, start.data);
    EXPECT_EQ(whole.bytes().size, file.size());
}

}  // namespace
