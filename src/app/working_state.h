#pragma once

#include <memory>

#include "app/bytes.h"
#include "app/text.h"

// The two values the program keeps between user actions. Each owns its
// block; a writer hands over a complete new value, and the old block is
// released only after the new one is in place.

const Text& sourcePath();
const Bytes& outputImage();

void replaceSourcePath(Text path);
void replaceOutputImage(Bytes image);

// What the picture engine keeps of the source between squares, so that a
// square of another size needs no new decode. It belongs to sourcePath: a
// new path lets it go, and so does the end of the program.
class KeptSource {
public:
    virtual ~KeptSource() = default;
};

KeptSource* keptSource();
void replaceKeptSource(std::unique_ptr<KeptSource> kept);

// The exit routine: releases sourcePath, the kept source, then outputImage.
void releaseWorkingState();
