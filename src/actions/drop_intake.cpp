#include <memory>
#include <optional>
#include <utility>

#include "actions/actions.h"
#include "actions/busy_work.h"
#include "actions/shown_square.h"
#include "app/working_state.h"
#include "imaging/draw/attention.h"
#include "imaging/rows/decoded_source.h"
#include "imaging/rows/pending_picture.h"
#include "imaging/picture.h"
#include "imaging/rows/picture_rows.h"
#include "platform/files.h"
#include "window/description.h"
#include "window/drop_target.h"
#include "window/picture_box.h"
#include "window/square_choice.h"

namespace {

// What the preview gets of a dropped file: the bytes of an animation (a GIF
// or an animated WebP), which the preview plays, or the picture the file
// holds, decoded once for the preview and kept for the squares to come.
// Neither when the file holds no picture. A picture much larger than the
// preview is first shown from a reduced decode, while its exact decode,
// which every square is drawn from, goes on behind it.
struct DroppedPicture {
    Bytes animationBytes;
    DecodedPicture picture;
    std::shared_ptr<PendingPicture> exact;  // with a reduced picture
};

// A reduced decode keeps every side at least the largest square the slider
// makes, which the preview fits its picture into.
constexpr std::int32_t leastReducedSide = PictureBox::outerSize;

// The exact decode, on a thread of its own where a reduced one may be shown
// first, so that the two run side by side: whether the picture is large
// enough for one is found by the reduced decode itself, which reads the
// file's headers (a HEIC's boxes) once for both.
std::shared_ptr<PendingPicture> startExactDecode(const std::shared_ptr<const Bytes>& bytes) {
    if (!mayDecodeReduced(bytes->view())) return nullptr;
    return PendingPicture::start(bytes);
}

DroppedPicture openDroppedPicture(const Text& path) {
    if (path.empty()) return {};
    std::optional<IdentifiedFile> file = readIdentifiedFile(path.c_str());
    if (!file) return {};
    if (holdsAnimation(file->bytes.view())) return {std::move(file->bytes), nullptr, nullptr};
    const auto bytes = std::make_shared<const Bytes>(std::move(file->bytes));
    std::shared_ptr<PendingPicture> exact = startExactDecode(bytes);
    DecodedPicture reduced = exact ? decodePictureReduced(bytes->view(), leastReducedSide) : nullptr;
    if (reduced) {
        if (file->identity) keepDecodedSource(path, *file->identity, exact);
        return {Bytes(), std::move(reduced), std::move(exact)};
    }
    DecodedPicture picture = exact ? exact->wait() : decodePicture(bytes->view());
    if (picture && file->identity) keepDecodedSource(path, *file->identity, picture);
    return {Bytes(), std::move(picture), nullptr};
}

// The crop of a new picture starts at its automatic focus, found on a small
// copy of what the preview shows of it (a reduced decode where there is one).
void startCropOf(const DecodedPicture& picture) {
    std::optional<Raster> sample;
    std::int32_t width = 1;
    std::int32_t height = 1;
    if (picture) {
        width = picture->width;
        height = picture->height;
        const auto rows = pictureRows(*picture, 0xFFFFFF, 0, 0xFFFFFF);
        if (rows) sample = attentionSample(*rows);
    }
    windowSquareChoice().startPicture(width, height, std::move(sample));
}

}  // namespace

// The dropped text is a UTF-8 path (or several, each followed by CR LF) and
// is kept as it came: it never passes through GBK, so a name with
// characters outside GBK opens like any other. Several paths name no file,
// so the preview is cleared, as for anything else that holds no picture.
// The window's fit and ground stay; the crop starts anew on the picture.
void acceptDroppedFile(const Text& paths) {
    replaceSourcePath(Text::copyOf(paths.view()));
    DroppedPicture dropped;
    runShowingBusy([&dropped] {
        dropped = openDroppedPicture(sourcePath());
        startCropOf(dropped.picture);
    });
    forgetShownSquareEdge();
    showSquareAtChosenSize();
    if (dropped.exact) {
        writeProperty(control_names::preview, property::picture, ReducedThenExact{dropped.picture, dropped.exact});
    } else if (dropped.picture) {
        writeProperty(control_names::preview, property::picture, dropped.picture);
    } else {
        writeProperty(control_names::preview, property::picture, dropped.animationBytes.view());
    }
}

void closeDropIntake() { unregisterDropTarget(windowHandle()); }

// A folder, a missing or unreadable file and a file of length 0 all give
// empty bytes.
Bytes readFileBytes(const Text& name) {
    if (name.empty()) return Bytes();
    std::optional<Bytes> file = readWholeFile(name.c_str());
    return file ? std::move(*file) : Bytes();
}
