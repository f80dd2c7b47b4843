#include "foundation/OutLog.h"

#include <cctype>
#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

#include "foundation/GlobalData.h"

namespace {

// The secrets' names, longest form first where one name ends another.
constexpr std::string_view kSecretNames[] = {"accesstoken", "paytoken", "token",  "password", "passwd",
                                             "pwd",         "receipt",  "secret", "pfkey",    "key"};

bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsQuote(char c) {
    return c == '"' || c == '\'';
}
// A value ends at a blank, a quote or one of , & ; }.
bool EndsValue(char c) {
    return IsBlank(c) || IsQuote(c) || c == ',' || c == '&' || c == ';' || c == '}';
}
bool NameAt(std::string_view text, std::size_t at, std::string_view name) {
    if (text.size() - at < name.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != name[i])
            return false;
    }
    return true;
}

// Where the value of a secret named at `at` begins and ends, when a separator follows the name.
bool SecretValueAt(std::string_view text, std::size_t at, std::size_t& begin, std::size_t& end) {
    for (std::string_view name : kSecretNames) {
        if (!NameAt(text, at, name))
            continue;
        std::size_t k = at + name.size();
        if (k < text.size() && IsQuote(text[k]))
            ++k;
        while (k < text.size() && IsBlank(text[k]))
            ++k;
        if (k >= text.size() || (text[k] != ':' && text[k] != '='))
            continue;
        ++k;
        while (k < text.size() && IsBlank(text[k]))
            ++k;
        if (k < text.size() && IsQuote(text[k]))
            ++k;
        std::size_t v = k;
        while (v < text.size() && !EndsValue(text[v]))
            ++v;
        if (v == k)
            continue;
        begin = k;
        end = v;
        return true;
    }
    return false;
}

}  // namespace

std::string OutLog::RedactSecrets(std::string_view line) {
    // A secret's name (at the start of a word, any case), then ':' or '=' (with optional quotes and
    // blanks), then its value, which becomes "***".
    std::string out;
    out.reserve(line.size());
    std::size_t i = 0;
    while (i < line.size()) {
        std::size_t begin = 0;
        std::size_t end = 0;
        if ((i == 0 || !IsWordChar(line[i - 1])) && SecretValueAt(line, i, begin, end)) {
            out.append(line.substr(i, begin - i));
            out.append("***");
            i = end;
            continue;
        }
        out.push_back(line[i]);
        ++i;
    }
    return out;
}

std::vector<std::string> OutLog::Lines() {
    std::lock_guard lock(s_Lock);
    return {mLines.begin(), mLines.end()};
}

void OutLog::Keep(std::string line) {
    std::lock_guard lock(s_Lock);
    mWriteTxt.push_back(line);
    mLines.push_back(std::move(line));
    while (mLines.size() > kScreenLines) {
        mLines.pop_front();
    }
}

void OutLog::Start() {
    outpath = engine::Application::PersistentDataPath() + "/outLog.txt";
    std::error_code ec;
    std::filesystem::remove(outpath, ec);
    m_Hook = engine::Log::AddMessageHook(
        [](engine::LogLevel, std::string_view message) { Keep(RedactSecrets(message)); });
}

void OutLog::Update() {
    if (!GlobalData::OutLog) {
        return;
    }
    std::vector<std::string> lines;
    {
        std::lock_guard lock(s_Lock);
        lines.swap(mWriteTxt);
    }
    if (lines.empty()) {
        return;
    }
    std::ofstream out(outpath, std::ios::app | std::ios::binary);
    for (const std::string& line : lines) {
        out << line << '\n';
    }
}

void OutLog::OnDestroy() {
    if (m_Hook != 0) {
        engine::Log::RemoveMessageHook(m_Hook);
        m_Hook = 0;
    }
}
