// Registers the renderer's component types (Camera, SpriteRenderer, TextRenderer) with the component
// registry, so templates and scenes can make them. Call once at start-up (the launcher does; tests that build
// such templates do). Main thread only.
#pragma once

namespace engine {

void RegisterRenderComponents();

}  // namespace engine
