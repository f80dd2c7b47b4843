// WordCheck: the sensitive-word filter. Player-entered text is checked against the forbidden words
// of the text asset "Text/word.txt" (split at every ',', empty items dropped, duplicates kept, no
// other normalisation): a name, signature or search term holding one is refused (IsIllegal), an
// outgoing chat line has each one masked (ReplIllegalStr). Matching is exact and case-sensitive on
// the UTF-8 text (which compares whole characters, as the UTF-16 units of the original do).
//
// Every check scans the text once through an automaton of the whole list, so its cost grows with the
// text, not with the list; masking then rewrites the text only for the words found.
//
// Before the word file has arrived, and for the rest of the run when it is missing, nothing is
// illegal and nothing is masked (logged once), so that a check never fails.
//
// IsChineseCheck: whether a text holds a character of U+4E00 to U+9FA5 (the profile and chat
// screens choose lengths and layout by it).
//
// Thread: main thread only. Lifetime: the instances live for the run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/WordAutomaton.h"

class WordCheck {
public:
    // The one filter; the first call starts loading "Text/word.txt" through the asset loader (the
    // list is set when it arrives, inside the call when its bundle is open, else in a later frame).
    static WordCheck& GetInstance();

    // A filter without a list (tests; the client uses GetInstance).
    WordCheck() = default;

    // True at the first word of the list, in list order, that occurs in `str` (logged with the input).
    bool IsIllegal(const std::string& str);
    // Each word of the list, in list order, that occurs in the text so far is logged and every
    // occurrence of it replaced by "***"; the next word is searched in the text so changed.
    std::string ReplIllegalStr(const std::string& str);

    // Sets the list from the word file's whole text; none (the file is missing) leaves it absent.
    void SetWordFile(const std::optional<std::string>& text);

    // The forbidden words in file order; none until the word file has arrived.
    const std::optional<std::vector<std::string>>& WordList() const { return m_WordList; }

private:
    bool ListReady();

    std::optional<std::vector<std::string>> m_WordList;
    WordAutomaton m_Automaton;
    std::vector<std::int32_t> m_MaskableWords;  // words holding a '*', which a mask can complete
    bool m_NotReadyLogged = false;
};

class IsChineseCheck {
public:
    static IsChineseCheck& GetInstance();

    // True when at least one character of the UTF-8 text lies in U+4E00 to U+9FA5.
    bool checkString(std::string_view str) const;
    // The same test for one UTF-16 unit.
    bool isChinese(char16_t c) const;
};
