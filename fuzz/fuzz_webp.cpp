// Any bytes through the WebP decoder and its size reader.

#include <cstddef>
#include <cstdint>

#include "imaging/decoders/decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    readWebPSize(ByteView{data, size});
    decodeWebP(ByteView{data, size});
    return 0;
}
