// Any bytes through the WebP decoder, its size reader and the preview's
// animation frames, once round them and on to the first again.

#include <cstddef>
#include <cstdint>

#include "imaging/decoders/decoders.h"
#include "window/webp_animation_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    readWebPSize(ByteView{data, size});
    decodeWebP(ByteView{data, size});
    const std::unique_ptr<AnimationFrames> frames =
        WebPAnimationFrames::create(Bytes::copyOf(ByteView{data, size}), 0x0080E000);
    if (!frames) return 0;
    for (std::size_t i = 0; i < frames->frameCount(); ++i) frames->composeNext();
    return 0;
}
