// Any bytes through the HEIF decoder, its size reader and its profile
// reader, which each read the boxes anew.

#include <cstddef>
#include <cstdint>

#include "imaging/decoders/decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    readHeifSize(ByteView{data, size});
    heifProfile(ByteView{data, size});
    decodeHeif(ByteView{data, size});
    return 0;
}
