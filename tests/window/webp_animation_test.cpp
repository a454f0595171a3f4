// An animated WebP's frames as the preview's player shows them: composed
// by the library, turned upright and converted to sRGB as a still WebP is,
// composited onto the background as a still WebP is, each for its time.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "imaging/decoders/decoders.h"
#include "imaging/limits.h"
#include "imaging/rows/picture_rows.h"
#include "support/call_counter.h"
#include "support/metadata_files.h"
#include "support/webp_tiff_files.h"
#include "window/webp_animation_frames.h"

namespace {

using webp_tiff_files::AnimationFrame;
using webp_tiff_files::FileBytes;
using webp_tiff_files::solidRgba;
using Pixels = std::vector<std::uint32_t>;

constexpr std::uint32_t backgroundColour = 0x0080E000;  // 0x00BBGGRR: the preview's green
constexpr std::uint32_t background = 0x00E080;         // the same as a pixel
constexpr std::uint32_t red = 0xFF0000;
constexpr std::uint32_t blue = 0x0000FF;

// Long enough for any loaded machine: reaching it means the thread is stuck.
constexpr std::chrono::seconds patience{30};

ByteView viewOf(const FileBytes& bytes) { return {bytes.data(), bytes.size()}; }

std::unique_ptr<AnimationFrames> framesOf(const FileBytes& file) {
    return WebPAnimationFrames::create(Bytes::copyOf(viewOf(file)), backgroundColour);
}

Pixels pixelsOf(const RowSource& rows) {
    Pixels pixels(std::size_t(rows.width()) * rows.height());
    for (std::int32_t y = 0; y < rows.height(); ++y) {
        rows.fetchRow(y, 0, rows.width(), pixels.data() + std::size_t(y) * rows.width());
    }
    return pixels;
}

// What the player does between two frames, without its thread or lock.
void composeNext(AnimationFrames& frames) {
    ASSERT_TRUE(frames.prepareNext());
    frames.showPrepared();
}

TEST(WebPAnimationFrames, ComposesEachFrameOnTheCanvasAndGoesRound) {
    // Red over the whole 4 x 2 canvas; blue replacing its right half; a
    // transparent frame replacing its left half, where the background
    // shows through; then red again.
    const FileBytes file = webp_tiff_files::writeAnimatedWebP(
        {{solidRgba(4, 2, 255, 0, 0)}, {solidRgba(2, 2, 0, 0, 255), 2, 0}, {solidRgba(2, 2, 255, 255, 0, 0)}}, 4,
        2);
    const auto frames = framesOf(file);
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames->frameCount(), 3u);
    EXPECT_EQ(pixelsOf(frames->shown()), Pixels(8, red));
    composeNext(*frames);
    EXPECT_EQ(pixelsOf(frames->shown()), (Pixels{red, red, blue, blue, red, red, blue, blue}));
    composeNext(*frames);
    EXPECT_EQ(pixelsOf(frames->shown()),
              (Pixels{background, background, blue, blue, background, background, blue, blue}));
    composeNext(*frames);
    EXPECT_EQ(pixelsOf(frames->shown()), Pixels(8, red));
}

TEST(WebPAnimationFrames, ShowsTransparencyAsAStillWebPIsDrawn) {
    const webp_tiff_files::RgbaPixels pattern = webp_tiff_files::rgbaPattern(30, 20, true);
    const auto frames = framesOf(webp_tiff_files::writeAnimatedWebP({pattern, solidRgba(30, 20, 0, 0, 255)}));
    ASSERT_TRUE(frames);
    const std::optional<Picture> still = decodeWebP(viewOf(webp_tiff_files::writeLosslessWebP(pattern)));
    ASSERT_TRUE(still);
    EXPECT_EQ(pixelsOf(frames->shown()), pixelsOf(*pictureRows(*still, backgroundColour, 0x000000, 0xFFFFFF)));
}

// The pixels turned half round, so that a second frame differs from the
// first everywhere its pattern is not symmetric.
webp_tiff_files::RgbaPixels turnedHalfRound(webp_tiff_files::RgbaPixels pixels) {
    std::vector<std::uint8_t>& samples = pixels.samples;
    for (std::size_t front = 0, back = samples.size() - 4; front < back; front += 4, back -= 4) {
        std::swap_ranges(samples.begin() + std::ptrdiff_t(front), samples.begin() + std::ptrdiff_t(front + 4),
                         samples.begin() + std::ptrdiff_t(back));
    }
    return pixels;
}

// What a RowSource shows: its size and its pixels.
struct Shown {
    std::int32_t width = 0;
    std::int32_t height = 0;
    Pixels pixels;
};

Shown shownOf(const RowSource& rows) { return {rows.width(), rows.height(), pixelsOf(rows)}; }

void expectSame(const Shown& actual, const Shown& expected) {
    EXPECT_EQ(actual.width, expected.width);
    EXPECT_EQ(actual.height, expected.height);
    EXPECT_EQ(actual.pixels, expected.pixels);
}

// How the preview shows a still WebP of the pixels with the same profile
// and EXIF block: the way the square of an animation's first frame is made.
Shown stillShown(const webp_tiff_files::RgbaPixels& pixels, const FileBytes& profile, const FileBytes& exif) {
    const FileBytes still = webp_tiff_files::writeLosslessWebPWith(pixels, profile, exif);
    const std::unique_ptr<Picture> picture = decodePicture(viewOf(still));
    if (!picture) return {};
    return shownOf(*pictureRows(*picture, backgroundColour, 0x000000, 0xFFFFFF));
}

TEST(WebPAnimationFrames, ShowsEachFrameUprightAndInSrgbAsAStillOfItsPixels) {
    // A phone's portrait animation is stored lying on its side with an
    // orientation tag; a wide-gamut one carries its profile. Every frame
    // shows as a still WebP with the same tag and profile shows.
    using metadata_files::RgbSpace;
    const struct {
        std::uint16_t orientation;
        std::optional<RgbSpace> space;
    } cases[] = {{1, std::nullopt},          {2, std::nullopt}, {3, std::nullopt}, {4, std::nullopt},
                 {5, std::nullopt},          {6, std::nullopt}, {7, std::nullopt}, {8, std::nullopt},
                 {1, RgbSpace::DisplayP3},   {1, RgbSpace::AdobeRgb},              {1, RgbSpace::UnevenGammas},
                 {6, RgbSpace::DisplayP3}};
    const std::vector<webp_tiff_files::RgbaPixels> pictures = {
        webp_tiff_files::rgbaPattern(6, 4, true), turnedHalfRound(webp_tiff_files::rgbaPattern(6, 4, false))};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << ", profile "
                                        << (c.space ? int(*c.space) : -1));
        const FileBytes profile = c.space ? metadata_files::rgbProfile(*c.space) : FileBytes();
        const FileBytes exif = metadata_files::exifWithOrientation(c.orientation, false);
        const auto frames = framesOf(webp_tiff_files::writeAnimatedWebPWith(
            {AnimationFrame{pictures[0]}, AnimationFrame{pictures[1]}}, 6, 4, profile, exif));
        ASSERT_TRUE(frames);
        expectSame(shownOf(frames->shown()), stillShown(pictures[0], profile, exif));
        composeNext(*frames);
        expectSame(shownOf(frames->shown()), stillShown(pictures[1], profile, exif));
    }
}

TEST(WebPAnimationFrames, AFrameThatCannotBeDecodedEndsTheRoundBeforeIt) {
    // As with a GIF's frames before a damaged one, the frames before it play
    // on. When only the first one is left, it stays, and the player is told
    // that there is nothing more to show.
    const struct {
        std::size_t damaged;
        bool playsOn;
        Pixels shownInTurn;
    } cases[] = {{2, true, {red, blue, red, blue, red}}, {1, false, {red, red, red}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damaged);
        std::vector<AnimationFrame> animation = {
            {solidRgba(2, 1, 255, 0, 0)}, {solidRgba(2, 1, 0, 0, 255)}, {solidRgba(2, 1, 0, 255, 0)}};
        animation[c.damaged].cutShort = true;
        const auto frames = framesOf(webp_tiff_files::writeAnimatedWebP(animation, 2, 1));
        ASSERT_TRUE(frames);
        EXPECT_EQ(frames->frameCount(), 3u);
        for (const std::uint32_t colour : c.shownInTurn) {
            EXPECT_EQ(pixelsOf(frames->shown()), Pixels(2, colour));
            const bool prepared = frames->prepareNext();
            EXPECT_EQ(prepared, c.playsOn);
            if (prepared) frames->showPrepared();
        }
    }
}

TEST(WebPAnimationFrames, EachFrameStaysItsTime) {
    // No time and a time too short to be drawn take the times a GIF's
    // frames would.
    const struct {
        std::uint32_t given;
        std::chrono::milliseconds shown;
    } cases[] = {{0, std::chrono::milliseconds(50)},
                 {3, std::chrono::milliseconds(10)},
                 {70, std::chrono::milliseconds(70)},
                 {2000, std::chrono::milliseconds(2000)}};
    std::vector<AnimationFrame> animation;
    for (const auto& c : cases) animation.push_back({solidRgba(2, 2, 255, 0, 0), 0, 0, c.given});
    const auto frames = framesOf(webp_tiff_files::writeAnimatedWebP(animation, 2, 2));
    ASSERT_TRUE(frames);
    for (const auto& c : cases) {
        EXPECT_EQ(frames->shownFor(), c.shown) << c.given;
        composeNext(*frames);
    }
}

TEST(WebPAnimationFrames, PlaysNoMoreThanTheFrameLimit) {
    const std::vector<AnimationFrame> animation(maxAnimationFrames + 1, AnimationFrame{solidRgba(1, 1, 0, 0, 255)});
    const auto frames = framesOf(webp_tiff_files::writeAnimatedWebP(animation, 1, 1));
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames->frameCount(), maxAnimationFrames);
}

TEST(WebPAnimationFrames, RefusesWhatIsNoAnimationItCanPlay) {
    const FileBytes still = webp_tiff_files::writeLosslessWebP(solidRgba(4, 4, 255, 0, 0));
    // A canvas of 2^24 x 2^24 pixels, far beyond the limit, in the extended
    // header (its width and height at bytes 24 and 27).
    FileBytes hugeCanvas = webp_tiff_files::writeAnimatedWebP({solidRgba(4, 4, 255, 0, 0)});
    for (std::size_t at : {24, 25, 26, 27, 28, 29}) hugeCanvas[at] = 0xFF;
    const FileBytes animated = webp_tiff_files::writeAnimatedWebP({solidRgba(4, 4, 255, 0, 0)});
    const FileBytes cut(animated.begin(), animated.begin() + static_cast<std::ptrdiff_t>(animated.size() / 2));
    AnimationFrame damaged{solidRgba(4, 4, 255, 0, 0)};
    damaged.cutShort = true;
    const FileBytes damagedFirst = webp_tiff_files::writeAnimatedWebP({damaged, damaged}, 4, 4);
    for (const FileBytes& file : {still, hugeCanvas, cut, damagedFirst}) EXPECT_FALSE(framesOf(file));
    EXPECT_FALSE(WebPAnimationFrames::create(Bytes(), backgroundColour));
}

TEST(WebPAnimationPlayer, MovesOnWhenAFrameHasStayedItsTime) {
    // A short red frame, then a blue one that would stay for minutes.
    const FileBytes file = webp_tiff_files::writeAnimatedWebP(
        {{solidRgba(2, 1, 255, 0, 0), 0, 0, 1}, {solidRgba(2, 1, 0, 0, 255), 0, 0, 600000}}, 2, 1);
    CallCounter drawn;
    const auto player = AnimationPlayer::create(framesOf(file), drawn.callback());
    ASSERT_TRUE(player);
    Raster target = *Raster::create(2, 1);
    const auto shown = [&] {
        player->drawShown(target, 0, 0, 2, 1, StretchQuality::Nearest);
        return Pixels{target.pixel(0, 0), target.pixel(1, 0)};
    };
    EXPECT_EQ(shown(), Pixels(2, red));
    player->start();
    ASSERT_TRUE(drawn.waitForAtLeast(1, patience));
    EXPECT_EQ(shown(), Pixels(2, blue));
    EXPECT_FALSE(drawn.waitForAtLeast(2, std::chrono::milliseconds(200)));
    player->stop();
    EXPECT_FALSE(player->isAnimating());
}

}  // namespace
