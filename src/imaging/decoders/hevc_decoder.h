#pragma once

#include <cstdint>

struct heif_decoder_plugin;

// libheif's HEVC decoder for the program: libde265, with its frames held to
// the decode's frame limit (heif_frame_limit.h), so that a HEIC whose coded
// data declares a frame far larger than its header says is refused before
// the frame takes memory. It reads each sequence parameter set from exactly
// the units libheif hands over, before libde265 is given them, and takes
// the first picture the data gives. Its priority is above that of libheif's
// own libde265 decoder, which it replaces once registered
// (heif_register_decoder_plugin, after heif_init). Where the decode asks
// for it (heif_rgb_request.h), it hands libheif the picture converted to
// RGB, when the conversion is one it reproduces (heif_rgb_planes.h).
const heif_decoder_plugin& hevcDecoderPlugin();

// How many frames libde265 has made larger than their sequence parameter
// set read here allowed, and were then refused: a disagreement between the
// two readings, which the fuzz target watches for. Zero in a sound build.
std::uint64_t hevcFramesBeyondTheirSps();

// How many pictures it has handed libheif converted to RGB.
std::uint64_t hevcPicturesConvertedToRgb();

// The name libheif knows it by (heif_decoding_options::decoder_id).
inline constexpr const char* hevcDecoderName = "squarepic-libde265";
