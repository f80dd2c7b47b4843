/*
 * Edits a string through a caret, keeping it both as code points for editing and as UTF-8 for
 * callers. Typed text runs from OnTextInput through Insert, which filters it, to Change; deletions
 * and SetText go to Change directly. Change applies the limit, stores both forms, refreshes the
 * label and may notify. An editing session opens in ActivateInputField and closes in End, and key
 * and text input is ignored outside it.
 */
#include "engine/ui/InputField.h"

#include <algorithm>
#include <string_view>

#include "engine/core/Utf8.h"
#include "engine/ui/EventSystem.h"

namespace engine {
namespace {

std::u32string ToChars(std::string_view utf8) {
    const auto cps = DecodeUtf8(utf8);
    return std::u32string(cps.begin(), cps.end());
}

std::string ToUtf8(const std::u32string& chars) {
    std::string out;
    for (char32_t c : chars)
        AppendUtf8(out, c);
    return out;
}

// Length in UTF-16 units, which differs from the number of code points: a character above U+FFFF
// counts as two.
std::size_t Units(const std::u32string& chars) {
    std::size_t n = 0;
    for (char32_t c : chars)
        n += Utf16Units(c);
    return n;
}

bool IsDigit(char32_t c) {
    return c >= '0' && c <= '9';
}

bool IsAsciiLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

void InputField::SetTextComponent(Text* text) {
    m_TextComponent = text;
    UpdateLabel();
}

void InputField::SetPlaceholder(Graphic* placeholder) {
    m_Placeholder = placeholder;
    UpdateLabel();
}

void InputField::SetCharacterLimit(int limit) {
    m_CharacterLimit = std::max(0, limit);
    // Setting the current text again makes Change cut it to the new limit, and listeners are
    // notified of the shorter text.
    if (m_CharacterLimit > 0 && Units(m_Chars) > static_cast<std::size_t>(m_CharacterLimit))
        SetText(m_Text);
}

void InputField::SetText(std::string text) {
    Change(ToChars(text), true);
}

void InputField::SetTextWithoutNotify(std::string text) {
    Change(ToChars(text), false);
}

// The one place that writes m_Chars and m_Text, so the two forms stay in step. Callers that move
// the caret do so before the call.
void InputField::Change(std::u32string chars, bool notify) {
    if (m_CharacterLimit > 0) {
        std::u32string cut;
        std::size_t units = 0;
        for (char32_t c : chars) {
            units += Utf16Units(c);
            // A character is kept whole or dropped: with a limit of 3, two letters followed by a
            // two-unit character leave just the letters.
            if (units > static_cast<std::size_t>(m_CharacterLimit))
                break;
            cut.push_back(c);
        }
        chars = std::move(cut);
    }
    m_Caret = std::clamp(m_Caret, 0, static_cast<int>(chars.size()));
    // Unchanged text still refreshes the label, since the composition shown in it may have been
    // cleared just before.
    if (chars == m_Chars) {
        UpdateLabel();
        return;
    }
    m_Chars = std::move(chars);
    m_Text = ToUtf8(m_Chars);
    m_Caret = std::min(m_Caret, static_cast<int>(m_Chars.size()));
    UpdateLabel();
    // Notifies last, so a listener that reads the field finds the text, caret and label already
    // updated.
    if (notify)
        onValueChanged.Invoke(m_Text);
}

bool InputField::Masked() const {
    return m_ContentType == ContentType::Password || m_ContentType == ContentType::Pin;
}

std::string InputField::DisplayText() const {
    // One mask character per code point keeps the caret index valid in the masked string as well.
    std::u32string shown = Masked() ? std::u32string(m_Chars.size(), m_Asterisk) : m_Chars;
    if (m_Focused && !m_Composition.empty()) {
        const std::u32string composing = ToChars(m_Composition);
        shown.insert(static_cast<std::size_t>(std::clamp(m_Caret, 0, static_cast<int>(shown.size()))),
                     Masked() ? std::u32string(composing.size(), m_Asterisk) : composing);
    }
    return ToUtf8(shown);
}

void InputField::UpdateLabel() {
    const std::string shown = DisplayText();
    if (Text* label = m_TextComponent.Get()) {
        label->SetSupportRichText(false);
        label->SetText(shown);
    }
    // The test uses the shown text, composition included, so the placeholder goes away as soon as
    // composing begins.
    if (Graphic* placeholder = m_Placeholder.Get())
        placeholder->SetEnabled(shown.empty());
}

// Decides whether c may be inserted at index at of current, which already holds the characters
// accepted earlier from the same input.
bool InputField::Accepts(char32_t c, const std::u32string& current, std::size_t at) const {
    // Line breaks depend on the line type alone and are settled before the content type is looked
    // at.
    if (c == '\n' || c == '\r')
        return m_LineType == LineType::MultiLine;
    if (c < 0x20)
        return false;
    switch (m_ContentType) {
        case ContentType::Standard:
        case ContentType::Password:
            return true;
        case ContentType::Pin:
            return IsDigit(c);
        case ContentType::IntegerNumber:
            // The minus sign is taken only at the very front and only once.
            return IsDigit(c) || (c == '-' && at == 0 && current.find(U'-') == std::u32string::npos);
        case ContentType::DecimalNumber:
            return IsDigit(c) || (c == '-' && at == 0 && current.find(U'-') == std::u32string::npos) ||
                   (c == '.' && current.find(U'.') == std::u32string::npos);
        case ContentType::Alphanumeric:
            return IsDigit(c) || IsAsciiLetter(c);
        case ContentType::Name:
            // Everything beyond ASCII passes, so accented and CJK names can be typed, while ASCII
            // digits are refused.
            return (c > 0x7F) || IsAsciiLetter(c) || c == ' ' || c == '\'' || c == '-';
        case ContentType::EmailAddress:
            return IsDigit(c) || IsAsciiLetter(c) ||
                   std::u32string_view(U"!#$%&'*+-/=?^_`{|}~.@").find(c) != std::u32string_view::npos;
    }
    return false;
}

// Works on a copy and calls Change once, so a long paste raises at most one onValueChanged.
void InputField::Insert(const std::string& utf8) {
    if (m_ReadOnly)
        return;
    std::u32string chars = m_Chars;
    std::size_t at = static_cast<std::size_t>(std::clamp(m_Caret, 0, static_cast<int>(chars.size())));
    std::size_t units = Units(chars);
    for (char32_t c : ToChars(utf8)) {
        if (!Accepts(c, chars, at))
            continue;
        // Refused characters are skipped, but the first one over the limit ends the insertion.
        // Stopping here protects the text after the caret, which the cut in Change would take from
        // the end: "abcd" with limit 4 and the caret at 0 stays "abcd" when "x" is typed.
        if (m_CharacterLimit > 0 && units + Utf16Units(c) > static_cast<std::size_t>(m_CharacterLimit))
            break;
        chars.insert(at, 1, c);
        ++at;
        units += Utf16Units(c);
    }
    m_Caret = static_cast<int>(at);
    Change(std::move(chars), true);
}

void InputField::ActivateInputField() {
    // A click and a selection can both get here; the second call returns, so the text saved for
    // Escape is not overwritten.
    if (m_Focused || !IsInteractable())
        return;
    m_Focused = true;
    m_OriginalText = m_Text;
    m_Caret = static_cast<int>(m_Chars.size());
    m_Composition.clear();
    UIRect window;
    if (RectTransform* rect = GetRectTransform(*this)) {
        const auto corners = rect->GetScreenCorners();
        const Vector2 topLeft = EventSystem::ScreenToWindow(corners[1]);
        // Corners 0, 1 and 2 are used as bottom-left, top-left and top-right. Sizes come from
        // screen coordinates, where y grows upward, and the position from window coordinates.
        window = {topLeft.x, topLeft.y, corners[2].x - corners[1].x, corners[1].y - corners[0].y};
    }
    EventSystem::Get().RequestTextInput(true, window);
    UpdateLabel();
}

void InputField::DeactivateInputField() {
    End(false);
}

// Closes the session once: m_Focused is cleared first, so a nested call, for example from a
// listener, returns at once. Composing text is discarded, not committed.
void InputField::End(bool cancelled) {
    if (!m_Focused)
        return;
    m_Focused = false;
    m_Composition.clear();
    // When this changes the text, onValueChanged fires before onEndEdit.
    if (cancelled)
        Change(ToChars(m_OriginalText), true);
    UpdateLabel();
    EventSystem::Get().RequestTextInput(false, {});
    onEndEdit.Invoke(m_Text);
}

void InputField::OnPointerClick(PointerEventData& data) {
    if (data.button == PointerButton::Left)
        ActivateInputField();
}

void InputField::OnSelect(BaseEventData& data) {
    Selectable::OnSelect(data);
    ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& data) {
    End(false);
    Selectable::OnDeselect(data);
}

// Returns true for each key it handles even if nothing changes, such as Backspace at the start or
// in a read-only field.
bool InputField::OnKey(UIKey key) {
    if (!m_Focused)
        return false;
    const int size = static_cast<int>(m_Chars.size());
    switch (key) {
        case UIKey::Backspace:
            if (!m_ReadOnly && m_Caret > 0) {
                std::u32string chars = m_Chars;
                chars.erase(static_cast<std::size_t>(m_Caret - 1), 1);
                // Moved before Change so that listeners see the final caret: "abc" with the caret
                // at 2 becomes "ac" with the caret at 1.
                --m_Caret;
                Change(std::move(chars), true);
            }
            return true;
        case UIKey::Delete:
            if (!m_ReadOnly && m_Caret < size) {
                std::u32string chars = m_Chars;
                chars.erase(static_cast<std::size_t>(m_Caret), 1);
                Change(std::move(chars), true);
            }
            return true;
        case UIKey::Left:
            m_Caret = std::max(0, m_Caret - 1);
            return true;
        case UIKey::Right:
            m_Caret = std::min(size, m_Caret + 1);
            return true;
        case UIKey::Home:
            m_Caret = 0;
            return true;
        case UIKey::End:
            m_Caret = size;
            return true;
        case UIKey::Return:
            if (m_LineType == LineType::MultiLine) {
                // Goes through Insert so that the read-only flag and the character limit apply to
                // line breaks too.
                Insert("\n");
            } else {
                End(false);
            }
            return true;
        case UIKey::Escape:
            End(true);
            return true;
        default:
            return false;
    }
}

void InputField::OnTextInput(const std::string& text) {
    if (!m_Focused)
        return;
    // Cleared before inserting, otherwise the label would show the committed text and the
    // composition together.
    m_Composition.clear();
    Insert(text);
}

void InputField::OnTextComposition(const std::string& text, int cursor) {
    (void)cursor;
    if (!m_Focused)
        return;
    m_Composition = text;
    UpdateLabel();
}

void InputField::OnUpdateSelected(BaseEventData&) {}

void InputField::Start() {
    UpdateLabel();
}

void InputField::OnDisable() {
    // A field disabled while being edited still releases text input and fires onEndEdit; without a
    // session this does nothing.
    End(false);
    Selectable::OnDisable();
}

// Points the references and event listeners of a cloned field at the cloned objects through the
// map.
void InputField::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    m_TextComponent = map.Remap(m_TextComponent);
    m_Placeholder = map.Remap(m_Placeholder);
    onValueChanged.Remap(map);
    onEndEdit.Remap(map);
}

}  // namespace engine
