#pragma once

#include <cstdint>
#include <vector>

#include "imaging/raster.h"

// The raster as a PNG file of 8-bit red, green and blue, written with
// libpng; empty when libpng fails.
std::vector<std::uint8_t> encodePng(const Raster& raster);
