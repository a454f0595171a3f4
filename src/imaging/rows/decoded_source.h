#pragma once

// The source of the squares, decoded once and kept between them: dragging
// the slider over a camera picture makes a square at every notch, and each
// of them is drawn from the same decoded picture instead of a new decode of
// the file. The file's identity (platform/files.h) is asked at every square,
// so a file that has changed since is decoded afresh; what is drawn is
// always what a new decode would draw.
//
// The kept source lives in the working state beside sourcePath, and goes
// with it.

#include <cstdint>
#include <memory>

#include "app/text.h"
#include "imaging/draw/canvas.h"
#include "imaging/rows/pending_picture.h"
#include "imaging/picture.h"
#include "platform/files.h"

// Keeps picture as the content of the file at path while it has identity,
// in place of any source kept before.
void keepDecodedSource(const Text& path, const FileIdentity& identity, std::shared_ptr<const Picture> picture);
// The same for a picture still being decoded: the first square waits for
// it. A decode that finds no picture leaves squares of no picture.
void keepDecodedSource(const Text& path, const FileIdentity& identity, std::shared_ptr<PendingPicture> pending);

// Draws the picture of the file at path stretched to edge x edge at the
// canvas's top left: the kept one while the file still has its identity,
// else a new decode of the file, which is then kept (a JPEG too large to be
// held whole is drawn as it decodes, and not kept). False when the file
// holds no picture that can be had; nothing is kept then.
bool drawSourceOnCanvas(const Text& path, WorkCanvas& canvas, std::int32_t edge);
