#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "drag_source.h"
#include "running_window.h"
#include "support/bmp_icon_files.h"
#include "test_folder.h"

using bmp_icon_files::solidBitmap;

// The preview's client area is 418 x 418, a picture centred in it.
constexpr int previewMiddle = 209;
// The preview's background, 0x00RRGGBB.
constexpr std::uint32_t previewGreen = 0x00E080;

// The path of a HEIC or AVIF file that the build machine made into the
// folder SQUAREPIC_HEIF_FIXTURES names (this program's libheif has no
// encoders); empty when it names none.
std::wstring heifFixture(const std::wstring& name);

// Each window test starts the program afresh, with a folder for its files
// and OLE ready for drags.
class WindowTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const WindowControls& controls() const { return program.controls(); }

    // The middle of the preview's client area, on the screen.
    POINT previewPoint() const;
    // Drops the files on the middle of the preview; the effect answered.
    DWORD dropOnPreview(const std::vector<std::wstring>& paths, HeldKeys keys = HeldKeys::None) const;

    // The colour 0x00RRGGBB on the screen at a point of the preview.
    std::uint32_t previewColour(int x, int y) const;
    // Whether the point of the preview shows the colour, once it has been
    // repainted.
    bool previewShows(std::uint32_t colour, int x = previewMiddle, int y = previewMiddle) const;
    // Whether the preview shows a picture of width x height pixels at its own
    // size in its middle, once it has been repainted: not green just inside
    // each of its edges, green just outside.
    bool previewShowsPictureOf(int width, int height) const;

    // Presses the button and waits for the save dialog it opens.
    HWND openSaveDialog(HWND button) const;
    // Whether the status label comes to read the text.
    bool statusReads(const std::wstring& text) const;

    RunningWindow program;
    TestFolder folder;

private:
    bool oleReady_ = false;
};

