// Any bytes through the WebP decoder and its size reader, the decode that
// scales the picture's centre to a quarter of its size, and the preview's
// animation frames, once round them and on to the first again.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "imaging/decoders/decoders.h"
#include "window/webp_animation_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteView bytes{data, size};
    const std::optional<PictureSize> announced = readWebPSize(bytes);
    decodeWebP(bytes);
    if (announced && announced->width >= 4 && announced->height >= 4) {
        const auto width = static_cast<std::int32_t>(announced->width);
        const auto height = static_cast<std::int32_t>(announced->height);
        const PictureRegion centre{width / 4 & ~1, height / 4 & ~1, width / 2, height / 2};
        decodeScaledWebP(bytes, centre, width / 4, height / 4);
    }
    const std::unique_ptr<AnimationFrames> frames = WebPAnimationFrames::create(Bytes::copyOf(bytes), 0x0080E000);
    if (!frames) return 0;
    for (std::size_t i = 0; i < frames->frameCount() && frames->prepareNext(); ++i) frames->showPrepared();
    return 0;
}
