#pragma once

#include <cstdint>

#include "imaging/draw/stretch.h"

// What a drawing takes from whoever asks for it rather than from the
// picture: the paper (0x00BBGGRR), which shows wherever the picture leaves
// a square bare and which two-colour pictures take as their background,
// and the stretch the picture is drawn with. The window asks its display
// for both at every square; the command-line tool has its own.
struct DrawingStyle {
    std::uint32_t paper = 0;
    StretchQuality quality = StretchQuality::Smooth;
};
