#include "foundation/OutLog.h"

#include <filesystem>
#include <fstream>
#include <regex>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

#include "foundation/GlobalData.h"

std::string OutLog::RedactSecrets(std::string_view line) {
    // A secret's name, then ':' or '=' (with optional quotes and blanks), then its value.
    static const std::regex kSecret(
        R"(\b((?:access|pay)?token|password|passwd|pwd|receipt|secret|(?:pf)?key)(["']?\s*[:=]\s*["']?)([^\s"',&;}]+))",
        std::regex::icase);
    return std::regex_replace(std::string(line), kSecret, "$1$2***");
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
