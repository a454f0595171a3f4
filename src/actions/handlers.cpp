/*
 * Fills a HandlerTable by assigning each of its slots one action function from the actions files
 * and returns it by value, so the table carries only function addresses and no state.
 */
#include "actions/actions.h"

HandlerTable actionHandlers() {
    HandlerTable table;
    table.prepareWindow = prepareWindow;
    table.closeDropIntake = closeDropIntake;
    table.applyTypedSize = applyTypedSize;
    table.saveAtTypedSize = saveAtTypedSize;
    table.saveAtCustomSize = saveAtCustomSize;
    table.applySliderSize = applySliderSize;
    table.acceptDroppedFile = acceptDroppedFile;
    table.choosePreviewItem = choosePreviewItem;
    table.dragPreviewPicture = dragPreviewPicture;
    table.turnPreviewWheel = turnPreviewWheel;
    table.returnCropToFocus = returnCropToFocus;
    table.copySquare = copySquare;
    return table;
}
