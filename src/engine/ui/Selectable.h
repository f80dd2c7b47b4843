// Selectable widgets: Button, Toggle and ToggleGroup, Slider, Scrollbar, and their base Selectable.
//
// A selectable reacts to the pointer only while Interactable() and enabled on an active object; it
// tints its TargetGraphic (normally the Image on the same object) by state: normal, highlighted
// (pointer over it), pressed, disabled (the tints are Graphic renderer tints, so Color() stays as
// set). Pressing one selects it (EventSystem::SelectedGameObject).
//
// Events (UIEvent.h): run-time listeners added with AddListener, template handlers by method name.
// Every value setter (SetIsOn, SetValue) fires the value-changed event when the value changes; the
// ...WithoutNotify forms change the value silently (for screens that fill themselves in).
//
// Main thread only. Owned by their GameObjects; references between widgets are Refs and read as
// none once the other object is gone.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEvent.h"
#include "engine/ui/UIEventData.h"

namespace engine {

struct ColorBlock {
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool value);
    // Interactable, enabled and on an active object.
    bool IsInteractable() const { return m_Interactable && IsActiveAndEnabled(); }

    Graphic* TargetGraphic() const { return m_TargetGraphic.Get(); }
    void SetTargetGraphic(Graphic* graphic) { m_TargetGraphic = graphic; }
    const ColorBlock& Colors() const { return m_Colors; }
    void SetColors(const ColorBlock& colors) { m_Colors = colors; }

    // Whether the pointer is pressed on it now.
    bool IsPressed() const { return m_PointerDown && m_PointerInside; }

    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnSelect(BaseEventData& data) override;
    void OnDeselect(BaseEventData& data) override;
    void RemapReferences(const CloneMap& map) override;

protected:
    Selectable() = default;
    Selectable(const Selectable& other);
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void UpdateTransition();

    Ref<Graphic> m_TargetGraphic;

private:
    bool m_Interactable = true;
    ColorBlock m_Colors;
    bool m_PointerInside = false;
    bool m_PointerDown = false;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    // Fired by a click (press and release on the button, no drag) while interactable.
    UIEvent<> onClick;

    void OnPointerClick(PointerEventData& data) override;
    void RemapReferences(const CloneMap& map) override;
};

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    // Fired with the new state whenever it changes through SetIsOn or a click (also when a group
    // turns it off because another toggle of the group came on).
    UIEvent<bool> onValueChanged;

    bool IsOn() const { return m_IsOn; }
    void SetIsOn(bool on);
    // Changes the state without firing onValueChanged (the group still keeps one toggle on).
    void SetIsOnWithoutNotify(bool on);

    // The check mark: shown (renderer alpha 1) while on, hidden (0) while off.
    Graphic* GetGraphic() const { return m_Graphic.Get(); }
    void SetGraphic(Graphic* graphic);
    ToggleGroup* Group() const { return m_Group.Get(); }
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(PointerEventData& data) override;
    void RemapReferences(const CloneMap& map) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void UpdateGraphic();
    bool m_IsOn = false;
    Ref<Graphic> m_Graphic;
    Ref<ToggleGroup> m_Group;
};

// Keeps at most one of its toggles on (exactly one unless AllowSwitchOff()): turning one on turns
// the others off, and clicking the one that is on leaves it on.
class ToggleGroup : public Component {
public:
    bool AllowSwitchOff() const { return m_AllowSwitchOff; }
    void SetAllowSwitchOff(bool value) { m_AllowSwitchOff = value; }

    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    // The toggles registered (those enabled with this group), in the order they joined.
    std::vector<Toggle*> Toggles() const;
    // Turns every toggle off (firing their events unless silent); allowed whatever AllowSwitchOff says.
    void SetAllTogglesOff(bool notify = true);

private:
    friend class Toggle;
    void Register(Toggle& toggle);
    void Unregister(Toggle& toggle);
    void NotifyToggleOn(Toggle& toggle, bool notify);
    void EnsureValidState();
    bool m_AllowSwitchOff = false;
    std::vector<Ref<Toggle>> m_Toggles;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value between MinValue and MaxValue shown by a fill and a handle, set by pressing or dragging
// on it (only while interactable).
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    UIEvent<float> onValueChanged;

    float MinValue() const { return m_Min; }
    void SetMinValue(float value);
    float MaxValue() const { return m_Max; }
    void SetMaxValue(float value);
    bool WholeNumbers() const { return m_WholeNumbers; }
    void SetWholeNumbers(bool value);
    float Value() const { return m_Value; }
    // Clamped to the range (and rounded with WholeNumbers).
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    // The value as 0..1 of the range.
    float NormalizedValue() const;
    void SetNormalizedValue(float value);
    SliderDirection Direction() const { return m_Direction; }
    void SetDirection(SliderDirection direction);

    // The fill stretches from the start to the value; the handle sits at the value (either may be
    // missing). Their parents are the areas the pointer maps onto.
    RectTransform* FillRect() const { return m_FillRect.Get(); }
    void SetFillRect(RectTransform* rect);
    RectTransform* HandleRect() const { return m_HandleRect.Get(); }
    void SetHandleRect(RectTransform* rect);

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnInitializePotentialDrag(PointerEventData& data) override;
    void RemapReferences(const CloneMap& map) override;

protected:
    void Awake() override;

private:
    void Set(float value, bool notify);
    void UpdateVisuals();
    void UpdateFromPointer(const PointerEventData& data);
    float m_Min = 0.0f;
    float m_Max = 1.0f;
    bool m_WholeNumbers = false;
    float m_Value = 0.0f;
    SliderDirection m_Direction = SliderDirection::LeftToRight;
    Ref<RectTransform> m_FillRect;
    Ref<RectTransform> m_HandleRect;
};

// A scroll position 0..1 with a handle whose length is Size() of its track; scroll views drive it
// and follow it.
class Scrollbar : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    UIEvent<float> onValueChanged;

    float Value() const { return m_Value; }
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float Size() const { return m_Size; }
    void SetSize(float size);
    SliderDirection Direction() const { return m_Direction; }
    void SetDirection(SliderDirection direction);
    RectTransform* HandleRect() const { return m_HandleRect.Get(); }
    void SetHandleRect(RectTransform* rect);

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnInitializePotentialDrag(PointerEventData& data) override;
    void RemapReferences(const CloneMap& map) override;

protected:
    void Awake() override;

private:
    void Set(float value, bool notify);
    void UpdateVisuals();
    void UpdateFromPointer(const PointerEventData& data);
    float m_Value = 0.0f;
    float m_Size = 0.2f;
    SliderDirection m_Direction = SliderDirection::LeftToRight;
    Ref<RectTransform> m_HandleRect;
};

}  // namespace engine
