/*
 * Keeps the size last chosen for the preview and turns the slider and the size box into shown
 * squares. chosenEdge is the state the shown-square functions share: showSquareOfSize sets it,
 * forgetShownSquareEdge clears it on a drop, and showSquareAtChosenSize replays it. Each size
 * action shows the square first, then updates the label.
 */
#include <algorithm>
#include <variant>

#include "actions/actions.h"
#include "actions/busy_work.h"
#include "actions/gbk_texts.h"
#include "actions/shown_square.h"
#include "actions/typed_size.h"
#include "app/working_state.h"
#include "convert/texts.h"
#include "imaging/draw/resize.h"
#include "window/description.h"
#include "window/display.h"
#include "window/drop_target.h"
#include "window/picture_box.h"
#include "window/square_choice.h"

namespace {

std::int32_t sliderPosition() {
    const PropertyValue position = readProperty(control_names::sizeSlider, property::position);
    const std::int32_t* number = std::get_if<std::int32_t>(&position);
    return number != nullptr ? *number : 0;
}

void showSizeInLabel(std::int32_t size) {
    const Text number = intToText(size);
    const Text caption = joinTexts({gbk::sizeLabelPrefix, number.view()});
    writeProperty(control_names::sizeLabel, property::caption, caption.view());
}

// A value of 0 means no size has been chosen since the last drop. Any chosen size is stored as at
// least 1.
std::int32_t chosenEdge = 0;

}  // namespace

std::int32_t shownSquareEdge() { return chosenEdge; }

void forgetShownSquareEdge() { chosenEdge = 0; }

void showSquareOfSize(std::int32_t size) {
    // A slider at 0 still counts as a choice and stores 1, while the canvas resize below receives
    // size exactly as given.
    chosenEdge = std::max(1, size);
    const FitChoice choice = windowSquareChoice().fitChoice();
    PictureBox& box = previewPictureBox();
    box.setSquareView(choice, chosenEdge);
    // A fitted side above 0 means the preview draws the crop or pad itself. Otherwise the square
    // is made from the file on the work canvas and handed to the preview.
    if (box.fittedSquareSide() > 0) return;
    runShowingBusy([size, &choice] { resizeToSquare(sourcePath(), size, choice, displayDrawingStyle()); });
    redrawControl(control_names::preview);
    writeProperty(control_names::preview, property::picture, SquareOfSource{outputImage().view()});
}

void showSquareAtChosenSize() {
    if (chosenEdge > 0) {
        showSquareOfSize(chosenEdge);
        return;
    }
    previewPictureBox().setSquareView(windowSquareChoice().fitChoice(), 0);
}

void prepareWindow() {
    registerDropTarget(windowHandle());  // a refusal leaves a window that takes no drops
    showSizeInLabel(sliderPosition());
}

void applySliderSize() {
    showSquareOfSize(sliderPosition());
    showSizeInLabel(sliderPosition());
}

// A confirmed size also goes into 标签4, so the label never contradicts the
// square in the preview.
void applyTypedSize() {
    // An oversized number only shows the limit message, so the preview, slider and label keep
    // their earlier values.
    if (exceedsMaxSize(typedNumber(control_names::typedSizeBox))) {
        const Text message = Text::copyOf(gbk::sizeLimitMessage);
        const Text caption = Text::copyOf(gbk::sizeLimitCaption);
        if (Host* host = windowHost()) host->showMessageBox(message, caption);
        return;
    }
    showSquareOfSize(typedSize(control_names::typedSizeBox));
    writeProperty(control_names::sizeSlider, property::position, typedSize(control_names::typedSizeBox));
    showSizeInLabel(typedSize(control_names::typedSizeBox));
}
