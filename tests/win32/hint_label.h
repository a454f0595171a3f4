#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

// The hint under the slider as the user sees it on the screen: three
// lines, one line height of the default GUI font apart, all inside the
// label's 40 pixels, each showing ink of the label's colour, nothing below
// them, and nothing cut off at the label's right edge. Waits for the label
// to be drawn.
testing::AssertionResult showsTheWholeHint(HWND main);
