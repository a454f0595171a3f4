#pragma once

// The CMYK profile taken for CMYK pictures that embed none: a model of a
// typical offset press on coated paper, made with Little CMS by the program
// itself, so that such pictures convert to sRGB the way a profiled one does.

#include "app/byte_view.h"

// The profile's bytes, made at the first call (safely from any thread) and
// kept for the life of the program; empty when Little CMS could not make it.
ByteView pressProfile();
