/*
 * Hands the shared registry to each component type's own Register function, so a further render
 * component needs its call added here.
 */
#include "engine/render/RenderComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"

namespace engine {

void RegisterRenderComponents() {
    ComponentRegistry& registry = ComponentRegistry::Instance();
    Camera::Register(registry);
    SpriteRenderer::Register(registry);
    TextRenderer::Register(registry);
}

}  // namespace engine
