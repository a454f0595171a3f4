/*
 * Answers display questions through function pointers a host installs, falling back to true colour
 * and light grey when none is set; stretch quality and drawing style are derived anew on each
 * call.
 */
#include "window/display.h"

namespace {

DisplayQueries queries;

constexpr int trueColourBits = 32;
constexpr std::uint32_t lightGrey = 0xF0F0F0;

}  // namespace

void setDisplayQueries(DisplayQueries newQueries) { queries = newQueries; }

int displayBitsPerPixel() { return queries.bitsPerPixel != nullptr ? queries.bitsPerPixel() : trueColourBits; }

std::uint32_t buttonFaceColour() {
    return queries.buttonFaceColour != nullptr ? queries.buttonFaceColour() : lightGrey;
}

StretchQuality stretchQuality() {
    // For example, a 16-bit display gets Nearest, while 24 or 32 bits get Smooth.
    return displayBitsPerPixel() > 16 ? StretchQuality::Smooth : StretchQuality::Nearest;
}

DrawingStyle displayDrawingStyle() { return {buttonFaceColour(), stretchQuality()}; }
