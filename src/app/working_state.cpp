#include "app/working_state.h"

#include <utility>

namespace {

Text currentSourcePath;
std::unique_ptr<KeptSource> currentKeptSource;
Bytes currentOutputImage;

}  // namespace

const Text& sourcePath() { return currentSourcePath; }
const Bytes& outputImage() { return currentOutputImage; }

// The old value moves out into a local and is released when it leaves
// scope, after the new value has been stored.
void replaceSourcePath(Text path) {
    Text old = std::exchange(currentSourcePath, std::move(path));
    currentKeptSource.reset();
}

void replaceOutputImage(Bytes image) {
    Bytes old = std::exchange(currentOutputImage, std::move(image));
}

KeptSource* keptSource() { return currentKeptSource.get(); }

void replaceKeptSource(std::unique_ptr<KeptSource> kept) {
    std::unique_ptr<KeptSource> old = std::exchange(currentKeptSource, std::move(kept));
}

void releaseWorkingState() {
    currentSourcePath = Text();
    currentKeptSource.reset();
    currentOutputImage = Bytes();
}
