/*
 * Registers the widget types and their template fields with the ComponentRegistry and their events
 * with TemplateEvents, under the string names that templates use. RegisterWidgets does it in one
 * pass; the helpers above it adapt raw-pointer accessors, the fields common to the selectable
 * widgets, and event members to what the registries take. The names are part of the template
 * format, so renaming one breaks templates that use it. The state fields isOn, value and text are
 * bound to setters without notification, so filling a widget from a template does not call its
 * change handlers.
 */
#include "engine/ui/Widgets.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/assets/TemplateInstantiate.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// A Ref-valued property through a raw-pointer getter and setter.
template <class T, class V>
auto RefGetter(V* (T::*getter)() const) {
    // The property is a Ref<V> to the registry while the widget's own interface stays with raw
    // pointers; V is deduced from the getter.
    return [getter](const T& t) { return Ref<V>((t.*getter)()); };
}
template <class T, class V>
auto RefSetter(void (T::*setter)(V*)) {
    // The Ref is resolved at the moment of setting, so its target has to exist by then; the setter
    // gets the plain pointer.
    return [setter](T& t, const Ref<V>& v) { (t.*setter)(v.Get()); };
}

// Adds the two fields that Button, Toggle, Slider, Scrollbar, InputField and Dropdown have in
// common. It takes the builder by non-const reference, which is why RegisterWidgets keeps those
// builders in named variables instead of chaining straight from Register.
template <class T>
void BindSelectable(TypeBuilder<T>& type) {
    type.Property("interactable", &T::Interactable, &T::SetInteractable)
        .Property("targetGraphic", RefGetter(&T::TargetGraphic), RefSetter(&T::SetTargetGraphic));
}

// Registers a function that appends a persistent call to one event of a given component. Event is
// deduced from the member pointer, so events of different types share this helper.
template <class T, class Event>
void BindEvent(const char* type, const char* name, Event T::*event) {
    // The cast is unchecked: type must be the name under which T itself is registered, or the
    // member pointer would be applied to an object of another class.
    TemplateEvents::Register(type, name, [event](Component& source, PersistentCall call) {
        (static_cast<T&>(source).*event).AddPersistentCall(std::move(call));
    });
}

// Shared by Slider and Scrollbar. It is built during static initialisation, so RegisterWidgets
// must not be called from another file's static initialiser, where the list might still be empty.
const std::vector<std::pair<std::string, SliderDirection>> kDirections{
    {"LeftToRight", SliderDirection::LeftToRight},
    {"RightToLeft", SliderDirection::RightToLeft},
    {"BottomToTop", SliderDirection::BottomToTop},
    {"TopToBottom", SliderDirection::TopToBottom}};

}  // namespace

void RegisterWidgets() {
    auto& registry = ComponentRegistry::Instance();

    auto button = registry.Register<Button>("Button");
    BindSelectable(button);
    BindEvent("Button", "onClick", &Button::onClick);

    auto toggle = registry.Register<Toggle>("Toggle");
    BindSelectable(toggle);
    toggle.Property("graphic", RefGetter(&Toggle::GetGraphic), RefSetter(&Toggle::SetGraphic))
        .Property("group", RefGetter(&Toggle::Group), RefSetter(&Toggle::SetGroup))
        .Property("isOn", &Toggle::IsOn, &Toggle::SetIsOnWithoutNotify);
    BindEvent("Toggle", "onValueChanged", &Toggle::onValueChanged);
    registry.Register<ToggleGroup>("ToggleGroup")
        .Property("allowSwitchOff", &ToggleGroup::AllowSwitchOff, &ToggleGroup::SetAllowSwitchOff);

    auto slider = registry.Register<Slider>("Slider");
    BindSelectable(slider);
    // Only value bypasses notification here; the range, wholeNumbers and direction go through the
    // ordinary setters.
    slider.Property("minValue", &Slider::MinValue, &Slider::SetMinValue)
        .Property("maxValue", &Slider::MaxValue, &Slider::SetMaxValue)
        .Property("wholeNumbers", &Slider::WholeNumbers, &Slider::SetWholeNumbers)
        .Property("value", &Slider::Value, &Slider::SetValueWithoutNotify)
        .EnumProperty("direction", &Slider::Direction, &Slider::SetDirection, kDirections)
        .Property("fillRect", RefGetter(&Slider::FillRect), RefSetter(&Slider::SetFillRect))
        .Property("handleRect", RefGetter(&Slider::HandleRect), RefSetter(&Slider::SetHandleRect));
    BindEvent("Slider", "onValueChanged", &Slider::onValueChanged);

    auto scrollbar = registry.Register<Scrollbar>("Scrollbar");
    BindSelectable(scrollbar);
    scrollbar.EnumProperty("direction", &Scrollbar::Direction, &Scrollbar::SetDirection, kDirections)
        .Property("size", &Scrollbar::Size, &Scrollbar::SetSize)
        .Property("value", &Scrollbar::Value, &Scrollbar::SetValueWithoutNotify)
        .Property("handleRect", RefGetter(&Scrollbar::HandleRect), RefSetter(&Scrollbar::SetHandleRect));
    BindEvent("Scrollbar", "onValueChanged", &Scrollbar::onValueChanged);

    // Not bound as a selectable, so interactable and targetGraphic are not among its fields. The
    // two scrollbars are references to separate Scrollbar components.
    registry.Register<ScrollRect>("ScrollRect")
        .Property("content", RefGetter(&ScrollRect::Content), RefSetter(&ScrollRect::SetContent))
        .Property("viewport", RefGetter(&ScrollRect::Viewport), RefSetter(&ScrollRect::SetViewport))
        .Property("horizontal", &ScrollRect::Horizontal, &ScrollRect::SetHorizontal)
        .Property("vertical", &ScrollRect::Vertical, &ScrollRect::SetVertical)
        .EnumProperty("movementType", &ScrollRect::GetMovementType, &ScrollRect::SetMovementType,
                      std::vector<std::pair<std::string, ScrollRect::MovementType>>{
                          {"Unrestricted", ScrollRect::MovementType::Unrestricted},
                          {"Elastic", ScrollRect::MovementType::Elastic},
                          {"Clamped", ScrollRect::MovementType::Clamped}})
        .Property("elasticity", &ScrollRect::Elasticity, &ScrollRect::SetElasticity)
        .Property("inertia", &ScrollRect::Inertia, &ScrollRect::SetInertia)
        .Property("decelerationRate", &ScrollRect::DecelerationRate, &ScrollRect::SetDecelerationRate)
        .Property("scrollSensitivity", &ScrollRect::ScrollSensitivity, &ScrollRect::SetScrollSensitivity)
        .Property("horizontalScrollbar", RefGetter(&ScrollRect::HorizontalScrollbar),
                  RefSetter(&ScrollRect::SetHorizontalScrollbar))
        .Property("verticalScrollbar", RefGetter(&ScrollRect::VerticalScrollbar),
                  RefSetter(&ScrollRect::SetVerticalScrollbar));
    BindEvent("ScrollRect", "onValueChanged", &ScrollRect::onValueChanged);

    auto input = registry.Register<InputField>("InputField");
    BindSelectable(input);
    // A content or line type can be named in a template only if it is in these lists, so a new
    // enum value needs an entry here too.
    input
        .Property("textComponent", RefGetter(&InputField::TextComponent),
                  RefSetter(&InputField::SetTextComponent))
        .Property("placeholder", RefGetter(&InputField::Placeholder), RefSetter(&InputField::SetPlaceholder))
        .Property("characterLimit", &InputField::CharacterLimit, &InputField::SetCharacterLimit)
        .EnumProperty("contentType", &InputField::GetContentType, &InputField::SetContentType,
                      std::vector<std::pair<std::string, InputField::ContentType>>{
                          {"Standard", InputField::ContentType::Standard},
                          {"IntegerNumber", InputField::ContentType::IntegerNumber},
                          {"DecimalNumber", InputField::ContentType::DecimalNumber},
                          {"Alphanumeric", InputField::ContentType::Alphanumeric},
                          {"Name", InputField::ContentType::Name},
                          {"EmailAddress", InputField::ContentType::EmailAddress},
                          {"Password", InputField::ContentType::Password},
                          {"Pin", InputField::ContentType::Pin}})
        .EnumProperty("lineType", &InputField::GetLineType, &InputField::SetLineType,
                      std::vector<std::pair<std::string, InputField::LineType>>{
                          {"SingleLine", InputField::LineType::SingleLine},
                          {"MultiLine", InputField::LineType::MultiLine}})
        .Property("readOnly", &InputField::ReadOnly, &InputField::SetReadOnly)
        .Property("text", &InputField::GetText, &InputField::SetTextWithoutNotify);
    BindEvent("InputField", "onValueChanged", &InputField::onValueChanged);
    BindEvent("InputField", "onEndEdit", &InputField::onEndEdit);

    auto dropdown = registry.Register<Dropdown>("Dropdown");
    BindSelectable(dropdown);
    dropdown.Property("captionText", RefGetter(&Dropdown::CaptionText), RefSetter(&Dropdown::SetCaptionText))
        .Property("captionImage", RefGetter(&Dropdown::CaptionImage), RefSetter(&Dropdown::SetCaptionImage))
        .Property("template", RefGetter(&Dropdown::Template), RefSetter(&Dropdown::SetTemplate))
        .Property("itemTemplate", RefGetter(&Dropdown::ItemTemplate), RefSetter(&Dropdown::SetItemTemplate))
        .Property(
            "options",
            [](const Dropdown& d) {
                // Only the text of each option is passed out, so reading the field and writing it
                // back keeps nothing else an option may hold.
                std::vector<std::string> texts;
                for (const auto& o : d.Options())
                    texts.push_back(o.text);
                return texts;
            },
            [](Dropdown& d, const std::vector<std::string>& texts) {
                // Cleared first so that the array replaces the options instead of adding to them:
                // setting C over A, B gives C, not A, B, C.
                d.ClearOptions();
                d.AddOptions(texts);
            })
        .Property("value", &Dropdown::Value, &Dropdown::SetValueWithoutNotify);
    BindEvent("Dropdown", "onValueChanged", &Dropdown::onValueChanged);

    // Has fields only; no event is bound for it.
    registry.Register<RecycledList>("RecycledList")
        .Property("rowTemplate", RefGetter(&RecycledList::RowTemplate),
                  RefSetter(&RecycledList::SetRowTemplate))
        .Property("rowHeight", &RecycledList::RowHeight, &RecycledList::SetRowHeight)
        .Property("spacing", &RecycledList::Spacing, &RecycledList::SetSpacing);
}

}  // namespace engine
