// OutLog: the log mirror, a debug aid that is off in a normal run (the start-up adds it only when
// GlobalData::OutLog or GlobalData::OutLogScreen is set). When it starts it deletes an old
// persistent data + "/outLog.txt" and sees every later engine log line: each line is queued for the
// file and kept in the screen list (the last 26), each together with the stack trace of the thread
// that logged it (the raw frames glibc's backtrace gives, one per line; symbol names only where the
// binary exports them). Once per rendered frame, while GlobalData::OutLog is set, the queued lines
// are appended to the file, each followed by its stack trace.
//
// The screen list: while GlobalData::OutLogScreen is set, an overlay canvas "OutLogScreen" over the
// whole screen shows the kept messages, one per line, as labels or (IsButton) as buttons; pressing
// a message's button shows its stack trace below the list. A 200 x 30 button
// "打印成按钮，点击查看堆栈" in the top-left corner switches between labels and buttons. The overlay
// is made the first time it is needed, follows the list once per rendered frame, is hidden while
// OutLogScreen is not set, and goes with the component.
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
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

class OutLog : public engine::Component {
public:
    static constexpr std::size_t kScreenLines = 26;

    static constexpr const char* kSwitchLabel = "打印成按钮，点击查看堆栈";

    // The log file path (set when the mirror starts).
    std::string outpath;
    // Show the screen list's messages as buttons.
    bool IsButton = false;
    // Whether a stack trace is shown below the list, and whose (index into the screen list).
    bool ShowDetail = false;
    int index = 0;

    // The lines kept for the screen list and their stack traces, oldest first (copies, taken under
    // the lock; the two lists always have the same length).
    static std::vector<std::string> Lines();
    static std::vector<std::string> StackTraces();

    // The switch button's handler: flips IsButton.
    void OnSwitch();
    // A message button's handler: shows the stack trace of the message at i.
    void OnPressLine(int i);
    // The overlay's root, none until the screen list has first been shown.
    engine::GameObject* ScreenList() const { return m_Screen.Get(); }

    // `line` with the value after any secret's name ("accesstoken=...", "\"paytoken\": \"...\"",
    // "password: ...") replaced by "***".
    static std::string RedactSecrets(std::string_view line);

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static void Keep(std::string line, std::string stackTrace);
    void ShowScreenList();
    void BuildScreen();
    void FillScreen();

    std::uint64_t m_Hook = 0;
    engine::Ref<engine::GameObject> m_Screen;
    // What the overlay shows now (it is refilled when any of these changes).
    std::uint64_t m_ShownGeneration = 0;
    bool m_ShownIsButton = false;
    bool m_ShownDetail = false;
    int m_ShownIndex = -1;

    static inline std::mutex s_Lock;
    static inline std::vector<std::string> mWriteTxt;    // waiting for the file
    static inline std::deque<std::string> mLines;        // the screen list
    static inline std::deque<std::string> mStackTraces;  // their stack traces
    static inline std::uint64_t s_Generation = 1;        // counts changes of the screen list
};
