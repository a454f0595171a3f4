/*
 * Answers each Host call from a field the test set beforehand, or records it by appending to a
 * list or setting a flag. Repaint counts alone are kept behind a mutex, because they may come from
 * the picture box's animation thread; every other field is read and written without a lock.
 * freshFakeHost resets the one static host and walks the control layer through attachment and
 * teardown, so each test starts from the same state. openWindow replays start-up in a fixed order:
 * description, creation, windowReady, then showing.
 */
#include "support/fake_host.h"

#include <utility>

#include "app/text.h"
#include "app/working_state.h"
#include "window/description.h"

// Repaint counts are cleared through forgetRepaintRequests so that this too happens under the
// lock.
void FakeHost::clear() {
    editTexts.clear();
    saveDialogAnswer.reset();
    dropRegistrationSucceeds = true;
    script.clear();
    controlTexts.clear();
    thumbPlacements.clear();
    saveDialogRequests.clear();
    messageBoxes.clear();
    fatalBoxes.clear();
    dropRegistrations.clear();
    windowExists = false;
    windowShown = false;
    componentsReleased = false;
    busyPointerChanges.clear();
    clipboardPictures.clear();
    forgetRepaintRequests();
}

// A control that was never repainted reads as 0, and no map entry is created for it.
int FakeHost::repaintRequestsOf(std::string_view control) const {
    const std::lock_guard<std::mutex> lock(repaintLock_);
    const auto found = repaintRequests_.find(control);
    return found != repaintRequests_.end() ? found->second : 0;
}

void FakeHost::forgetRepaintRequests() {
    const std::lock_guard<std::mutex> lock(repaintLock_);
    repaintRequests_.clear();
}

bool FakeHost::createMainWindow() {
    windowExists = true;
    return true;
}

// The script runs before windowDestroying is raised, and windowExists is cleared only afterwards,
// so windowDestroying handlers still find the window existing.
void FakeHost::runMessageLoop() {
    for (const std::function<void()>& step : script) step();
    raiseWindowDestroying();
    windowExists = false;
}

void FakeHost::setControlText(std::string_view control, const Text& text) {
    controlTexts[std::string(control)] = std::string(text.view());
}

// An edit box the test left unfilled reads as an empty Text.
Text FakeHost::editBoxText(std::string_view control) {
    const auto found = editTexts.find(control);
    return found != editTexts.end() ? Text::copyOf(found->second) : Text();
}

void FakeHost::placeSliderThumb(std::string_view /*control*/, std::int32_t position) {
    thumbPlacements.push_back(position);
}

void FakeHost::repaintControl(std::string_view control) {
    const std::lock_guard<std::mutex> lock(repaintLock_);
    ++repaintRequests_[std::string(control)];
}

// The request is recorded, and every dialog gets the same answer; an empty optional stands for the
// user cancelling.
std::optional<std::string> FakeHost::showSaveDialog(const SaveDialogRequest& request) {
    saveDialogRequests.push_back(request);
    return saveDialogAnswer;
}

void FakeHost::showMessageBox(const Text& text, const Text& caption) {
    messageBoxes.push_back({std::string(text.view()), std::string(caption.view())});
}

void FakeHost::showFatalBox(const Text& boxText) { fatalBoxes.emplace_back(boxText.view()); }

// Registrations and revocations share one list in call order, so a test can check how they pair
// up; the result is whatever dropRegistrationSucceeds holds.
bool FakeHost::registerDropTarget(WindowHandle handle) {
    dropRegistrations.push_back({true, handle});
    return dropRegistrationSucceeds;
}

void FakeHost::revokeDropTarget(WindowHandle handle) { dropRegistrations.push_back({false, handle}); }

// The host is cleared twice: first so the reset steps below run against an empty host, then again
// so the records those steps leave are gone before the test looks.
FakeHost& freshFakeHost() {
    static FakeHost host;
    host.clear();
    // Attached with no handlers, so that making the window and putting the
    // controls back raise nothing.
    const WindowHooks hooks = mainWindowHooks(host, HandlerTable{});
    hooks.readDescription();
    hooks.windowReady();
    // Puts the slider, the proposed save name and the picture back to their starting values, then
    // undoes any drop target registration, drag in progress and working state left behind by an
    // earlier test.
    writeProperty(control_names::sizeSlider, property::position, mainWindowDescription().slider.storedPosition);
    writeProperty(control_names::saveDialog, property::fileName, mainWindowDescription().fileDialog.proposedName);
    writeProperty(control_names::preview, property::picture, ByteView());
    unregisterDropTarget(0);
    dragLeave();
    releaseWorkingState();
    host.clear();
    return host;
}

// The window is created before windowReady, so mainWindowExists is already true when windowReady
// handlers run.
void openWindow(FakeHost& host, const HandlerTable& handlers) {
    const WindowHooks hooks = mainWindowHooks(host, handlers);
    hooks.readDescription();
    host.createMainWindow();
    hooks.windowReady();
    host.showMainWindowCentred();
}

FakeDragData FakeDragData::ofFiles(std::vector<std::string> paths) {
    FakeDragData data;
    data.hasFiles = true;
    data.paths = std::move(paths);
    return data;
}

FakeDragData FakeDragData::ofText(std::string text) {
    FakeDragData data;
    data.hasText = true;
    data.textContent = std::move(text);
    return data;
}
