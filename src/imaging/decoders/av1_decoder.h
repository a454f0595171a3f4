#pragma once

struct heif_decoder_plugin;

// libheif's AV1 decoder for the program: dav1d with its log silenced, so
// that a damaged AVIF is a refusal and no text on standard error, and with
// its frames held to the decode's frame limit (heif_frame_limit.h), so that
// an AV1 header announcing a frame far larger than the file's header says
// is refused before dav1d allocates for it. Its
// priority is above that of libheif's own dav1d decoder, which it replaces
// once registered (heif_register_decoder_plugin, after heif_init).
const heif_decoder_plugin& av1DecoderPlugin();

// The name libheif knows it by (heif_decoding_options::decoder_id).
inline constexpr const char* av1DecoderName = "squarepic-dav1d";
