/*
 * Keeps a list of options with one chosen index and mirrors the choice in a caption text and
 * image. The value setters and SetOptions go through Set, which clamps the index and decides
 * whether listeners hear of it. Show clones the item template once per option and Hide destroys
 * the clones, with a left click switching between the two. A clone's toggle calls SetValue and
 * then Hide, so picking an entry closes the list.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/WeakCallback.h"

namespace engine {

void Dropdown::SetOptions(std::vector<OptionData> options) {
    m_Options = std::move(options);
    // Fits the old index to the new list without telling listeners: value 4 with three new options
    // becomes 2.
    Set(m_Value, false);
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const std::string& t : texts)
        m_Options.push_back({t, nullptr});
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    m_Options.clear();
    m_Value = 0;
    RefreshShownValue();
}

void Dropdown::SetValue(int value) {
    Set(value, true);
}

void Dropdown::SetValueWithoutNotify(int value) {
    Set(value, false);
}

void Dropdown::Set(int value, bool notify) {
    // An empty list is handled apart because std::clamp must not be given an upper bound of -1
    // below its lower bound of 0.
    const int clamped = m_Options.empty() ? 0 : std::clamp(value, 0, static_cast<int>(m_Options.size()) - 1);
    if (clamped == m_Value) {
        // The index is the same but the option behind it may have changed, so the caption is still
        // refreshed; listeners are not called.
        RefreshShownValue();
        return;
    }
    m_Value = clamped;
    RefreshShownValue();
    // Called last, so a listener already sees the new value and caption.
    if (notify)
        onValueChanged.Invoke(m_Value);
}

void Dropdown::RefreshShownValue() {
    // With no options the index is 0 but points at nothing; the caption is then emptied and its
    // image switched off.
    const OptionData* option = m_Value >= 0 && m_Value < static_cast<int>(m_Options.size())
                                   ? &m_Options[static_cast<std::size_t>(m_Value)]
                                   : nullptr;
    if (Text* caption = m_CaptionText.Get())
        caption->SetText(option ? option->text : std::string());
    if (Image* image = m_CaptionImage.Get()) {
        image->SetSprite(option ? option->image : nullptr);
        image->SetEnabled(option && option->image);
    }
}

void Dropdown::Start() {
    if (GameObject* t = m_Template.Get())
        t->SetActive(false);
    RefreshShownValue();
}

void Dropdown::Show() {
    GameObject* list = m_Template.Get();
    GameObject* item = m_ItemTemplate.Get();
    if (m_Expanded || !list || !item || !IsInteractable())
        return;
    list->SetActive(true);
    // The template item stays hidden; only its copies, placed beside it under the same parent, are
    // shown.
    item->SetActive(false);
    Transform* parent = item->GetTransform().Parent();
    for (std::size_t i = 0; i < m_Options.size(); ++i) {
        GameObject* copy = Object::Instantiate(*item, parent, false);
        copy->SetName(item->Name() + " " + std::to_string(i) + ": " + m_Options[i].text);
        copy->SetActive(true);
        if (auto* label = copy->GetComponentInChildren<Text>())
            label->SetText(m_Options[i].text);
        if (auto* toggle = copy->GetComponent<Toggle>()) {
            // Marked silently, because a notification while the list is being filled would count
            // as a pick.
            toggle->SetIsOnWithoutNotify(static_cast<int>(i) == m_Value);
            toggle->onValueChanged.RemoveAllListeners();
            const int index = static_cast<int>(i);
            // The toggle's bool is ignored, so an entry switched off is picked like one switched
            // on. Picking the current value changes nothing in Set but still closes the list.
            toggle->onValueChanged.AddListener(WeakCallback(this, [index](Dropdown* self, bool) {
                self->SetValue(index);
                self->Hide();
            }));
        }
        m_Items.emplace_back(copy);
    }
    m_Expanded = true;
}

void Dropdown::Hide() {
    for (const Ref<GameObject>& item : m_Items)
        Object::Destroy(item.Get());
    m_Items.clear();
    if (GameObject* list = m_Template.Get())
        list->SetActive(false);
    m_Expanded = false;
}

void Dropdown::OnPointerClick(PointerEventData& data) {
    if (data.button != PointerButton::Left || !IsInteractable())
        return;
    if (m_Expanded) {
        Hide();
    } else {
        Show();
    }
}

void Dropdown::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    m_CaptionText = map.Remap(m_CaptionText);
    m_CaptionImage = map.Remap(m_CaptionImage);
    m_Template = map.Remap(m_Template);
    m_ItemTemplate = map.Remap(m_ItemTemplate);
    m_ItemText = map.Remap(m_ItemText);
    // The copied references name the original's open entries; if they were kept, this clone's Hide
    // would destroy them.
    m_Items.clear();
    onValueChanged.Remap(map);
}

}  // namespace engine
