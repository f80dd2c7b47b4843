// Graphic: the base of every UI component that draws (Image, Text) and that the pointer can hit.
//
// A graphic draws inside the rectangle of its object's RectTransform, in the colour Color()
// (channels 0..1) multiplied by the tint and alpha that widgets set for their transitions
// (SetRendererTint, SetRendererAlpha: a button darkens when pressed, a toggle's check mark fades).
// It draws only while it is enabled, its object is active and it lies under an active canvas.
// With RaycastTarget() set (the default) it is a target for the pointer: the topmost such graphic
// under the pointer receives the events, so a transparent full-screen image blocks everything
// beneath it.
//
// Main thread only. Owned by its GameObject.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIDrawList.h"

namespace engine {

class Canvas;

// What a graphic needs to add its items to the draw list.
struct UIDrawContext {
    UIDrawList* list = nullptr;
    UIMatrix toScreen;  // the graphic's local space (pivot at the origin) to screen pixels
    UIRect rect;        // the graphic's rectangle in its local space
    float screenHeight = 0.0f;
    float scale = 1.0f;  // canvas pixels to screen pixels (uniform part of toScreen)
    std::int32_t sourceId = 0;

    Vector2 ToWindow(Vector2 local) const;
    // Adds a quad over the local rectangle r with uv from uvMin (at r's top-left) to uvMax.
    void AddQuad(const UIRect& r, Vector2 uvMin, Vector2 uvMax, Color color,
                 const std::shared_ptr<const Sprite>& sprite);
    // Adds a polygon fan (local points, convex, in order) with uvs.
    void AddFan(const std::vector<Vector2>& points, const std::vector<Vector2>& uvs, Color color,
                const std::shared_ptr<const Sprite>& sprite);
};

class Graphic : public Component {
public:
    engine::Color Color() const { return m_Color; }
    void SetColor(engine::Color color) { m_Color = color; }
    float Alpha() const { return m_Color.a; }
    void SetAlpha(float alpha) { m_Color.a = alpha; }

    bool RaycastTarget() const { return m_RaycastTarget; }
    void SetRaycastTarget(bool value) { m_RaycastTarget = value; }

    // Multipliers used by widget transitions (not part of Color()).
    engine::Color RendererTint() const { return m_Tint; }
    void SetRendererTint(engine::Color tint) { m_Tint = tint; }
    float RendererAlpha() const { return m_RendererAlpha; }
    void SetRendererAlpha(float alpha) { m_RendererAlpha = alpha; }
    // Color() times the tint, alpha times the renderer alpha: what is drawn.
    engine::Color DrawColor() const;

    RectTransform* GetRectTransform() const { return engine::GetRectTransform(*this); }
    // The canvas the graphic draws under (nearest Canvas component up the parents), or nullptr.
    Canvas* GetCanvas() const;

    // Adds the graphic's items (called by the UI system while it builds the draw list).
    virtual void Populate(UIDrawContext& context) { (void)context; }
    // Whether a point inside the rectangle (local, pivot at the origin) hits the graphic.
    virtual bool HitTest(Vector2 local) const {
        (void)local;
        return true;
    }

protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;
    Graphic& operator=(const Graphic&) = default;
    void Awake() override;

private:
    engine::Color m_Color;
    engine::Color m_Tint;
    float m_RendererAlpha = 1.0f;
    bool m_RaycastTarget = true;
};

}  // namespace engine
