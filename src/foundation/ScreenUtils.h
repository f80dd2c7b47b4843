// ScreenUtils: fits wide screens. Called when the shop, bag, top-up, rank, social, sign-in, wishing
// well, treasure wheel and first-sale screens start. Thread: main thread only.
#pragma once

namespace engine {
class Transform;
}

class ScreenUtils {
public:
    ScreenUtils() = delete;
    // Logs the screen size; scales `t` to (1, 0.87, 1) when width / height in integer division is
    // exactly 2 (from 2:1 up to but not including 3:1), else to (1, 1, 1).
    static void SetScale(engine::Transform& t);
};
