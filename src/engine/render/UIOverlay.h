// The interface on screen: the UI toolkit's draw list (engine/ui/UIDrawList.h) drawn through a
// RenderDevice. (The window's input reaches the UI through engine/ui/UIInputBridge.h.)
//
// The canvases are drawn over the world by the camera named "Main Camera" (the interface camera,
// so a capture of that camera holds the interface) or, when the scene has no such camera, after
// every camera. Text runs are rasterised with the UI's own fonts (FontLibrary), the ones its layout
// measured with, and drawn into their rectangles; masks become clip rectangles; image meshes that
// are plain rectangles are blitted, other meshes (radial and other fills) are drawn as triangles.
//
// Main thread only. InstallUI's effects last until UninstallUI (the launcher installs it for the
// run; tests for their engine).
#pragma once

#include <cstdint>

namespace engine {

class RenderDevice;
class TextRasterCache;
struct UIDrawList;

// Draws list onto device in device pixels (the UI's window pixels).
void DrawUIDrawList(RenderDevice& device, const UIDrawList& list, TextRasterCache& texts);

// Adds the interface overlay and makes the UI fonts the text renderer's font source.
void InstallUI();
void UninstallUI();

}  // namespace engine
