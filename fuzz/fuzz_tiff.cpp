// Any bytes through the TIFF decoder: its opening, which reads the size
// and orientation, and the decode and profile from that opening.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "imaging/decoders/decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PictureSource source(ByteView{data, size});
    const std::unique_ptr<OpenedPicture> opened = openTiff(source);
    if (opened) opened->decode(false);
    return 0;
}
