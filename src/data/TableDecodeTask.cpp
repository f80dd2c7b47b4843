/*
 * Spreads the decoding of a table file over frames by keeping the byte offset and the current
 * table name between steps. MoveNext lets DecodeNextBlock handle one block and hand its grid to
 * the target manager; when the bytes run out or a block is refused, Finish runs the completion
 * callback.
 */
#include "data/TableDecodeTask.h"

#include <memory>

#include <fmt/format.h>

#include "engine/core/Log.h"

#include "data/GameConfigManager.h"
#include "data/TableDecoder.h"

TableDecodeTask::TableDecodeTask(GameConfigManager& target, std::vector<std::uint8_t> cfgData,
                                 std::function<void()> action, std::function<void(float)> progress)
    : m_Target(&target),
      m_Data(std::move(cfgData)),
      m_Action(std::move(action)),
      m_Progress(std::move(progress)) {}

bool TableDecodeTask::MoveNext() {
    if (m_Finished) {
        return false;
    }
    if (!m_Started) {
        m_Started = true;
        m_Position = 0;
    } else {
        // m_Name still holds the previous table's name here; DecodeNextBlock overwrites it below.
        engine::Log::Info("table: " + m_Name + " read end...");
    }
    // Empty input skips decoding and finishes in the first step.
    if (m_Position < m_Data.size() && DecodeNextBlock()) {
        return true;  // one table per frame
    }
    Finish();
    return false;
}

bool TableDecodeTask::DecodeNextBlock() {
    const std::span<const std::uint8_t> data(m_Data);
    const std::size_t blockStart = m_Position;
    // A local offset, so m_Position moves only once the whole block has decoded.
    std::size_t position = m_Position;
    std::string error;
    if (!ReadTableName(data, position, m_Name, error)) {
        engine::Log::Error("table file: " + error + "; decoding stops here");
        return false;
    }
    engine::Log::Info("table name:" + m_Name);
    const TableLayout* layout = FindTableLayout(m_Name);
    if (layout == nullptr) {
        return false;  // an unaccepted name ends the table file
    }
    auto grid = std::make_shared<TableGrid>();
    if (!ReadTableBody(data, position, *layout, *grid, error)) {
        engine::Log::Error(
            fmt::format("table file: block at offset {}: {}; decoding stops here", blockStart, error));
        return false;
    }
    m_Position = position;
    m_Target->AddData(m_Name, grid, grid->Rows());
    if (m_Progress) {
        // With 250 of 1000 bytes consumed this reports 0.25; MoveNext has already ruled out a size
        // of zero.
        m_Progress(static_cast<float>(m_Position) / static_cast<float>(m_Data.size()));
    }
    return true;
}

void TableDecodeTask::Finish() {
    // Set before the callback, so a MoveNext made from inside it returns false.
    m_Finished = true;
    if (m_Action) {
        m_Action();
    }
}

std::function<bool()> TableDecodeTask::AsStep() && {
    // std::function needs a copyable callable; the shared pointer makes its copies advance one
    // common task.
    auto task = std::make_shared<TableDecodeTask>(std::move(*this));
    return [task] { return task->MoveNext(); };
}
