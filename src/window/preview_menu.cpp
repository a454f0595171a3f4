/*
 * Answers whether a preview menu item is checked by comparing it with the window's shared square
 * choice: the fit items against the fit, the ground items against the pad ground.
 */
#include "window/preview_menu.h"

#include "window/square_choice.h"

bool previewMenuItemChecked(PreviewMenuItem item) {
    const SquareChoice& choice = windowSquareChoice();
    switch (item) {
    case PreviewMenuItem::Stretch: return choice.fit() == Fit::Stretch;
    case PreviewMenuItem::Crop: return choice.fit() == Fit::Crop;
    case PreviewMenuItem::Pad: return choice.fit() == Fit::Pad;
    case PreviewMenuItem::White: return choice.ground() == GroundChoice::White;
    case PreviewMenuItem::Black: return choice.ground() == GroundChoice::Black;
    case PreviewMenuItem::Clear: return choice.ground() == GroundChoice::Clear;
    case PreviewMenuItem::Blur: return choice.ground() == GroundChoice::Blur;
    }
    // Reached only for a value outside the enumeration.
    return false;
}
