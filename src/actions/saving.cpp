#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "actions/actions.h"
#include "actions/busy_work.h"
#include "actions/gbk_texts.h"
#include "actions/typed_size.h"
#include "app/working_state.h"
#include "imaging/encoders/square_encoding.h"
#include "imaging/draw/resize.h"
#include "imaging/draw/saved_square.h"
#include "platform/files.h"
#include "window/description.h"
#include "window/display.h"
#include "window/square_choice.h"

namespace {

Text chosenFileName() {
    PropertyValue name = readProperty(control_names::saveDialog, property::fileName);
    Text* text = std::get_if<Text>(&name);
    return text != nullptr ? std::move(*text) : Text();
}

// Writes the square, held as its bitmap file image, in the format the
// name's extension asks for; a square that cannot be encoded is a failed
// save. A PNG, WebP or icon is drawn anew from the source file, so that it
// keeps the picture's transparency and a pad's clear bands; none of them
// carries the picture's metadata.
bool writeSquareFile(const Text& name, ByteView bitmapFile, const FitChoice& fit) {
    const std::optional<SquareEncoding> encoding = encodingOfName(name.view());
    if (!encoding) return writeFileBytes(name, bitmapFile) == 1;
    std::optional<Bytes> picture;
    if (keepsTransparency(encoding)) picture = readWholeFile(sourcePath().c_str());
    const SavedSquareSources sources{bitmapFile, picture ? picture->view() : ByteView{}, DecodeOptions{}, fit,
                                     displayDrawingStyle()};
    const EncodedSquare file = encodeSavedSquare(sources, *encoding, EncodingChoices{});
    return !file.file.empty() && writeFileBytes(name, file.file.view()) == 1;
}

void showSaveStatus(bool saved) {
    const std::string_view status = saved ? gbk::saveSucceeded : gbk::saveFailed;
    writeProperty(control_names::statusLabel, property::caption, status);
}

// Makes the square at the size typed into sizeBox (no limit applies here),
// in the window's fit, asks for a file name and writes the square there,
// in the format the name's extension asks for. The preview, the slider and 标签4 are left as
// they are.
void saveAtSizeOf(std::string_view sizeBox) {
    const std::int32_t size = typedSize(sizeBox);
    const FitChoice fit = windowSquareChoice().fitChoice();
    runShowingBusy([size, &fit] { resizeToSquare(sourcePath(), size, fit, displayDrawingStyle()); });
    // A cancelled dialog writes nothing and leaves the last status standing.
    if (showFileDialog(control_names::saveDialog) == 0) return;
    const Text name = chosenFileName();
    // A square that could not be made is no file: nothing is written, so no
    // earlier file is cut to nothing under a report of success.
    bool saved = false;
    runShowingBusy([&] { saved = !outputImage().empty() && writeSquareFile(name, outputImage().view(), fit); });
    showSaveStatus(saved);
}

}  // namespace

void saveAtTypedSize() { saveAtSizeOf(control_names::typedSizeBox); }

void saveAtCustomSize() { saveAtSizeOf(control_names::customSizeBox); }

// The file is replaced as a whole or not at all, so a failed save (a full
// disk, a read-only or busy target) leaves the old file as it was.
int writeFileBytes(const Text& name, ByteView data) {
    if (name.empty()) return 0;
    return replaceFileAtomically(name.c_str(), data) ? 1 : 0;
}
