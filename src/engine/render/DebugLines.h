// Debug lines: world-space lines that code asks for while developing (map bounds, boxes). Every
// camera draws the live ones over its renderers, in the order they were asked for; a line lasts
// the given seconds of game time, and one of 0 s is drawn by the next frame only.
//
// Nothing of the game's own screens uses them. Main thread only. Lifetime: static, for the run.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

class DebugLines {
public:
    struct Line {
        Vector3 from;
        Vector3 to;
        Color color;
        double until = 0.0;  // game time (s) after which the line is no longer drawn
    };

    // Adds a line from `from` to `to` lasting `duration` seconds of game time (negative counts as 0).
    static void DrawLine(Vector3 from, Vector3 to, Color color, float duration = 0.0f);
    // The lines still to be drawn, oldest first.
    static const std::vector<Line>& Lines();
    // Forgets the lines whose time is over at game time `now`; the render system calls it after
    // each frame it draws, so a line of 0 s is drawn once.
    static void Expire(double now);
    static void Clear();
};

}  // namespace engine
