// The sensitive-word masking written the plain way, for checking the filter: every word, in list
// order, replaced by "***" wherever it occurs in the text so far.
#pragma once

#include <string>
#include <vector>

inline std::string ReplaceInTurn(std::string text, const std::vector<std::string>& words) {
    for (const std::string& word : words) {
        std::string out;
        std::size_t from = 0;
        for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, from)) {
            out += text.substr(from, at - from) + "***";
            from = at + word.size();
        }
        text = out + text.substr(from);
    }
    return text;
}
