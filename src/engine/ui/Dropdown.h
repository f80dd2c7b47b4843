// Dropdown: a button showing the chosen option (CaptionText) that opens a list of options.
//
// The list is built from Template(): an inactive child holding one item object (ItemTemplate(),
// for example "Template/Viewport/Content/Item") with a Toggle and a Text child (ItemText()). A click
// on the dropdown shows the template with one copy of the item per option (the chosen one's toggle
// on); a click on an item chooses it and hides the list; a click on the dropdown while open hides it.
// Setting Value() fires onValueChanged when it changes; SetValueWithoutNotify does not. Values are
// option indices, clamped to the options.
//
// Main thread only. Owned by its GameObject.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

class Dropdown : public Selectable, public IPointerClickHandler {
public:
    struct OptionData {
        std::string text;
        std::shared_ptr<const Sprite> image;
    };

    UIEvent<int> onValueChanged;

    const std::vector<OptionData>& Options() const { return m_Options; }
    void SetOptions(std::vector<OptionData> options);
    void AddOptions(const std::vector<std::string>& texts);
    void ClearOptions();
    int Value() const { return m_Value; }
    void SetValue(int value);
    void SetValueWithoutNotify(int value);

    Text* CaptionText() const { return m_CaptionText.Get(); }
    void SetCaptionText(Text* text) {
        m_CaptionText = text;
        RefreshShownValue();
    }
    Image* CaptionImage() const { return m_CaptionImage.Get(); }
    void SetCaptionImage(Image* image) {
        m_CaptionImage = image;
        RefreshShownValue();
    }
    GameObject* Template() const { return m_Template.Get(); }
    void SetTemplate(GameObject* object) { m_Template = object; }
    GameObject* ItemTemplate() const { return m_ItemTemplate.Get(); }
    void SetItemTemplate(GameObject* object) { m_ItemTemplate = object; }
    Text* ItemText() const { return m_ItemText.Get(); }
    void SetItemText(Text* text) { m_ItemText = text; }

    bool IsExpanded() const { return m_Expanded; }
    void Show();
    void Hide();
    // Shows the chosen option in the caption.
    void RefreshShownValue();

    void OnPointerClick(PointerEventData& data) override;
    void RemapReferences(const CloneMap& map) override;

protected:
    void Start() override;

private:
    void Set(int value, bool notify);
    std::vector<OptionData> m_Options;
    int m_Value = 0;
    Ref<Text> m_CaptionText;
    Ref<Image> m_CaptionImage;
    Ref<GameObject> m_Template;
    Ref<GameObject> m_ItemTemplate;
    Ref<Text> m_ItemText;
    std::vector<Ref<GameObject>> m_Items;
    bool m_Expanded = false;
};

}  // namespace engine
