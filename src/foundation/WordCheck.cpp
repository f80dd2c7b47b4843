/*
 * The word file is split into a list, from which an automaton and the indices of words holding a
 * '*' are derived; all three are replaced together, as the indices point into the list. Both
 * checks first ask ListReady, then let the automaton name the words present. Masking then works
 * through those words in list order on a changing copy of the text. The Chinese test is separate:
 * it decodes UTF-8 one code point at a time and stops at the first hit.
 */
#include "foundation/WordCheck.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/assets/Asset.h"
#include "engine/core/Log.h"

#include "foundation/LoadManager.h"

namespace {

constexpr std::string_view kWordFile = "Text/word.txt";
constexpr std::string_view kMask = "***";

std::vector<std::string> SplitWords(std::string_view text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    // The bound includes text.size() so that the last item needs no comma after it. For "a,,bc"
    // the items start at 0, 2 and 3, the empty one at 2 is dropped, and start = 6 ends the loop.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        if (comma > start) {
            words.emplace_back(text.substr(start, comma - start));
        }
        start = comma + 1;
    }
    return words;
}

// Every occurrence of `word` in `text`, left to right without overlaps, becomes the mask.
std::string ReplaceAll(const std::string& text, const std::string& word) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, from)) {
        out.append(text, from, at - from);
        out += kMask;
        // The search goes on behind the match in the original text, so a mask is not searched
        // again and the word "*" turns "a*b" into "a***b" instead of looping. An empty word would
        // never advance; SplitWords yields none.
        from = at + word.size();
    }
    out.append(text, from);
    return out;
}

// The code point at `i` of a UTF-8 text and the length of its sequence (1 for a stray byte).
char32_t DecodeAt(std::string_view text, std::size_t i, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(text[i]);
    length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (i + length > text.size()) {
        // A sequence cut off by the end of the text is read as one byte, which keeps the reads
        // below in range.
        length = 1;
        return lead;
    }
    // The shift keeps the lead's payload bits. For E4 B8 AD, 0xE4 & 0x0F = 4, then 0x138, then
    // 0x4E2D.
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        value = value << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    return value;
}

}  // namespace

WordCheck& WordCheck::GetInstance() {
    static WordCheck* instance = [] {
        auto* check = new WordCheck();  // lives for the run
        // The callback may run inside this call, while the static is still being initialised, so
        // it uses check; calling GetInstance there would re-enter the initialisation, which is
        // undefined.
        LoadManager::LoadResourceAutoRelease<engine::TextAsset>(
            std::string(kWordFile), [check](std::shared_ptr<engine::TextAsset> asset) {
                check->SetWordFile(asset ? std::optional<std::string>(asset->Text()) : std::nullopt);
            });
        return check;
    }();
    return *instance;
}

void WordCheck::SetWordFile(const std::optional<std::string>& text) {
    if (!text) {
        engine::Log::Error("\n 敏感词库 读取为空!!!");
        // A list set earlier stays in use.
        return;
    }
    m_WordList = SplitWords(*text);
    m_Automaton = WordAutomaton(*m_WordList);
    m_MaskableWords.clear();
    for (std::size_t w = 0; w < m_WordList->size(); ++w) {
        if ((*m_WordList)[w].find('*') != std::string::npos) {
            m_MaskableWords.push_back(static_cast<std::int32_t>(w));
        }
    }
}

bool WordCheck::ListReady() {
    if (m_WordList) {
        return true;
    }
    if (!m_NotReadyLogged) {
        m_NotReadyLogged = true;
        engine::Log::Warning("sensitive words not loaded yet: texts pass unchecked");
    }
    return false;
}

bool WordCheck::IsIllegal(const std::string& str) {
    if (!ListReady()) {
        return false;
    }
    const std::int32_t first = m_Automaton.FirstWordIn(str);
    if (first < 0) {
        return false;
    }
    engine::Log::Info(fmt::format("\n IsIllegal 非法字符：{0}, 输入字符：{1}",
                                  (*m_WordList)[static_cast<std::size_t>(first)], str));
    return true;
}

std::string WordCheck::ReplIllegalStr(const std::string& str) {
    if (!ListReady()) {
        return str;
    }
    // A word can occur in the changed text only if it occurred in the original or holds a '*' (the
    // rest of the changed text is untouched pieces of the original, split by masks).
    std::vector<std::int32_t> candidates = m_Automaton.WordsIn(str);
    const std::vector<std::string>& words = *m_WordList;
    // With no candidate nothing gets masked, so no mask can complete a word. With the list
    // "bad,**c", the text "badc" first becomes "***c", which now holds "**c", and ends as "****".
    if (!candidates.empty() && !m_MaskableWords.empty()) {
        candidates.insert(candidates.end(), m_MaskableWords.begin(), m_MaskableWords.end());
        std::sort(candidates.begin(), candidates.end());
        // A word found in the text may also be maskable; handled twice, "*" would mask its own
        // mask.
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    }
    std::string text = str;
    for (const std::int32_t w : candidates) {
        const std::string& word = words[static_cast<std::size_t>(w)];
        // An earlier mask may have removed this word, or a maskable word may never have formed.
        if (text.find(word) == std::string::npos) {
            continue;
        }
        engine::Log::Info(fmt::format("\n 非法字符：{0}, 输入字符：{1}", word, text));
        text = ReplaceAll(text, word);
    }
    return text;
}

IsChineseCheck& IsChineseCheck::GetInstance() {
    static IsChineseCheck instance;
    return instance;
}

bool IsChineseCheck::checkString(std::string_view str) const {
    for (std::size_t i = 0; i < str.size();) {
        std::size_t length = 1;
        const char32_t c = DecodeAt(str, i, length);
        // The range test must precede the cast, which would cut U+14E00 down to U+4E00 and count
        // it as Chinese.
        if (c <= 0xFFFF && isChinese(static_cast<char16_t>(c))) {
            return true;
        }
        i += length;
    }
    return false;
}

bool IsChineseCheck::isChinese(char16_t c) const {
    return c >= 0x4E00 && c <= 0x9FA5;
}
