// OutLog: the log mirror, a debug aid that is off in a normal run (the start-up adds it only when
// GlobalData::OutLog or GlobalData::OutLogScreen is set). When it starts it deletes an old
// persistent data + "/outLog.txt" and sees every later engine log line: each line is queued for the
// file and kept in the screen list (the last 26). Once per rendered frame, while GlobalData::OutLog
// is set, the queued lines are appended to the file.
//
// Secrets never reach the file: values of access and pay tokens, passwords, receipts, keys and the
// login parameter string are replaced by "***" before a line is kept (RedactSecrets).
//
// Thread: log lines may come from any thread (the queues have a lock); the component itself runs
// on the main thread. Lifetime: stops listening when destroyed.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

class OutLog : public engine::Component {
public:
    static constexpr std::size_t kScreenLines = 26;

    // The log file path (set when the mirror starts).
    std::string outpath;

    // The lines kept for the screen list, oldest first (a copy, taken under the lock).
    static std::vector<std::string> Lines();

    // `line` with the value after any secret's name ("accesstoken=...", "\"paytoken\": \"...\"",
    // "password: ...") replaced by "***".
    static std::string RedactSecrets(std::string_view line);

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static void Keep(std::string line);

    std::uint64_t m_Hook = 0;
    static inline std::mutex s_Lock;
    static inline std::vector<std::string> mWriteTxt;  // waiting for the file
    static inline std::deque<std::string> mLines;      // the screen list
};
