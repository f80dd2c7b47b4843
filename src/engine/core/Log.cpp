/*
 * Writes log lines to standard error and passes them to registered hooks, with the shared state in
 * one LogState. Info, Warning and Error all go through Write, which prints and copies the hook
 * list under the lock, then calls the hooks after releasing it. LogCapture is a client of the same
 * mechanism: its constructor adds a hook that collects lines under the capture's own mutex, and
 * its destructor removes it.
 */
#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <memory>

#include "platform/dispatch/BoundedQueue.h"

namespace engine {
namespace {

struct HookEntry {
    std::uint64_t token;
    // Shared so that a hook removed while a Write is running stays alive until that Write drops
    // its copy.
    std::shared_ptr<Log::Hook> hook;
};

struct LogState {
    std::mutex mutex;
    std::vector<HookEntry> hooks;
    std::uint64_t nextToken = 1;
    std::atomic<bool> console{true};
};

LogState& State() {
    static LogState* state = new LogState();  // never destroyed: threads may log during exit
    return *state;
}

// The bounded queues below the engine report their first drop through this log.
const bool g_QueueDropLogInstalled = [] {
    // Runs during static initialization. State() builds itself on first use, so a drop reported
    // that early can already be logged.
    platform::SetQueueDropLog([](std::string_view line) { Log::Warning(line); });
    return true;
}();

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    // Reached only for a value outside the enumerators, such as one made by a cast.
    return "?";
}

void Log::Info(std::string_view message) {
    Write(LogLevel::Info, message);
}
void Log::Warning(std::string_view message) {
    Write(LogLevel::Warning, message);
}
void Log::Error(std::string_view message) {
    Write(LogLevel::Error, message);
}

void Log::Write(LogLevel level, std::string_view message) {
    LogState& state = State();
    std::vector<std::shared_ptr<Hook>> hooks;
    {
        // Printing under the lock keeps lines from different threads from mixing.
        std::lock_guard lock(state.mutex);
        if (state.console.load(std::memory_order_relaxed)) {
            // A string_view need not end in a null character, so the precision argument limits how
            // much is read.
            std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(message.size()),
                         message.data());
        }
        hooks.reserve(state.hooks.size());
        for (const HookEntry& entry : state.hooks)
            hooks.push_back(entry.hook);
    }
    // With the lock released, a hook may itself log or add and remove hooks without deadlocking.
    // Its own lines come back to it, so a hook must not log on every call.
    for (const auto& hook : hooks)
        (*hook)(level, message);
}

std::uint64_t Log::AddMessageHook(Hook hook) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    // Tokens count up from 1, so a removed hook's token is not handed to a later one.
    std::uint64_t token = state.nextToken++;
    state.hooks.push_back({token, std::make_shared<Hook>(std::move(hook))});
    return token;
}

void Log::RemoveMessageHook(std::uint64_t token) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    // An unknown token matches nothing and is ignored.
    std::erase_if(state.hooks, [token](const HookEntry& e) { return e.token == token; });
}

void Log::SetConsoleOutput(bool enabled) {
    State().console.store(enabled);
}

LogCapture::LogCapture() {
    m_Token = Log::AddMessageHook([this](LogLevel level, std::string_view message) {
        std::lock_guard lock(m_Mutex);
        // Copies the text, because the view is only good for the duration of the call.
        m_Lines.emplace_back(level, std::string(message));
    });
}

LogCapture::~LogCapture() {
    Log::RemoveMessageHook(m_Token);
}

std::vector<std::pair<LogLevel, std::string>> LogCapture::Lines() const {
    std::lock_guard lock(m_Mutex);
    return m_Lines;
}

bool LogCapture::Contains(std::string_view text) const {
    std::lock_guard lock(m_Mutex);
    // An empty text is found in every line, so the result is then true as soon as anything was
    // captured.
    for (const auto& line : m_Lines)
        if (line.second.find(text) != std::string::npos)
            return true;
    return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(m_Mutex);
    for (const auto& line : m_Lines)
        if (line.first == level && line.second.find(text) != std::string::npos)
            return true;
    return false;
}

std::size_t LogCapture::Count(LogLevel level) const {
    std::lock_guard lock(m_Mutex);
    std::size_t n = 0;
    for (const auto& line : m_Lines)
        n += line.first == level ? 1 : 0;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(m_Mutex);
    m_Lines.clear();
}

}  // namespace engine
