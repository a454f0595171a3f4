// Any bytes through the HEIF decoder: its opening, which reads the size,
// and the decode and profile from that opening.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "imaging/decoders/decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PictureSource source(ByteView{data, size});
    const std::unique_ptr<OpenedPicture> opened = openHeif(source);
    if (opened) opened->decode(false);
    return 0;
}
