// The batch's switches that keep pictures as stored, and what they change.

#include <gtest/gtest.h>

#include "cli/batch_options.h"

namespace {

// Each case parses the same minimal positional arguments, plus at most one switch. With no switch,
// both decoding steps stay on; each switch must clear only its own flag and leave the other set.
TEST(BatchDecodeOptions, EachSwitchTurnsOneStepOff) {
    struct Case {
        const char* switchName;
        bool upright;
        bool toSrgb;
    };
    const Case cases[] = {{nullptr, true, true}, {"--keep-orientation", false, true}, {"--keep-colours", true, false}};
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"40", "out", "in"};
        if (c.switchName != nullptr) arguments.push_back(c.switchName);
        const ParsedBatchOptions parsed = parseBatchOptions(arguments);
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_EQ(parsed.options->decoding.upright, c.upright) << (c.switchName ? c.switchName : "none");
        EXPECT_EQ(parsed.options->decoding.toSrgb, c.toSrgb) << (c.switchName ? c.switchName : "none");
    }
}

}  // namespace
