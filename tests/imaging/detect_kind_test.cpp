#include <string>

#include <gtest/gtest.h>

#include "imaging/picture.h"
#include "support/gif_pcx_files.h"
#include "support/webp_tiff_files.h"

namespace {

PictureKind detect(const std::string& bytes) {
    return detectPictureKind({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

TEST(DetectPictureKind, ReadsTheFirstBytes) {
    using namespace std::string_literals;
    const struct {
        std::string bytes;
        PictureKind kind;
    } cases[] = {
        {"BMxxxxxx", PictureKind::Bmp},
        {"\xFF\xD8\xFF\xE0xxxx"s, PictureKind::Jpeg},
        {"\x89PNG\r\n\x1A\n"s, PictureKind::Png},
        {"\0\0\1\0\1\0xx"s, PictureKind::Icon},
        {"\0\0\2\0\3\0xx"s, PictureKind::Cursor},
        {"\0\0\1\0\0\0xx"s, PictureKind::None},  // no entries
        {"GIF87axx", PictureKind::Gif},
        {"GIF89axx", PictureKind::Gif},
        {"GIF88axx", PictureKind::None},
        {"\x0A\x05\x01\x08xxxx"s, PictureKind::Pcx8},
        {"\x0A\x06\x01\x08xxxx"s, PictureKind::None},  // version above 5
        {"\x0A\x03\x01\x01xxxx"s, PictureKind::Pcx1},
        {"\x0A\x05\x01\x01xxxx"s, PictureKind::None},  // two-colour only as version 3
        {"RIFF\x24\0\0\0WEBP"s, PictureKind::WebP},
        {"RIFF\x24\0\0\0WAVE"s, PictureKind::None},  // another RIFF form
        {"RIFF\x24\0\0\0WEB"s, PictureKind::None},   // the form type cut off
        {"II*\0\x08\0\0\0"s, PictureKind::Tiff},
        {"MM\0*\0\0\0\x08"s, PictureKind::Tiff},
        {"II+\0\x08\0\0\0"s, PictureKind::Tiff},  // BigTIFF
        {"MM\0+\0\x08\0\0"s, PictureKind::Tiff},
        {"II\0*\x08\0\0\0"s, PictureKind::None},  // byte order and version disagree
        // ISO base media files: HEIF by the major brand or a compatible one.
        {"\0\0\0\x18" "ftypheic\0\0\0\0mif1heic"s, PictureKind::Heif},
        {"\0\0\0\x20" "ftypavif\0\0\0\0avifmif1miafMA1B"s, PictureKind::Heif},
        {"\0\0\0\x1C" "ftypisom\0\0\0\0isommif1avis"s, PictureKind::Heif},
        {"\0\0\0\x10" "ftypmif1\0\0\0\0"s, PictureKind::Heif},  // no compatible brands
        {"\0\0\1\0" "ftypheic\0\0\0\0mif1heic"s, PictureKind::Heif},    // not an icon's type word
        {"\0\0\0\x18" "ftypisom\0\0\0\0isommp41"s, PictureKind::None},  // an MP4 video
        {"\0\0\0\x10" "ftypisom\0\0\0\0heic"s, PictureKind::None},      // the brand outside the box
        {"\0\0\0\x0C" "ftypheic\0\0\0\0"s, PictureKind::None},          // too short for its fields
        {"\0\0\0\x1A" "ftypheic\0\0\0\0mif1heic\0\0"s, PictureKind::None},  // a part of a brand
        {"\0\0\0\0" "ftypheic\0\0\0\0"s, PictureKind::None},            // to the end of the file
        {"\0\0\0\x18" "ftypisom\0\0\0\0mif"s, PictureKind::None},       // cut off in the brand
        {"\0\0\0\x18" "moovheic\0\0\0\0mif1heic"s, PictureKind::None},  // not the ftyp box
        {"BM\xFF\xD8"s, PictureKind::None},           // fewer than six bytes
        {"hello, world", PictureKind::None},
    };
    for (const auto& c : cases) EXPECT_EQ(detect(c.bytes), c.kind) << c.bytes;
}

TEST(HoldsAnimation, EveryGifAndAnAnimatedWebP) {
    using webp_tiff_files::rgbaPattern;
    const std::vector<std::uint8_t> oneFrameGif =
        gif_pcx_files::GifWriter(2, 2, gif_pcx_files::primary::colourTable)
            .image(gif_pcx_files::solidImage(2, 2, 1))
            .trailer()
            .bytes();
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
        bool animation;
    } cases[] = {
        {"a GIF of one frame", oneFrameGif, true},
        {"a GIF's signature alone", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, true},
        {"seven bytes of a GIF", {'G', 'I', 'F', '8', '9', 'a', 0}, false},
        {"an animated WebP", webp_tiff_files::writeAnimatedWebP({rgbaPattern(4, 4, false)}), true},
        {"a still WebP", webp_tiff_files::writeLosslessWebP(rgbaPattern(4, 4, true)), false},
        {"a PNG", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(holdsAnimation({c.file.data(), c.file.size()}), c.animation) << c.name;
}

}  // namespace
