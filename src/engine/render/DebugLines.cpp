/*
 * Keeps the debug lines in one static list, made on first use and shared by all the functions
 * here.
 */
#include "engine/render/DebugLines.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace engine {
namespace {

std::vector<DebugLines::Line>& Store() {
    static std::vector<DebugLines::Line> lines;
    return lines;
}

}  // namespace

void DebugLines::DrawLine(Vector3 from, Vector3 to, Color color, float duration) {
    Store().push_back(Line{from, to, color, Time::GameTime() + std::max(0.0f, duration)});
}

const std::vector<DebugLines::Line>& DebugLines::Lines() {
    return Store();
}

void DebugLines::Expire(double now) {
    // The test includes equality: a 0 s line added at game time 5 has until 5 and goes at
    // Expire(5).
    std::erase_if(Store(), [now](const Line& line) { return line.until <= now; });
}

void DebugLines::Clear() {
    Store().clear();
}

}  // namespace engine
