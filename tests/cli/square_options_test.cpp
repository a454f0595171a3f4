// The square command's options after IN SIZE OUT, in any order.

#include <gtest/gtest.h>

#include "cli/square_options.h"

namespace {

TEST(SquareOptions, TakeTheFormatTheKeepSwitchesAndExactInAnyOrder) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<OutputFormat> format;
        bool upright;
        bool toSrgb;
        // Defaults to false, so cases written with four values expect --exact to be off.
        bool exact = false;
    };
    // Both "--format png" and "--format=jpg" spellings appear, and "jpg" and "jpeg" both give
    // Jpeg. With no switches, upright and toSrgb are true; --keep-orientation clears upright and
    // --keep-colours clears toSrgb.
    const Case cases[] = {
        {{}, std::nullopt, true, true},
        {{"--format", "png"}, OutputFormat::Png, true, true},
        {{"--format=jpg"}, OutputFormat::Jpeg, true, true},
        {{"--keep-orientation"}, std::nullopt, false, true},
        {{"--keep-colours"}, std::nullopt, true, false},
        {{"--keep-colours", "--format", "webp", "--keep-orientation"}, OutputFormat::Webp, false, false},
        {{"--keep-orientation", "--format=bmp"}, OutputFormat::Bmp, false, true},
        {{"--exact"}, std::nullopt, true, true, true},
        {{"--format", "jpeg", "--exact", "--keep-colours"}, OutputFormat::Jpeg, true, false, true},
    };
    for (const Case& c : cases) {
        const ParsedSquareOptions parsed = parseSquareOptions(c.arguments);
        // Stops at the first refusal and prints the parser's message, since every later check
        // reads parsed.options.
        ASSERT_TRUE(parsed.options) << parsed.error;
        // The argument count is the only label here, so cases of equal length share one.
        EXPECT_EQ(parsed.options->format, c.format) << c.arguments.size();
        EXPECT_EQ(parsed.options->decoding.upright, c.upright) << c.arguments.size();
        EXPECT_EQ(parsed.options->decoding.toSrgb, c.toSrgb) << c.arguments.size();
        EXPECT_EQ(parsed.options->exact, c.exact) << c.arguments.size();
    }
}

TEST(SquareOptions, TakeAQualityALargestSizeAndKeptMetadata) {
    const ParsedSquareOptions parsed =
        parseSquareOptions({"--max-bytes", "200k", "--keep-metadata", "--quality=75", "--format", "ico"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->saving.quality, 75);
    // "200k" counts kibibytes: 200 × 1024 = 204800 bytes.
    EXPECT_EQ(parsed.options->saving.maxBytes, 200u * 1024);
    EXPECT_TRUE(parsed.options->saving.keepMetadata);
    EXPECT_EQ(parsed.options->format, OutputFormat::Ico);
}

// --fit, --focus and --background, as `square` and `batch` both read them.
TEST(FitOptions, TakeAFitAFocusAndAGround) {
    using Kind = CropFocus::Kind;
    // Each case gives the whole expected FitChoice: fit, focus kind and point, ground kind and
    // colour. Absent switches leave Stretch, Centre and a white Colour ground.
    const struct {
        std::vector<std::string> arguments;
        Fit fit;
        Kind focus;
        FocusPoint point;
        PadGround::Kind ground;
        std::uint32_t colour;
    } cases[] = {
        {{}, Fit::Stretch, Kind::Centre, {}, PadGround::Kind::Colour, 0xFFFFFF},
        {{"--fit", "crop", "--focus", "attention"}, Fit::Crop, Kind::Attention, {}, PadGround::Kind::Colour, 0xFFFFFF},
        {{"--focus=0.25,1"}, Fit::Stretch, Kind::Point, {0.25, 1}, PadGround::Kind::Colour, 0xFFFFFF},
        {{"--focus", "0,.5", "--focus", "center"}, Fit::Stretch, Kind::Centre, {}, PadGround::Kind::Colour, 0xFFFFFF},
        {{"--fit=pad", "--background", "#102030"}, Fit::Pad, Kind::Centre, {}, PadGround::Kind::Colour, 0x302010},
        {{"--background", "black"}, Fit::Stretch, Kind::Centre, {}, PadGround::Kind::Colour, 0},
        {{"--background", "transparent"}, Fit::Stretch, Kind::Centre, {}, PadGround::Kind::Clear, 0xFFFFFF},
        {{"--background=blur"}, Fit::Stretch, Kind::Centre, {}, PadGround::Kind::Blur, 0xFFFFFF},
    };
    // In the case with two --focus switches, the later "center" replaces the earlier point.
    // "#102030" is expected as 0x302010, with the text's first pair in the lowest byte.
    // "transparent" gives a Clear ground and leaves the colour at white.
    for (const auto& c : cases) {
        const ParsedSquareOptions parsed = parseSquareOptions(c.arguments);
        ASSERT_TRUE(parsed.options) << parsed.error;
        const FitChoice& fitting = parsed.options->fitting;
        EXPECT_EQ(fitting.fit, c.fit) << c.arguments.size();
        EXPECT_EQ(fitting.focus.kind, c.focus) << c.arguments.size();
        EXPECT_EQ(fitting.focus.point.x, c.point.x);
        EXPECT_EQ(fitting.focus.point.y, c.point.y);
        EXPECT_EQ(fitting.ground.kind, c.ground);
        EXPECT_EQ(fitting.ground.colour, c.colour);
    }
    // Each list is refused for one reason: an unknown focus word, a single number, a coordinate
    // above 1 or below 0, three numbers, exponent notation, an unknown background name, five hex
    // digits, or an unknown fit.
    for (const std::vector<std::string>& refused :
         std::vector<std::vector<std::string>>{{"--focus", "middle"}, {"--focus", "0.5"}, {"--focus", "1.5,0"},
                                               {"--focus", "-0.1,0"}, {"--focus", "0.5,0.5,0.5"}, {"--focus", "1e-1,0"},
                                               {"--background", "red"}, {"--background", "#12345"}, {"--fit", "fill"}}) {
        // Every refused list has exactly two arguments, so indexing [1] is in range.
        EXPECT_FALSE(parseSquareOptions(refused).options) << refused[0] << " " << refused[1];
    }
}

TEST(SaveOptions, ByteCountsTakeTheirSuffixes) {
    const struct {
        const char* text;
        // std::nullopt means the text is refused.
        std::optional<std::uint64_t> count;
    } cases[] = {
        {"1", 1}, {"50000", 50000}, {"200k", 204800}, {"2M", 2097152}, {"9007199254740992", 9007199254740992},
        {"0", std::nullopt}, {"", std::nullopt}, {"k", std::nullopt}, {"2K", std::nullopt}, {"2m", std::nullopt},
        {"2kk", std::nullopt}, {"-5", std::nullopt}, {"1.5M", std::nullopt}, {"9007199254740993", std::nullopt},
        {"9007199254740992k", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    // Only a lowercase k (×1024) and an uppercase M (×1048576) are taken, so "2M" gives 2 ×
    // 1048576 = 2097152. 9007199254740992 is 2^53 and is accepted; one more is refused. Also
    // refused are the same number with k, zero, signs, fractions and doubled suffixes.
    for (const auto& c : cases) EXPECT_EQ(byteCountOf(c.text), c.count) << c.text;
}

TEST(SaveOptions, EachTypeTakesOnlyWhatItCanHold) {
    SaveOptions quality;
    quality.quality = 50;
    SaveOptions size;
    size.maxBytes = 1000;
    SaveOptions metadata;
    metadata.keepMetadata = true;
    // quality and metadata tell whether each non-default option suits that encoding. With no
    // encoding chosen, and for Icon, nothing beyond the defaults is allowed.
    const struct {
        std::optional<SquareEncoding> encoding;
        bool quality;
        bool metadata;
    } cases[] = {
        {std::nullopt, false, false},          {SquareEncoding::Png, false, true},
        {SquareEncoding::Jpeg, true, true},    {SquareEncoding::Webp, true, true},
        {SquareEncoding::Icon, false, false},
    };
    for (const auto& c : cases) {
        // Gives the no-encoding case a trace label 10 above Icon's, so the two cases stay apart in
        // failure output.
        SCOPED_TRACE(static_cast<int>(c.encoding.value_or(SquareEncoding::Icon)) + (c.encoding ? 0 : 10));
        // unsuitedSaveOptions yields something true when an option cannot be used, hence the
        // negation.
        EXPECT_EQ(!unsuitedSaveOptions(quality, c.encoding), c.quality);
        // maxBytes is expected to suit exactly the encodings that take a quality.
        EXPECT_EQ(!unsuitedSaveOptions(size, c.encoding), c.quality);
        EXPECT_EQ(!unsuitedSaveOptions(metadata, c.encoding), c.metadata);
        // Default options suit every encoding, including none.
        EXPECT_FALSE(unsuitedSaveOptions(SaveOptions{}, c.encoding));
    }
}

TEST(SquareOptions, RefuseWhatTheyCannotUse) {
    // The refusals are: a missing value, an unsupported format, an empty "--format=" followed by a
    // stray word, quality 0 and 101, a zero byte count, the unknown suffixes G and kB, a stray
    // positional argument, and a misspelled switch.
    const std::vector<std::string> refused[] = {
        {"--format"}, {"--format", "gif"}, {"--format=", "png"}, {"--quality", "0"}, {"--quality=101"},
        {"--max-bytes", "0"}, {"--max-bytes", "5G"}, {"--max-bytes=12kB"}, {"--quality"}, {"extra"}, {"--keep-colors"},
    };
    for (const std::vector<std::string>& arguments : refused) {
        const ParsedSquareOptions parsed = parseSquareOptions(arguments);
        EXPECT_FALSE(parsed.options) << arguments[0];
        // A refusal must always come with a message for the user.
        EXPECT_FALSE(parsed.error.empty()) << arguments[0];
    }
}

}  // namespace
