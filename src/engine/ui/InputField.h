// InputField: a one-line (or multi-line) text box typed into through the platform's text input, so
// input methods and CJK text work.
//
// Pressing it selects it and starts editing (EventSystem::RequestTextInput asks the platform for
// text input); committed text from the input method is inserted at the caret, the composition in
// progress is shown at the caret without being part of Text(). Editing ends when it is deselected
// (a press elsewhere), with Return on a single line, or with Escape (which restores the text it had
// when editing began); onEndEdit then fires with the text. onValueChanged fires on every change of
// Text() (typing, deleting, SetText), never for the composition.
//
// CharacterLimit() (0: none) counts UTF-16 units, the unit the client counts string lengths in;
// typed or pasted text beyond it is cut. ContentType limits what may be typed: Standard (anything),
// IntegerNumber (digits, a leading '-'), DecimalNumber (also one '.'), Alphanumeric (ASCII letters
// and digits), Name (letters, spaces, '\'' and '-'), EmailAddress (ASCII letters, digits and
// !#$%&'*+-/=?^_`{|}~.@), Password (anything, shown masked), Pin (digits, shown masked). Masked text
// shows as AsteriskChar per character. SetText is not filtered.
//
// TextComponent() is the Text that shows the value (its rich text is switched off), Placeholder()
// the graphic shown while the field is empty. Keys: Backspace, Delete, Left, Right, Home, End,
// Return, Escape.
//
// Main thread only. Owned by its GameObject.
#pragma once

#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

class InputField : public Selectable,
                   public IPointerClickHandler,
                   public ITextInputHandler,
                   public IUpdateSelectedHandler {
public:
    enum class ContentType {
        Standard,
        IntegerNumber,
        DecimalNumber,
        Alphanumeric,
        Name,
        EmailAddress,
        Password,
        Pin
    };
    enum class LineType { SingleLine, MultiLine };

    UIEvent<std::string> onValueChanged;
    UIEvent<std::string> onEndEdit;

    const std::string& GetText() const { return m_Text; }
    // Sets the text (cut to the limit) and fires onValueChanged when it changed.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    int CharacterLimit() const { return m_CharacterLimit; }
    void SetCharacterLimit(int limit);
    engine::InputField::ContentType GetContentType() const { return m_ContentType; }
    void SetContentType(engine::InputField::ContentType type) {
        m_ContentType = type;
        UpdateLabel();
    }
    engine::InputField::LineType GetLineType() const { return m_LineType; }
    void SetLineType(engine::InputField::LineType type) { m_LineType = type; }
    char32_t AsteriskChar() const { return m_Asterisk; }
    void SetAsteriskChar(char32_t c) {
        m_Asterisk = c;
        UpdateLabel();
    }
    bool ReadOnly() const { return m_ReadOnly; }
    void SetReadOnly(bool value) { m_ReadOnly = value; }

    Text* TextComponent() const { return m_TextComponent.Get(); }
    void SetTextComponent(Text* text);
    Graphic* Placeholder() const { return m_Placeholder.Get(); }
    void SetPlaceholder(Graphic* placeholder);

    bool IsFocused() const { return m_Focused; }
    // The caret position in code points of Text().
    int CaretPosition() const { return m_Caret; }
    // Starts or ends editing as a press and a press elsewhere would.
    void ActivateInputField();
    void DeactivateInputField();
    // What the text component shows now (masking and composition applied).
    std::string DisplayText() const;

    void OnPointerClick(PointerEventData& data) override;
    void OnSelect(BaseEventData& data) override;
    void OnDeselect(BaseEventData& data) override;
    bool OnKey(UIKey key) override;
    void OnTextInput(const std::string& text) override;
    void OnTextComposition(const std::string& text, int cursor) override;
    void OnUpdateSelected(BaseEventData& data) override;
    void RemapReferences(const CloneMap& map) override;

protected:
    void Start() override;
    void OnDisable() override;

private:
    bool Accepts(char32_t c, const std::u32string& current, std::size_t at) const;
    void Insert(const std::string& utf8);
    void Change(std::u32string text, bool notify);
    void UpdateLabel();
    void End(bool cancelled);
    bool Masked() const;

    std::string m_Text;
    std::u32string m_Chars;
    int m_CharacterLimit = 0;
    ContentType m_ContentType = ContentType::Standard;
    LineType m_LineType = LineType::SingleLine;
    char32_t m_Asterisk = U'*';
    bool m_ReadOnly = false;
    Ref<Text> m_TextComponent;
    Ref<Graphic> m_Placeholder;
    bool m_Focused = false;
    int m_Caret = 0;
    std::string m_Composition;
    std::string m_OriginalText;
};

}  // namespace engine
