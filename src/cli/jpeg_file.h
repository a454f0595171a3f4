#pragma once

#include <cstdint>
#include <vector>

#include "imaging/raster.h"

// The raster as a baseline JPEG file at quality 1 to 100, written with
// libjpeg's default settings otherwise, but from quality 90 up with the
// colour at full resolution; empty when libjpeg fails.
std::vector<std::uint8_t> encodeJpeg(const Raster& raster, int quality);
