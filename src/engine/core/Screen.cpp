/*
 * Holds the output size in two file-level integers that start at the defaults and change through
 * SetSize.
 */
#include "engine/core/Screen.h"

#include <algorithm>

namespace engine {
namespace {

int g_Width = Screen::kDefaultWidth;
int g_Height = Screen::kDefaultHeight;

}  // namespace

int Screen::Width() {
    return g_Width;
}

int Screen::Height() {
    return g_Height;
}

void Screen::SetSize(int width, int height) {
    // SetSize(0, 600) stores 1 x 600.
    g_Width = std::max(width, 1);
    g_Height = std::max(height, 1);
}

void Screen::ResetForTests() {
    SetSize(kDefaultWidth, kDefaultHeight);
}

}  // namespace engine
