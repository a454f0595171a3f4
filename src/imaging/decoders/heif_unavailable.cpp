// Stands in for the HEIF decoder where the program is built without
// libheif: such files are recognised, and refused as a failed decode.

#include "imaging/decoders/decoders.h"

std::optional<PictureSize> readHeifSize(ByteView) { return std::nullopt; }

Bytes heifProfile(ByteView) { return {}; }

std::optional<Picture> decodeHeif(ByteView) { return std::nullopt; }
