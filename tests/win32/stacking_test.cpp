// Where controls overlap, the one listed first in the window's description
// lies on top and takes the click; Tab still moves in reading order.

#include "window_input.h"
#include "window_test.h"

namespace {

using WindowStacking = WindowTest;

// The child of parent that a click at the screen point reaches: the
// topmost visible child there.
HWND childAt(HWND parent, POINT screenPoint) {
    ::ScreenToClient(parent, &screenPoint);
    return ::ChildWindowFromPointEx(parent, screenPoint, CWP_SKIPINVISIBLE);
}

// A point two pixels inside the control's left edge, halfway down.
POINT nearLeftEdge(HWND control) {
    RECT frame{};
    ::GetWindowRect(control, &frame);
    return {frame.left + 2, (frame.top + frame.bottom) / 2};
}

TEST_F(WindowStacking, TheFirstListedOfTwoOverlappingControlsTakesTheClick) {
    HWND group1 = ::GetParent(controls().slider);
    ASSERT_EQ(::GetParent(controls().typedSizeBox), group1);
    // 标签2 reaches 5 pixels into the size box, 标签1 3 pixels into the slider.
    EXPECT_EQ(childAt(group1, nearLeftEdge(controls().typedSizeBox)), controls().typedSizeBox);
    EXPECT_EQ(childAt(group1, nearLeftEdge(controls().slider)), controls().slider);

    // 标签3 lies inside the frame of 分组框1.
    RECT frame{};
    ::GetWindowRect(group1, &frame);
    const POINT insideLabel3{frame.left + 20, frame.top + 165};
    HWND hit = childAt(program.main(), insideLabel3);
    EXPECT_NE(hit, group1);
    EXPECT_EQ(windowText(hit).rfind(L"可以直接拖入图片", 0), 0u) << "hit " << hit;
}

// The control that has the focus in the program's window.
HWND focusedControl(HWND main) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(main, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

TEST_F(WindowStacking, TabMovesInReadingOrder) {
    const WindowControls& c = controls();
    const std::vector<HWND> order = {c.slider, c.typedSizeBox, c.confirmButton, c.saveButton,
                                     c.customSizeBox, c.customSaveButton, c.slider};
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        SCOPED_TRACE(i);
        // Through the program's message loop, as a key the user types.
        ::PostMessageW(order[i], WM_KEYDOWN, VK_TAB, 1);
        EXPECT_TRUE(waitUntil([&] { return focusedControl(program.main()) == order[i + 1]; }));
    }
}

}  // namespace
