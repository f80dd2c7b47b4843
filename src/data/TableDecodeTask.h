// TableDecodeTask: the per-frame task that decodes the table file into a GameConfigManager, one
// table block per step (made by GameConfigManager::DecodeData).
//
// Run it as a per-frame task: the first MoveNext() inside the call that starts it, then one call per
// rendered frame until MoveNext() returns false. The first step decodes the first table; each later
// step logs the end of the previous table and decodes the next one; the step after the last table
// calls the completion callback and ends. An unaccepted table name or a malformed block ends the
// decoding there (the tables before it stay) and the completion callback still runs.
//
// Ownership: the task owns a copy of the table file's bytes and refers to its target manager, which
// must outlive it (the one instance lives for the run). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class GameConfigManager;

class TableDecodeTask {
public:
    TableDecodeTask(GameConfigManager& target, std::vector<std::uint8_t> cfgData,
                    std::function<void()> action, std::function<void(float)> progress);

    // Runs one step. Returns true while another step is wanted next frame; false once finished
    // (and on every later call).
    bool MoveNext();

    // Whether the completion step has run.
    bool Finished() const { return m_Finished; }

    // The task as a step function for a per-frame task runner (the callable shares this task's state).
    std::function<bool()> AsStep() &&;

private:
    bool DecodeNextBlock();
    void Finish();

    GameConfigManager* m_Target;
    std::vector<std::uint8_t> m_Data;
    std::function<void()> m_Action;
    std::function<void(float)> m_Progress;
    std::size_t m_Position = 0;
    std::string m_Name;
    bool m_Started = false;
    bool m_Finished = false;
};
