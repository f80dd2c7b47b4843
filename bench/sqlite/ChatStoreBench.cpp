// The chat store's heavy paths: a batch of offline messages in one transaction, and reading the
// history back in pages of four. Runs on a real database file in a temporary folder.
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/Log.h"

#include "data/SqliteHelper.h"

namespace {

constexpr int kRows = 10'000;
// Matched by position with kTypes and with the values in ChatRows; a change to one needs the same
// change in the others.
const std::vector<std::string> kColumns = {"id", "name", "msg"};
const std::vector<std::string> kTypes = {"INTEGER", "TEXT", "TEXT"};

// Owns a folder for one benchmark run and deletes it with everything in it at the end of the
// scope.
class TempDatabase {
public:
    TempDatabase() {
        // The random suffix keeps runs at the same time from sharing a database file.
        m_Folder =
            std::filesystem::temp_directory_path() / ("chat-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(m_Folder);
    }
    ~TempDatabase() { std::filesystem::remove_all(m_Folder); }
    std::filesystem::path File() const { return m_Folder / "chat1.db"; }

private:
    std::filesystem::path m_Folder;
};

std::vector<SqliteStatement> ChatRows(const std::string& table) {
    std::vector<SqliteStatement> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        // Row 123 is from "player23". The quotes in the text make each message contain characters
        // that SQL treats specially.
        rows.push_back(SqliteHelper::MakeInsert(table, kColumns,
                                                {i, "player" + std::to_string(i % 50),
                                                 "message number " + std::to_string(i) + ", with 'quotes'"}));
    }
    return rows;
}

void BM_BatchInsert10k(benchmark::State& state) {
    engine::Log::SetConsoleOutput(false);
    // Declared before db and so destroyed after it; the folder goes last.
    TempDatabase temp;
    SqliteHelper db;
    db.OpenDBAt(temp.File());
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new table per round (u0, u1, ...) keeps the ids 0 to 9,999 from meeting rows of an
        // earlier round. Creating it and building the rows are not timed.
        std::string table = "u" + std::to_string(round++);
        db.CreateTable(table, kColumns, kTypes);
        std::vector<SqliteStatement> rows = ChatRows(table);
        state.ResumeTiming();
        db.BatchInsert(rows);
    }
    db.CloseDB();
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_BatchInsert10k)->Unit(benchmark::kMillisecond);

// Reads all 10,000 rows back as the history screen does: one bracket per page of four.
void BM_ReadPagesOfFour(benchmark::State& state) {
    engine::Log::SetConsoleOutput(false);
    TempDatabase temp;
    SqliteHelper db;
    db.OpenDBAt(temp.File());
    db.CreateTable("u7", kColumns, kTypes);
    db.BatchInsert(ChatRows("u7"));
    // Closed after filling, because each page below opens the file for itself.
    db.CloseDB();
    for (auto _ : state) {
        std::int64_t rows = 0;
        // The first page asks for 0 to 3 and the last for 9,996 to 9,999, so one iteration opens
        // and closes the database 2,500 times.
        for (int first = 0; first < kRows; first += 4) {
            db.OpenDBAt(temp.File());
            SqliteReaderPtr page = db.SelectTenData("u7", first, first + 3);
            while (page->Read()) {
                benchmark::DoNotOptimize(page->GetString(2));
                ++rows;
            }
            // The reader is closed before the database it reads from.
            page->Close();
            db.CloseDB();
        }
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ReadPagesOfFour)->Unit(benchmark::kMillisecond);

}  // namespace
