// squarepic-cli: the picture engine on the command line.

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/fatal.h"
#include "app/text.h"
#include "app/working_state.h"
#include "cli/batch.h"
#include "cli/batch_options.h"
#include "cli/batch_square.h"
#include "cli/memory_budget.h"
#include "cli/gbk_conversion.h"
#include "cli/square_options.h"
#include "convert/numbers.h"
#include "imaging/formats/bitmap_file.h"
#include "imaging/draw/canvas.h"
#include "imaging/encoders/square_encoding.h"
#include "imaging/metadata/kept_exif.h"
#include "imaging/picture.h"
#include "imaging/draw/render_picture.h"
#include "imaging/draw/resize.h"
#include "imaging/draw/saved_square.h"
#include "platform/files.h"

namespace {

// Printed to standard output for --help or -h, and to standard error, with exit code 2, when the
// arguments match no command.
constexpr char usage[] =
    "usage: squarepic-cli decode IN OUT\n"
    "       squarepic-cli square IN SIZE OUT [--format bmp|png|jpeg|webp|ico]\n"
    "                                        [--quality N] [--max-bytes N] [--keep-metadata]\n"
    "                                        [--fit F] [--focus P] [--background G]\n"
    "                                        [--keep-orientation] [--keep-colours] [--exact]\n"
    "       squarepic-cli batch [OPTIONS] SIZE OUTDIR INPUT...\n"
    "       squarepic-cli --help\n"
    "\n"
    "Makes square, resized copies of pictures. Pictures are read as JPEG, PNG,\n"
    "BMP, GIF, icon, cursor, PCX, WebP, TIFF, HEIC or AVIF, recognised by their\n"
    "content, never by their name; an animated GIF or WebP gives its first\n"
    "frame. A file is written in the format its name's extension asks for:\n"
    "\n"
    "  name                       type                     keeps\n"
    "  .jpg .jpeg .jpe .jfif      JPEG, quality 92         the square on white\n"
    "  .png                       PNG, tagged sRGB         the picture's transparency\n"
    "  .webp                      WebP, lossless           the picture's transparency\n"
    "  .ico                       Windows icon             the picture's transparency, at\n"
    "                                                      16, 24, 32, 48, 64, 128 and 256\n"
    "                                                      up to SIZE (SIZE alone under 16)\n"
    "  .bmp, any other, none      24-bit bitmap            the square on white\n"
    "\n"
    "No square carries the picture's metadata (EXIF, XMP, IPTC: no GPS\n"
    "position, serial number or thumbnail) unless --keep-metadata asks.\n"
    "\n"
    "decode   writes the picture IN at its own size, on white, as the file OUT.\n"
    "square   stretches the picture IN to a square of SIZE x SIZE pixels and\n"
    "         writes it as the file OUT; --format writes that format, whatever\n"
    "         the name (jpg stands for jpeg). SIZE is read as the window reads\n"
    "         a typed size: full-width digits count, the number ends at the\n"
    "         first character that does not fit, and it is truncated to a\n"
    "         whole number (so 200, \xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x90, 2e2 and 200abc all mean 200).\n"
    "         Photos are turned upright and converted to sRGB, as in batch;\n"
    "         --keep-orientation and --keep-colours keep them as stored.\n"
    "         --quality, --max-bytes, --keep-metadata, --fit, --focus and\n"
    "         --background are as in batch, and so is the square: a JPEG or\n"
    "         WebP much larger than it is decoded reduced and may differ from\n"
    "         the window's square in the last bits; --exact decodes it whole\n"
    "         and gives the window's very bytes, as batch --exact does.\n"
    "         SIZE comes to at most 26754: the square is made as a bitmap\n"
    "         file first, which holds less than 2 GiB.\n"
    "\n"
    "batch    makes a SIZE x SIZE square of every picture that the INPUT files\n"
    "         and folders hold, in OUTDIR: named by the picture's path relative\n"
    "         to the folder it was found in, its stem and the format's\n"
    "         extension (.bmp, .png, .jpg, .webp, .ico). SIZE is read as square reads\n"
    "         it, and comes to 1 to 32627 (at most 26754 for bitmap squares).\n"
    "         Pictures of one folder whose names differ only in their extension\n"
    "         (photo.jpg, photo.png) have one square: the first by name is\n"
    "         made, the others fail, naming the picture that has it.\n"
    "         Files that hold no picture are skipped and counted; existing\n"
    "         squares are left as they are, even those of another SIZE or fit,\n"
    "         and counted as already there. Files are worked on in parallel,\n"
    "         and a large picture waits until there is memory for it; a file\n"
    "         that fails does not stop the others. On a terminal a progress\n"
    "         line shows done/total, pictures per second, time left and the\n"
    "         current file. At the end each failed file is listed with its\n"
    "         reason, and the exit code is 1 if any failed.\n"
    "  --recursive          walks into sub-folders of the INPUT folders\n"
    "  --format bmp|png|jpeg|jpg|webp|ico\n"
    "                       bmp (the default) gives the very bytes that square\n"
    "                       writes to a .bmp name; jpg is jpeg\n"
    "  --format ico         makes Windows icons of the sizes listed above\n"
    "  --quality N          1 to 100: a JPEG's quality (default 90 in batch, 92 in\n"
    "                       square), or a lossy WebP's (WebP is lossless without\n"
    "                       it); PNG, BMP and ICO have none, and refuse it\n"
    "  --max-bytes N        the highest JPEG or lossy WebP quality (up to --quality)\n"
    "                       whose file takes at most N bytes, found by encoding;\n"
    "                       N may end in k (1024) or M (1024 x 1024). A file that\n"
    "                       is larger even at quality 1 fails with its size\n"
    "  --keep-metadata      keeps the date taken with its time offset, the camera's\n"
    "                       make and model, the artist, copyright and description,\n"
    "                       as EXIF (APP1 in JPEG, eXIf in PNG, the EXIF chunk in\n"
    "                       WebP), with orientation 1; never GPS, maker notes,\n"
    "                       serial numbers or the thumbnail. BMP and ICO refuse it\n"
    "  --fit stretch|crop|pad\n"
    "                       stretch (the default) squeezes the whole picture\n"
    "                       as square does; crop fills the square with the\n"
    "                       picture's largest square at the focus; pad fits the\n"
    "                       whole picture inside, centred on the background\n"
    "  --focus centre|attention|X,Y\n"
    "                       where a crop is taken: the middle (the default); the\n"
    "                       part that draws the eye, by its detail, saturated\n"
    "                       colour and skin tones; or as near the point X,Y as\n"
    "                       the picture allows, X and Y fractions of its width\n"
    "                       and height from 0 to 1 (0,0 is the top-left corner)\n"
    "  --background white|black|transparent|blur|RRGGBB|#RRGGBB\n"
    "                       what a pad lies on (default white): a colour, which\n"
    "                       transparent pictures are laid on too; transparent,\n"
    "                       clear in PNG, WebP and icons and white in JPEG and\n"
    "                       BMP; or blur, the picture itself enlarged to fill\n"
    "                       the square and blurred\n"
    "  --overwrite          replaces existing squares\n"
    "  --jobs N             works on N files at a time, 1 to 256 (default: one a\n"
    "                       hardware thread)\n"
    "  --keep-orientation   draws the pixels as stored, ignoring the EXIF\n"
    "                       orientation that turns photos upright\n"
    "  --keep-colours       keeps the numbers as stored, without converting\n"
    "                       an embedded colour profile to sRGB\n"
    "  --exact              decodes every picture at its full size; without it a\n"
    "                       JPEG at least 3.5 times the square's size is\n"
    "                       decoded at 1/2, 1/4 or 1/8 of it, still 7/4 of the\n"
    "                       square or more (a WebP: scaled to twice the square),\n"
    "                       which is several times faster and differs from the\n"
    "                       exact square only in the last bits\n"
    "  --shard K/N          squares only the K-th of N shares of the files, 1 <= K\n"
    "                       <= N: a file's share follows from its path relative\n"
    "                       to the INPUT it was found under, so N runs with the\n"
    "                       same arguments, on any machines, square every file\n"
    "                       once between them\n"
    "  --quiet              shows neither the progress line nor the counts\n"
    "\n"
    "--help or -h anywhere shows this text.\n"
    "\n"
    "An existing output is replaced only once the new file is complete; if the\n"
    "write fails, the old file stays as it was.\n";

// White and black read the same in either byte order, so they serve wherever a colour is taken.
constexpr std::uint32_t white = 0xFFFFFF;
constexpr std::uint32_t black = 0x000000;

// Prints "squarepic-cli: SUBJECT: REASON" to standard error and returns 1, so a command can return
// its result as the exit code. The subject is whichever of IN, OUT or the size argument the reason
// concerns.
int fail(const char* reason, const char* subject) {
    std::fprintf(stderr, "squarepic-cli: %s: %s\n", subject, reason);
    return 1;
}

// The picture at its own size on white: two-colour pictures in black on
// white, transparency composited onto white.
std::optional<Raster> drawAtOwnSize(const Picture& picture) {
    // Nothing when a raster of the picture's size cannot be had; decode reports that as too large
    // to draw.
    std::optional<Raster> raster = Raster::create(picture.width, picture.height);
    if (!raster) return std::nullopt;
    // The white fill shows wherever the picture leaves pixels uncovered.
    raster->fill(pixelFromColour(white));
    // Two-colour pictures take black as foreground and white as background; the drawing quality
    // comes from commandLineDrawing.
    Surface surface{*raster, black, white, commandLineDrawing.quality};
    // ownSize for both sides draws the picture at its own size at 0,0, and white is what its
    // transparent pixels are composited onto.
    renderPicture(picture, surface, 0, 0, ownSize, ownSize, RasterOp::Copy, white);
    return raster;
}

// Writes a picture drawn at its own size, held as its bitmap file image,
// to out in the encoding (none: the image as it is).
int writeDecoded(ByteView bitmapFile, std::optional<SquareEncoding> encoding, const char* out) {
    // With no encoding, the bitmap file image is written byte for byte. A false from
    // replaceFileAtomically becomes a "cannot be written" failure naming out.
    if (!encoding) return replaceFileAtomically(out, bitmapFile) ? 0 : fail("cannot be written", out);
    const Bytes file = encodeSquare(bitmapFile, *encoding);
    // An empty encoding is taken as the format being unable to hold this picture at this size.
    if (file.empty()) return fail("the picture cannot be encoded in this format at this size", out);
    return replaceFileAtomically(out, file.view()) ? 0 : fail("cannot be written", out);
}

int decode(const char* in, const char* out) {
    // Handle 0 means the file could not be read as a picture.
    const PictureHandle handle = loadPicture(Text::copyOf(in));
    if (handle == 0) return fail("not a picture this program can read", in);
    // The registered picture is drawn before releasePicture, and it is released even when drawing
    // fails.
    const std::optional<Raster> raster = drawAtOwnSize(*registeredPicture(handle));
    releasePicture(handle);
    if (!raster) return fail("too large to draw", in);
    // encodeBitmapFile gives empty bytes when the raster is too large for a bitmap file.
    const Bytes file = encodeBitmapFile(*raster);
    if (file.empty()) return fail("too large for a bitmap file", in);
    // The encoding comes from out's name; when encodingOfName gives none, the bitmap image is
    // written as it is.
    return writeDecoded(file.view(), encodingOfName(out), out);
}

// Writes the square, held as its bitmap file image, to out in the encoding
// (none: the image as it is). Types that keep transparency draw the
// picture anew from IN; kept metadata comes from IN too.
int writeSquare(ByteView bitmapFile, const char* in, std::optional<SquareEncoding> encoding,
                const SquareOptions& options, const char* out) {
    // Same path as in writeDecoded: with no encoding, the bitmap image is written unchanged.
    if (!encoding) return replaceFileAtomically(out, bitmapFile) ? 0 : fail("cannot be written", out);
    std::optional<Bytes> picture;
    // IN is read a second time only when needed: for encodings that keepsTransparency accepts, or
    // for kept metadata. If the read fails, pictureFile is an empty view.
    if (keepsTransparency(encoding) || options.saving.keepMetadata) picture = readWholeFile(in);
    const ByteView pictureFile = picture ? picture->view() : ByteView{};
    const Bytes exif = options.saving.keepMetadata ? keptExifOf(pictureFile) : Bytes();
    // savedJpegQuality is the quality used when --quality is not given, the same one
    // batchSquareOptions gives the batch.
    const EncodingChoices choices = encodingChoicesOf(options.saving, savedJpegQuality, exif.view());
    // A default FitChoice is right here because square reaches writeSquare only for the exact
    // stretched square.
    const SavedSquareSources sources{bitmapFile, pictureFile, options.decoding, FitChoice{}, options.drawing};
    const EncodedSquare file = encodeSavedSquare(sources, *encoding, choices);
    // encodingFailureReason explains why nothing could be encoded, such as a --max-bytes limit
    // that not even quality 1 meets.
    if (file.file.empty()) return fail(encodingFailureReason(file, options.saving).c_str(), out);
    return replaceFileAtomically(out, file.file.view()) ? 0 : fail("cannot be written", out);
}

// The batch's options for the one square: the same square as the batch
// makes of the file, reduced on load unless the exact decode is asked for,
// with the JPEG quality of `square`.
BatchOptions batchSquareOptions(std::int32_t size, std::optional<SquareEncoding> encoding,
                                const SquareOptions& options) {
    BatchOptions batch;
    batch.edge = size;
    // batch.format follows the encoding that --format or OUT's name chose.
    batch.format = outputFormatOf(encoding);
    batch.saving = options.saving;
    // Keeps square's own default JPEG quality instead of the batch's.
    batch.defaultJpegQuality = savedJpegQuality;
    batch.fitting = options.fitting;
    // prepareSquare leaves existing outputs alone unless overwriting is asked for, so without this
    // an existing OUT would come back as AlreadyThere and fail.
    batch.overwrite = true;
    batch.exact = options.exact;
    batch.decoding = options.decoding;
    batch.drawing = options.drawing;
    return batch;
}

// The square drawn as the batch draws it.
int batchSquare(const char* in, std::int32_t size, const char* out, std::optional<SquareEncoding> encoding,
                const SquareOptions& options) {
    // The size is checked before any file is read, against the work canvas's largest size.
    if (size < 1 || size > WorkCanvas::maxSize) return fail("no square of this size can be made", out);
    // A single item that maps IN to OUT, with its other two fields left empty.
    const BatchItem item{in, out, {}, {}};
    // A budget of its own for this one square; prepareSquare reserves the decode's memory from it.
    MemoryBudget budget(batchMemoryBudget());
    const PreparedSquare prepared = prepareSquare(item, batchSquareOptions(size, encoding, options), budget);
    // Gives the same message as the exact path for a file that holds no picture. AlreadyThere
    // cannot occur because overwrite is set, so any other outcome is a failure that carries its
    // reason.
    if (prepared.outcome.kind == FileOutcome::NotAPicture) return fail("not a picture this program can read", in);
    if (prepared.outcome.kind != FileOutcome::Squared) return fail(prepared.outcome.reason.c_str(), in);
    // OUT is touched only after the whole square has been encoded in memory.
    return replaceFileAtomically(out, prepared.square.view()) ? 0 : fail("cannot be written", out);
}

// The exact stretched square is the one the window's work canvas makes and
// saves; every other square is the batch's.
int square(const char* in, const char* sizeArgument, const char* out, std::optional<SquareEncoding> encoding,
           const SquareOptions& options) {
    // The argument is converted to GBK and read as the window reads a typed size, then truncated.
    // For example, "2e2" and "200abc" both give 200.
    const std::int32_t size = truncateToInt(textToNumber(utf8ToGbk(sizeArgument)));
    // Only --exact with the stretch fit, which is the default, uses the work canvas; every other
    // combination goes through the batch path.
    if (!options.exact || options.fitting.fit != Fit::Stretch) return batchSquare(in, size, out, encoding, options);
    // The square is left in the output image that outputImage reads back; drawn tells whether IN
    // was drawn.
    const bool drawn = resizeToSquareOnce(Text::copyOf(in), size, options.drawing, options.decoding);
    // The empty-output test comes first, so a size that cannot be made is reported against the
    // size argument before IN is judged as a picture.
    if (outputImage().empty()) return fail("no square of this size can be made", sizeArgument);
    if (!drawn) return fail("not a picture this program can read", in);
    return writeSquare(outputImage().view(), in, encoding, options, out);
}

void refuseSquare(const std::string& reason) {
    // Argument errors return 2, apart from the 1 that failures on files return.
    std::fprintf(stderr, "squarepic-cli: square: %s (see squarepic-cli --help)\n", reason.c_str());
}

// square IN SIZE OUT [OPTIONS]: the format given or else the one OUT's name
// asks for.
int squareCommand(int argc, char** argv) {
    // Options start after OUT; main calls this only with argc of at least 5, so the range is never
    // reversed.
    const ParsedSquareOptions parsed = parseSquareOptions({argv + 5, argv + argc});
    if (!parsed.options) {
        refuseSquare(parsed.error);
        return 2;
    }
    const char* out = argv[4];
    const SquareOptions& options = *parsed.options;
    // --format takes precedence over OUT's name.
    const std::optional<SquareEncoding> encoding = options.format ? encodingOf(*options.format) : encodingOfName(out);
    // Combinations such as --quality with PNG are refused here, before any file is read.
    if (const std::optional<std::string> reason = unsuitedSaveOptions(options.saving, encoding)) {
        refuseSquare(*reason);
        return 2;
    }
    // argv[2] is IN and argv[3] is SIZE, passed as text.
    return square(argv[2], argv[3], out, encoding, options);
}

// --help or -h anywhere before a "--", whatever else the arguments say.
bool asksForHelp(int argc, char** argv) {
    // The scan stops at "--", so in "batch -- -h" the "-h" is an argument and not a request for
    // help.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    }
    return false;
}

void showFatalOnStandardError(const Text& boxText) {
    // Fatal messages are held as GBK text and converted to UTF-8 for the terminal.
    std::fputs(gbkToUtf8(boxText.view()).c_str(), stderr);
}

}  // namespace

int main(int argc, char** argv) {
    // Installed first, so a fatal error in any command below is printed to standard error.
    setFatalBoxPresenter(showFatalOnStandardError);
    if (asksForHelp(argc, argv)) {
        std::fputs(usage, stdout);
        return 0;
    }
    // decode needs exactly IN and OUT; any extra argument falls through to the usage text and exit
    // code 2.
    if (argc == 4 && std::strcmp(argv[1], "decode") == 0) return decode(argv[2], argv[3]);
    // square needs IN, SIZE and OUT; with fewer, it falls through to the usage text.
    if (argc >= 5 && std::strcmp(argv[1], "square") == 0) return squareCommand(argc, argv);
    // Everything after "batch" goes to runBatch, which reads its own options.
    if (argc >= 2 && std::strcmp(argv[1], "batch") == 0) return runBatch({argv + 2, argv + argc});
    std::fputs(usage, stderr);
    return 2;
}
