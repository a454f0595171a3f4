#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/picture.h"

// How a picture's stored raster is to be turned to stand upright, by the
// values of the EXIF Orientation tag. Cameras and phones store a portrait
// photo as landscape pixels and say so here; every viewer follows it.
enum class Orientation : std::uint8_t {
    AsStored = 1,
    MirrorAcross = 2,    // left and right swapped
    Turn180 = 3,
    MirrorUpDown = 4,    // top and bottom swapped
    Transpose = 5,       // mirrored along the diagonal from the top left
    TurnClockwise = 6,   // a quarter turn to the right
    Transverse = 7,      // mirrored along the other diagonal
    TurnAnticlockwise = 8,
};

// The orientation a tag value names; any value but 1 to 8 is AsStored.
Orientation orientationFromTag(std::uint32_t value);

// Whether turning upright swaps the picture's width and height.
bool swapsSides(Orientation orientation);

// Turns the raster of a decoded picture upright. Pictures of 3 or 4 bytes a
// pixel (Jpeg, Bmp, Png, WebP, Tiff, Heif) are turned; the other kinds carry no
// orientation and stay as they are. False when there is no memory for the
// turned raster; the picture is then unchanged.
bool turnUpright(Picture& picture, Orientation orientation);

// Copies a raster of width x height pixels of bytesPerPixel bytes each, top
// row first, from stored into upright, turned as orientation says: upright
// is as large, with width and height swapped where swapsSides. For a raster
// turned again and again into the same place, such as an animation's frames.
void copyUpright(const std::uint8_t* stored, std::int32_t width, std::int32_t height, std::size_t bytesPerPixel,
                 Orientation orientation, std::uint8_t* upright);
