#pragma once

#include <cstdint>

// The square the preview shows: after a drop the picture as it is (or,
// cropped or padded, its square as wide as the preview), after a size was
// chosen the square of that size, in the window's fit.

// The size last chosen with the slider or the size box since the last
// drop; 0 when none was.
std::int32_t shownSquareEdge();
// A new picture: no size is chosen for it yet.
void forgetShownSquareEdge();
// Shows the square of the size in the window's fit: a stretch made on the
// work canvas as ever, a crop or pad drawn by the preview from the picture
// it holds, or made on the canvas where the preview holds none.
void showSquareOfSize(std::int32_t size);
// The same for the size last chosen; without one, the preview shows the
// picture in the window's fit.
void showSquareAtChosenSize();
