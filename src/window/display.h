#pragma once

#include <cstdint>

#include "imaging/draw/drawing_style.h"
#include "imaging/draw/stretch.h"

// What drawing needs to know of the display. A desktop host answers these;
// without one the display is true colour and the button face light grey.
struct DisplayQueries {
    int (*bitsPerPixel)() = nullptr;
    std::uint32_t (*buttonFaceColour)() = nullptr;  // 0x00BBGGRR
};

void setDisplayQueries(DisplayQueries queries);

// Asked anew at every use: the display mode may change while the program runs.
int displayBitsPerPixel();
std::uint32_t buttonFaceColour();

// The quality for drawings on the current display: smoothing above 16 bits
// a pixel, nearest-pixel at 16 or fewer.
StretchQuality stretchQuality();

// How the window's squares are drawn on the current display: on the button
// face, with the display's stretch.
DrawingStyle displayDrawingStyle();
