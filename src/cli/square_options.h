#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/batch_options.h"
#include "cli/save_options.h"
#include "imaging/picture.h"

// What `squarepic-cli square IN SIZE OUT` was asked for besides its three
// operands.
struct SquareOptions {
    std::optional<OutputFormat> format;  // none: the one OUT's name asks for
    DecodeOptions decoding;              // turn upright, convert to sRGB
    SaveOptions saving;                  // quality, largest size, metadata
    FitChoice fitting;                   // stretch, crop (and its focus) or pad (and its ground)
    bool exact = false;                  // the full decode, as the window's saves; else reduced on load
    DrawingStyle drawing = commandLineDrawing;  // the paper and the stretch
};

// The options, or why the arguments cannot be used.
struct ParsedSquareOptions {
    std::optional<SquareOptions> options;
    std::string error;
};

// Reads the arguments after OUT, in any order: --format WORD, --quality N,
// --max-bytes N, --fit WORD, --focus WORD and --background WORD (each also
// as --name=VALUE), --keep-orientation, --keep-colours, --keep-metadata and
// --exact.
ParsedSquareOptions parseSquareOptions(const std::vector<std::string>& arguments);
