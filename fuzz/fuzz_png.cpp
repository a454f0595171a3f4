// Any bytes through the PNG decoder and its size reader.

#include <cstddef>
#include <cstdint>

#include "imaging/decoders/decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    readPngSize(ByteView{data, size});
    decodePng(ByteView{data, size});
    return 0;
}
