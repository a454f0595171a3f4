// The square command's options after IN SIZE OUT, in any order.

#include <gtest/gtest.h>

#include "cli/square_options.h"

namespace {

TEST(SquareOptions, TakeTheFormatAndTheKeepSwitchesInAnyOrder) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<OutputFormat> format;
        bool upright;
        bool toSrgb;
    };
    const Case cases[] = {
        {{}, std::nullopt, true, true},
        {{"--format", "png"}, OutputFormat::Png, true, true},
        {{"--format=jpg"}, OutputFormat::Jpeg, true, true},
        {{"--keep-orientation"}, std::nullopt, false, true},
        {{"--keep-colours"}, std::nullopt, true, false},
        {{"--keep-colours", "--format", "webp", "--keep-orientation"}, OutputFormat::Webp, false, false},
        {{"--keep-orientation", "--format=bmp"}, OutputFormat::Bmp, false, true},
    };
    for (const Case& c : cases) {
        const ParsedSquareOptions parsed = parseSquareOptions(c.arguments);
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_EQ(parsed.options->format, c.format) << c.arguments.size();
        EXPECT_EQ(parsed.options->decoding.upright, c.upright) << c.arguments.size();
        EXPECT_EQ(parsed.options->decoding.toSrgb, c.toSrgb) << c.arguments.size();
    }
}

TEST(SquareOptions, RefuseWhatTheyCannotUse) {
    const std::vector<std::string> refused[] = {
        {"--format"}, {"--format", "gif"}, {"--format=", "png"}, {"--quality", "5"}, {"extra"}, {"--keep-colors"},
    };
    for (const std::vector<std::string>& arguments : refused) {
        const ParsedSquareOptions parsed = parseSquareOptions(arguments);
        EXPECT_FALSE(parsed.options) << arguments[0];
        EXPECT_FALSE(parsed.error.empty()) << arguments[0];
    }
}

}  // namespace
