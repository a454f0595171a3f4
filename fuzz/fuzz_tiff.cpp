// Any bytes through the TIFF decoder and its size reader.

#include <cstddef>
#include <cstdint>

#include "imaging/decoders/decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    readTiffSize(ByteView{data, size});
    decodeTiff(ByteView{data, size});
    return 0;
}
