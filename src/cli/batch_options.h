#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/batch_shard.h"
#include "cli/save_options.h"
#include "imaging/draw/drawing_style.h"
#include "imaging/encoders/square_encoding.h"
#include "imaging/picture.h"
#include "imaging/draw/square_fit.h"

// What `squarepic-cli batch` was asked to do.

enum class OutputFormat { Bmp, Png, Jpeg, Webp, Ico };

// The quality of a batch's JPEG squares unless one is chosen.
inline constexpr int batchJpegQuality = 90;

// The command line has no display to ask: its squares are drawn on the
// light grey of a default button face, with the smoothing stretch, the very
// squares the window makes on a true-colour display with that face.
inline constexpr DrawingStyle commandLineDrawing{0xF0F0F0, StretchQuality::Smooth};

struct BatchOptions {
    std::int32_t edge = 0;
    std::string outputFolder;
    std::vector<std::string> inputs;  // files and folders, in the order given
    bool recursive = false;
    OutputFormat format = OutputFormat::Bmp;
    SaveOptions saving;                 // quality, largest size, metadata
    int defaultJpegQuality = batchJpegQuality;  // unless saving chooses one
    FitChoice fitting;                  // stretch, crop (and its focus) or pad (and its ground)
    bool overwrite = false;
    bool quiet = false;
    bool exact = false;  // JPEGs decoded at their full size, never reduced
    unsigned jobs = 0;  // 0: one a hardware thread
    DecodeOptions decoding;  // turn upright, convert to sRGB
    DrawingStyle drawing = commandLineDrawing;  // the paper and the stretch
    std::optional<Shard> shard;  // none: every file
};

// The options, or why the arguments cannot be used.
struct ParsedBatchOptions {
    std::optional<BatchOptions> options;
    std::string error;
};

// Reads the arguments after the word `batch`. Options may stand anywhere,
// as --name VALUE or --name=VALUE; after "--" everything is an operand.
ParsedBatchOptions parseBatchOptions(const std::vector<std::string>& arguments);


// The format a word of --format names: bmp, png, jpeg or jpg, webp, ico.
std::optional<OutputFormat> outputFormatNamed(const std::string& word);

// The file name extension of squares in a format, with its full stop.
const char* extensionOf(OutputFormat format);

// The encoding of squares in a format; none for Bmp, whose squares are
// their bitmap file images as they are.
std::optional<SquareEncoding> encodingOf(OutputFormat format);

// The format of squares in an encoding; Bmp for none.
OutputFormat outputFormatOf(std::optional<SquareEncoding> encoding);
