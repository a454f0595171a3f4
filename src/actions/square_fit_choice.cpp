#include <algorithm>
#include <memory>

#include "actions/actions.h"
#include "actions/busy_work.h"
#include "actions/shown_square.h"
#include "app/working_state.h"
#include "imaging/draw/resize.h"
#include "window/description.h"
#include "window/display.h"
#include "window/picture_box.h"
#include "window/square_choice.h"

// The preview's menu, the crop's moves and the copy key. A cropped or
// padded square is drawn by the preview from the picture it holds (the
// reduced one until the exact decode is in), at the size last chosen, so
// each move redraws it at once; the saves and the copy draw it from the
// file at their own sizes, as the same fit.

namespace {

// The preview shows the window's choice at the size last chosen.
void showChoice() {
    PictureBox& box = previewPictureBox();
    box.setSquareView(windowSquareChoice().fitChoice(), shownSquareEdge());
}

void chooseFit(Fit fit) {
    windowSquareChoice().chooseFit(fit);
    showSquareAtChosenSize();
}

void chooseGround(GroundChoice ground) {
    windowSquareChoice().chooseGround(ground);
    showChoice();
}

bool cropping() { return windowSquareChoice().fit() == Fit::Crop; }

}  // namespace

void choosePreviewItem(PreviewMenuItem item) {
    switch (item) {
    case PreviewMenuItem::Stretch: chooseFit(Fit::Stretch); break;
    case PreviewMenuItem::Crop: chooseFit(Fit::Crop); break;
    case PreviewMenuItem::Pad: chooseFit(Fit::Pad); break;
    case PreviewMenuItem::White: chooseGround(GroundChoice::White); break;
    case PreviewMenuItem::Black: chooseGround(GroundChoice::Black); break;
    case PreviewMenuItem::Clear: chooseGround(GroundChoice::Clear); break;
    case PreviewMenuItem::Blur: chooseGround(GroundChoice::Blur); break;
    }
}

void dragPreviewPicture(double dx, double dy) {
    const std::int32_t shown = previewPictureBox().fittedSquareSide();
    if (!cropping() || shown == 0) return;
    windowSquareChoice().dragPicture(dx, dy, shown);
    showChoice();
}

void turnPreviewWheel(int notches) {
    if (!cropping() || previewPictureBox().fittedSquareSide() == 0) return;
    windowSquareChoice().turnWheel(notches);
    showChoice();
}

void returnCropToFocus() {
    if (!cropping()) return;
    windowSquareChoice().returnToAutomaticFocus();
    showChoice();
}

// The square at the slider's size, in the window's fit, as the clipboard's
// picture; nothing is copied when no square can be made.
void copySquare() {
    const std::int32_t size = sliderThumbPosition();
    const FitChoice fit = windowSquareChoice().fitChoice();
    bool drawn = false;
    runShowingBusy([&] { drawn = resizeToSquare(sourcePath(), size, fit, displayDrawingStyle()); });
    Host* host = windowHost();
    if (!drawn || outputImage().empty() || host == nullptr) return;
    host->copyPictureToClipboard(outputImage().view());
}
