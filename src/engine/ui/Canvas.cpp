/*
 * Works out how many screen pixels a canvas pixel covers and fits root canvases to the screen with
 * it. ScaleFactor takes the number from the scaler on the root canvas, so nested canvases share
 * their root's scale. CanvasSize, the two coordinate conversions and FitToScreen all build on it.
 * Enabling and disabling a canvas adds it to the UISystem and removes it again.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Screen.h"
#include "engine/ui/UISystem.h"

namespace engine {

float CanvasScaler::ComputeScaleFactor(float screenWidth, float screenHeight) const {
    float factor = m_ScaleFactor;
    if (m_Mode == ScaleMode::ScaleWithScreenSize) {
        const float m = std::clamp(m_Match, 0.0f, 1.0f);
        // A reference side of zero or less counts as ratio 1 instead of being divided by. For 1280
        // x 720 on a 1920 x 1440 screen, w is 1.5 and h is 2, so a match of 0.5 gives 1.75.
        const float w = m_ReferenceResolution.x > 0.0f ? screenWidth / m_ReferenceResolution.x : 1.0f;
        const float h = m_ReferenceResolution.y > 0.0f ? screenHeight / m_ReferenceResolution.y : 1.0f;
        factor = (1.0f - m) * w + m * h;
    }
    // CanvasSize, ScreenToCanvas and FitToScreen divide by the factor, so it must stay above zero.
    return std::max(factor, 1e-4f);
}

bool Canvas::IsRootCanvas() const {
    for (const GameObject* o = GetGameObject().Parent(); o; o = o->Parent()) {
        const Canvas* c = o->GetComponent<Canvas>();
        // Disabled canvases do not count, here and in RootCanvas alike; the two must agree on what
        // a root is.
        if (c && c->Enabled())
            return false;
    }
    return true;
}

Canvas* Canvas::RootCanvas() const {
    // Starts with itself, so the result is not null, and walks to the top, so the outermost
    // enabled canvas wins rather than the nearest.
    Canvas* root = const_cast<Canvas*>(this);
    for (const GameObject* o = GetGameObject().Parent(); o; o = o->Parent()) {
        Canvas* c = o->GetComponent<Canvas>();
        if (c && c->Enabled())
            root = c;
    }
    return root;
}

float Canvas::ScaleFactor() const {
    const Canvas* root = RootCanvas();
    const CanvasScaler* scaler = root->GetComponent<CanvasScaler>();
    if (!scaler || !scaler->Enabled())
        return 1.0f;
    return scaler->ComputeScaleFactor(static_cast<float>(Screen::Width()),
                                      static_cast<float>(Screen::Height()));
}

Vector2 Canvas::CanvasSize() const {
    const float f = ScaleFactor();
    return {static_cast<float>(Screen::Width()) / f, static_cast<float>(Screen::Height()) / f};
}

Vector2 Canvas::ScreenToCanvas(Vector2 screen) const {
    return screen / ScaleFactor();
}

Vector2 Canvas::CanvasToScreen(Vector2 canvas) const {
    return canvas * ScaleFactor();
}

void Canvas::FitToScreen() {
    RectTransform* rect = GetRectTransform(*this);
    if (!rect || !IsRootCanvas())
        return;
    const float f = ScaleFactor();
    const Vector2 screen{static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
    rect->SetAnchorMin({0.5f, 0.5f});
    rect->SetAnchorMax({0.5f, 0.5f});
    rect->SetPivot({0.5f, 0.5f});
    // With both anchors on one point the size delta is the size itself: 1920 x 1080 at f = 1.5
    // gives 1280 x 720, which the local scale below brings back to full screen.
    rect->SetSizeDelta(screen / f);
    const float z = rect->AnchoredPosition3D().z;
    rect->SetAnchoredPosition3D({screen.x * 0.5f, screen.y * 0.5f, z});
    rect->SetLocalRotation(Quaternion::Identity());
    rect->SetLocalScale({f, f, 1.0f});
}

Canvas* Canvas::CreateRootCanvas(std::string name, Vector2 referenceResolution, float matchWidthOrHeight) {
    GameObject* object = GameObject::Create(std::move(name));
    object->AddComponent<RectTransform>();
    const int layer = Layers::NameToLayer("UI");
    if (layer >= 0)
        object->SetLayer(layer);
    // The scaler goes on before the canvas, so it is already there when the canvas starts up.
    auto* scaler = object->AddComponent<CanvasScaler>();
    scaler->SetReferenceResolution(referenceResolution);
    scaler->SetMatchWidthOrHeight(matchWidthOrHeight);
    auto* canvas = object->AddComponent<Canvas>();
    Object::DontDestroyOnLoad(object);
    canvas->FitToScreen();
    return canvas;
}

void Canvas::Awake() {
    if (!GetRectTransform(*this))
        GetGameObject().AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    UISystem::Get().AddCanvas(*this);
}

void Canvas::OnDisable() {
    if (UISystem* ui = UISystem::Current())
        ui->RemoveCanvas(*this);
}

}  // namespace engine
