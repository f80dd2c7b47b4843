// The engine log: one process-wide sink for info, warning and error lines.
//
// Thread: every function may be called from any thread; lines are written whole. Message hooks run
// on the thread that logged, outside the log's lock, in the order they were added; a hook must not
// block for long and must be thread-safe itself.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

class Log {
public:
    using Hook = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // Adds a hook that sees every later line. Returns a token for RemoveMessageHook.
    static std::uint64_t AddMessageHook(Hook hook);
    static void RemoveMessageHook(std::uint64_t token);

    // Whether lines also go to standard error (on by default; the launcher may turn it off).
    static void SetConsoleOutput(bool enabled);
};

// Collects the lines logged while it lives (for tests). Thread-safe.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::pair<LogLevel, std::string>> Lines() const;
    // True when some captured line (of the level, if given) contains the text.
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    std::size_t Count(LogLevel level) const;
    void Clear();

private:
    mutable std::mutex m_Mutex;
    std::vector<std::pair<LogLevel, std::string>> m_Lines;
    std::uint64_t m_Token = 0;
};

}  // namespace engine
