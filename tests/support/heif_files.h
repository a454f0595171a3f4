#pragma once

// Writers of HEIC and AVIF files into memory, through libheif's encoders
// (x265 for HEVC, aom for AV1), from pixels made in code. For the decoder
// tests and the fuzz seeds.

#include <cstdint>
#include <optional>
#include <vector>

#include "support/webp_tiff_files.h"

namespace heif_files {

using FileBytes = std::vector<std::uint8_t>;
using webp_tiff_files::RgbaPixels;

enum class Codec { Hevc, Av1 };

// The colour description the pixels are converted to YCbCr by and written
// with, in the nclx box (unless there is an ICC profile, which libheif
// writes alone) and in the coded stream.
struct Colours {
    std::uint16_t matrix = 6;  // an nclx matrix code
    bool fullRange = true;
};

struct HeifDescription {
    Codec codec = Codec::Hevc;
    RgbaPixels pixels;
    bool withAlpha = false;  // stores the pixels' alpha as an auxiliary image
    // With alpha: stores each colour multiplied by its alpha, rounded, and
    // marks the image so (its prem reference to the alpha image).
    bool premultiplied = false;
    // AV1 only: 4:4:4 samples with the identity matrix, so that every
    // sample comes back as it was.
    bool lossless = false;
    int quality = 90;
    // HEVC only: the chroma format, 420, 422 or 444.
    int chroma = 420;
    // libheif's BT.601, full range, where none is given.
    std::optional<Colours> colours;
    // 8, 10 or 12 bits a sample, alpha's too. AV1 is written deep only in
    // 12 bits and lossy, in 4:2:0: libaom 3.6 fails on 10-bit frames and
    // stops on an assertion for deep 4:4:4.
    int bitDepth = 8;
    // An EXIF orientation number, written as the irot and imir boxes the
    // decode applies.
    int orientation = 1;
    // A thumbnail of the image whose longer side is this many pixels,
    // unless 0; written with the image's own encoder and orientation.
    int thumbnailSide = 0;
    FileBytes exif;     // an Exif item, unless empty
    FileBytes profile;  // an ICC profile in a colr box, unless empty
};

// Whether this machine's libheif has an encoder for the codec; the
// cross-built one of the Windows program has none.
bool canWrite(Codec codec);

// Throws std::runtime_error when the library refuses.
FileBytes writeHeif(const HeifDescription& description);

}  // namespace heif_files
