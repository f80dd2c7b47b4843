// The size of the output the frame is drawn to: the window's drawable area, or the size a headless
// run pretends to have (1280 x 720 unless set).
//
// Screen points are in pixels with the origin at the lower-left corner and y up (the mouse, touches
// and Camera::WorldToScreenPoint use this); the render back ends turn them into their own top-down
// pixels.
//
// The renderer sets the size when it opens its output and when the window changes size; tests set
// it directly. Main thread only.
#pragma once

namespace engine {

class Screen {
public:
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;

    // Size in pixels (at least 1 each).
    static int Width();
    static int Height();
    // Sets the size; values below 1 count as 1.
    static void SetSize(int width, int height);
    // Back to the default size (tests).
    static void ResetForTests();
};

}  // namespace engine
