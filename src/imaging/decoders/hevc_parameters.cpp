#include "imaging/decoders/hevc_parameters.h"

#include <vector>

#include "imaging/formats/bit_reader.h"

namespace {

constexpr unsigned spsNalType = 33;

// The payload without the zero byte that the encoder put after every two
// zero bytes, so that the payload never looks like a start code.
std::vector<std::uint8_t> withoutEmulationPrevention(ByteView bytes) {
    std::vector<std::uint8_t> payload;
    payload.reserve(bytes.size);
    int zeros = 0;
    for (std::size_t i = 0; i < bytes.size; ++i) {
        const std::uint8_t byte = bytes.data[i];
        if (zeros >= 2 && byte == 3) {
            zeros = 0;
            continue;
        }
        payload.push_back(byte);
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    return payload;
}

// profile_tier_level with its general profile present: 88 bits of general
// profile and 8 of level, then what each sub-layer says it carries.
void skipProfileTierLevel(BitReader& bits, unsigned maxSubLayersMinus1) {
    constexpr int profileBits = 88;
    constexpr int levelBits = 8;
    constexpr unsigned subLayerSlots = 8;
    bits.skip(profileBits + levelBits);
    bool profilePresent[subLayerSlots] = {};
    bool levelPresent[subLayerSlots] = {};
    for (unsigned i = 0; i < maxSubLayersMinus1; ++i) {
        profilePresent[i] = bits.bits(1) != 0;
        levelPresent[i] = bits.bits(1) != 0;
    }
    if (maxSubLayersMinus1 > 0) bits.skip(2 * (subLayerSlots - maxSubLayersMinus1));
    for (unsigned i = 0; i < maxSubLayersMinus1; ++i) {
        if (profilePresent[i]) bits.skip(profileBits);
        if (levelPresent[i]) bits.skip(levelBits);
    }
}

}  // namespace

bool isSpsUnit(ByteView nalUnit) { return !nalUnit.empty() && ((nalUnit.data[0] >> 1) & 0x3F) == spsNalType; }

std::optional<PictureSize> spsFrameSize(ByteView nalUnit) {
    constexpr std::size_t nalHeaderBytes = 2;
    constexpr unsigned separateColourPlanes = 3;
    if (nalUnit.size < nalHeaderBytes || !isSpsUnit(nalUnit)) return std::nullopt;
    const std::vector<std::uint8_t> payload =
        withoutEmulationPrevention({nalUnit.data + nalHeaderBytes, nalUnit.size - nalHeaderBytes});
    BitReader bits({payload.data(), payload.size()});
    bits.skip(4);  // sps_video_parameter_set_id
    const unsigned maxSubLayersMinus1 = bits.bits(3);
    bits.skip(1);  // sps_temporal_id_nesting_flag
    skipProfileTierLevel(bits, maxSubLayersMinus1);
    bits.unsignedGolomb();  // sps_seq_parameter_set_id
    if (bits.unsignedGolomb() == separateColourPlanes) bits.skip(1);
    const std::uint32_t width = bits.unsignedGolomb();
    const std::uint32_t height = bits.unsignedGolomb();
    if (!bits.ok()) return std::nullopt;
    return PictureSize{width, height};
}
