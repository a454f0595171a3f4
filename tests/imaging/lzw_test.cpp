/*
 * Tests the LZW decoder in two ways. Some streams come from the support encoder and are fed back
 * in pieces of several sizes. Others are packed by hand to hit edge cases: a code naming the next
 * free entry, indices above 255, codes that name no string, bad minimum code sizes, stopping at
 * the end code, stopping once the sink is full, and a stream with no end code. Most decodes go
 * through `decode`, which feeds pieces only while the state is Decoding and collects indices in a
 * CollectingSink whose capacity can end the decode early.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "imaging/decoders/lzw.h"
#include "support/gif_pcx_files.h"

namespace {

using gif_pcx_files::ByteVector;
using gif_pcx_files::Code;
using gif_pcx_files::LzwOptions;
using State = LzwDecoder::State;

using Indices = std::vector<std::uint16_t>;

// As a capacity this never limits `take`, since `capacity_ - collected.size()` is always at least
// as large as any count passed in.
constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();

// Widens the encoder's byte indices to the sink's 16-bit indices so the two can be compared
// directly.
Indices widened(const ByteVector& bytes) { return Indices(bytes.begin(), bytes.end()); }

// Keeps what it is given, up to its capacity.
class CollectingSink final : public LzwSink {
public:
    explicit CollectingSink(std::size_t capacity) : capacity_(capacity) {}

    bool take(const std::uint16_t* indices, std::size_t count) override {
        // The min keeps `collected.size()` at or below `capacity_`, so this subtraction never
        // wraps. For example, capacity 3 with 2 collected and a count of 5 keeps only 1.
        const std::size_t kept = std::min(count, capacity_ - collected.size());
        collected.insert(collected.end(), indices, indices + kept);
        // Returns false exactly when the sink is full. StopsAsSoonAsTheSinkIsFull relies on this
        // to stop the decoder before it reads the next code.
        return collected.size() < capacity_;
    }

    Indices collected;

private:
    std::size_t capacity_;
};

struct Decoded {
    State state;
    Indices indices;
};

// Feeds stream in pieces of pieceSize bytes, as sub-blocks would bring it.
Decoded decode(int minimumCodeSize, const ByteVector& stream, std::size_t pieceSize = 255,
               std::size_t capacity = unlimited) {
    LzwDecoder decoder(minimumCodeSize);
    CollectingSink sink(capacity);
    // Pieces stop being fed as soon as the state leaves Decoding, so bytes after an end code or a
    // broken code never reach the decoder. The last piece may be short: 10 bytes in pieces of 7 go
    // in as 7, then 3.
    for (std::size_t start = 0; start < stream.size() && decoder.state() == State::Decoding; start += pieceSize) {
        decoder.feed({stream.data() + start, std::min(pieceSize, stream.size() - start)}, sink);
    }
    // The state can still be Decoding here if every byte was fed without reaching an end code.
    return {decoder.state(), sink.collected};
}

// Minimum code size 2: clear 4, end 5, first free code 6; codes start 3 bits wide.
constexpr std::uint32_t clear2 = 4;
constexpr std::uint32_t end2 = 5;

struct RoundTripCase {
    std::string name;
    int minimumCodeSize;
    ByteVector indices;
    LzwOptions options;
};

// Tells the encoder not to clear when its table fills, so the decoder has to go on decoding with a
// full table. The count is passed through to the encoder unchanged.
LzwOptions keepCodingWhenFull(std::size_t codesBeforeLateClear) {
    LzwOptions options;
    options.clearWhenFull = false;
    options.codesBeforeLateClear = codesBeforeLateClear;
    return options;
}

// The stream starts with a data code, so the decoder must begin from its initial table without
// first seeing a clear.
LzwOptions withoutOpeningClear() {
    LzwOptions options;
    options.clearFirst = false;
    return options;
}

std::vector<RoundTripCase> roundTripCases() {
    using gif_pcx_files::noiseIndices;
    return {
        {"one pixel", 2, {3}, {}},
        {"two colours at the smallest code size", 2, noiseIndices(500, 2, 1), {}},
        {"sixteen colours", 4, noiseIndices(3000, 16, 2), {}},
        {"one long run, spelled by codes not yet in the table", 8, ByteVector(5000, 7), {}},
        {"noise that fills the table, cleared at once", 8, noiseIndices(40000, 256, 3), {}},
        {"table full long before the clear code", 8, noiseIndices(16384, 256, 4), keepCodingWhenFull(0)},
        {"table full, then a late clear and a new table", 8, noiseIndices(40000, 256, 5), keepCodingWhenFull(700)},
        {"two colours with a full table", 2, noiseIndices(90000, 4, 6), keepCodingWhenFull(0)},
        {"no clear code before the first code", 8, noiseIndices(2000, 256, 7), withoutOpeningClear()},
        {"minimum code size 9", 9, noiseIndices(20000, 256, 9), {}},
        {"minimum code size 11: 12-bit codes from the start", 11, noiseIndices(20000, 256, 10), {}},
        {"minimum code size 11 with a full table", 11, noiseIndices(20000, 256, 11), keepCodingWhenFull(0)},
    };
}

// Pieces of 1 and 7 bytes split codes across feed calls in many different bit positions, so
// partial codes must carry over between feeds.
TEST(GifLzwDecoder, DecodesWhatAnEncoderWroteWhateverThePieces) {
    for (const RoundTripCase& test : roundTripCases()) {
        SCOPED_TRACE(test.name);
        const ByteVector stream = gif_pcx_files::encodeLzw(test.indices, test.minimumCodeSize, test.options);
        for (const std::size_t pieceSize : {std::size_t(1), std::size_t(7), std::size_t(255)}) {
            SCOPED_TRACE(pieceSize);
            const Decoded decoded = decode(test.minimumCodeSize, stream, pieceSize);
            EXPECT_EQ(decoded.state, State::Finished);
            EXPECT_EQ(decoded.indices, widened(test.indices));
        }
    }
}

TEST(GifLzwDecoder, TheFullTableCasesReallyFillTheTable) {
    // Without a full table the stream would not change when the encoder stops
    // clearing it.
    const ByteVector noise = gif_pcx_files::noiseIndices(16384, 256, 4);
    EXPECT_NE(gif_pcx_files::encodeLzw(noise, 8, keepCodingWhenFull(0)), gif_pcx_files::encodeLzw(noise, 8));
}

TEST(GifLzwDecoder, ACodeAtTheNextFreeCodeRepeatsThePreviousStringsFirstByte) {
    // 1, then 6 = "1" + "1" defined by itself, then 7 = "11" + "1"; the table
    // reaches 8 entries and the end code comes 4 bits wide.
    const ByteVector stream = gif_pcx_files::packCodes({{clear2, 3}, {1, 3}, {6, 3}, {7, 3}, {end2, 4}});
    const Decoded decoded = decode(2, stream);
    EXPECT_EQ(decoded.state, State::Finished);
    // Codes 1, 6 and 7 expand to 1, then 1 1, then 1 1 1: six ones in total.
    EXPECT_EQ(decoded.indices, Indices(6, 1));
}

TEST(GifLzwDecoder, CodesThatNameNoStringBreakTheStream) {
    struct Case {
        std::string name;
        std::vector<Code> codes;
    };
    const std::vector<Case> cases = {
        {"first code after a clear above the first free code", {{clear2, 3}, {7, 3}}},
        {"first code after a clear at the first free code", {{clear2, 3}, {6, 3}}},
        {"first code of a stream without a clear at the first free code", {{6, 3}}},
        {"a code beyond the next free code", {{clear2, 3}, {1, 3}, {7, 3}}},
        {"first code after a second clear above the first free code",
         {{clear2, 3}, {1, 3}, {2, 3}, {clear2, 3}, {7, 3}}},
    };
    // With minimum code size 2, a first code after a clear must be a literal from 0 to 3. Later
    // codes may go no higher than the next free code.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(decode(2, gif_pcx_files::packCodes(test.codes)).state, State::Broken);
    }
}

TEST(GifLzwDecoder, MinimumCodeSizesOutsideTwoToElevenBreakTheStream) {
    // This stream is valid at size 2, so any Broken state here comes from the size argument alone.
    // At size 12 the clear code would be 4096, beyond the largest 12-bit code.
    const ByteVector stream = gif_pcx_files::encodeLzw({1, 1}, 2);
    for (const int size : {-1, 0, 1, 12, 13, 255}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(decode(size, stream).state, State::Broken);
    }
}

TEST(GifLzwDecoder, WideMinimumCodeSizesPassIndicesAbove255On) {
    // Size 9: clear 512, end 513, first free code 514; codes start 10 bits
    // wide; 514 is the string 300, 511.
    const ByteVector stream =
        gif_pcx_files::packCodes({{512, 10}, {300, 10}, {511, 10}, {514, 10}, {7, 10}, {513, 10}});
    const Decoded decoded = decode(9, stream);
    EXPECT_EQ(decoded.state, State::Finished);
    // The table gains 514 as 300, 511 after the second code. Reading 514 therefore gives 300, 511
    // again, and 7 follows as a literal.
    EXPECT_EQ(decoded.indices, (Indices{300, 511, 300, 511, 7}));
}

TEST(GifLzwDecoder, StopsAtTheEndCodeAndReadsNothingAfterIt) {
    const ByteVector stream = gif_pcx_files::packCodes({{clear2, 3}, {2, 3}, {end2, 3}, {7, 3}, {7, 3}});
    // Reading the trailing 7s would break the stream, because the next free code after clear and 2
    // is still 6. A Finished state shows decoding stopped at the end code.
    const Decoded decoded = decode(2, stream, 1);
    EXPECT_EQ(decoded.state, State::Finished);
    EXPECT_EQ(decoded.indices, Indices{2});
}

TEST(GifLzwDecoder, StopsAsSoonAsTheSinkIsFull) {
    // The third pixel widens the codes to 4 bits; the broken code after it
    // (9, beyond the next free code 8) is never read.
    const ByteVector stream = gif_pcx_files::packCodes({{clear2, 3}, {1, 3}, {2, 3}, {3, 3}, {9, 4}});
    // Capacity 3 fills on the third index, and 1-byte pieces let the feed loop stop right there.
    const Decoded decoded = decode(2, stream, 1, 3);
    EXPECT_EQ(decoded.state, State::Finished);
    EXPECT_EQ(decoded.indices, (Indices{1, 2, 3}));
}

TEST(GifLzwDecoder, AStreamWithoutEndCodeKeepsWhatItDecoded) {
    LzwOptions noEnd;
    noEnd.endCode = false;
    const ByteVector indices = gif_pcx_files::noiseIndices(300, 4, 8);
    const Decoded decoded = decode(2, gif_pcx_files::encodeLzw(indices, 2, noEnd));
    // Without an end code the decoder is still waiting for more input, yet every index it decoded
    // has already been handed to the sink.
    EXPECT_EQ(decoded.state, State::Decoding);
    EXPECT_EQ(decoded.indices, widened(indices));
}

TEST(GifLzwDecoder, FeedingAfterTheEndDoesNothing) {
    LzwDecoder decoder(2);
    CollectingSink sink(unlimited);
    const ByteVector stream = gif_pcx_files::packCodes({{clear2, 3}, {1, 3}, {end2, 3}});
    EXPECT_EQ(decoder.feed(gif_pcx_files::viewOf(stream), sink), State::Finished);
    const ByteVector more = gif_pcx_files::packCodes({{clear2, 3}, {2, 3}});
    // The second feed returns Finished and hands nothing on, so the sink holds only the 1 from the
    // first stream.
    EXPECT_EQ(decoder.feed(gif_pcx_files::viewOf(more), sink), State::Finished);
    EXPECT_EQ(sink.collected, Indices{1});
}

}  // namespace
