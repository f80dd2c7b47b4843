// Access to the per-player SQLite database that keeps the private chat history.
//
// The database file is "chat" + the player's uid + ".db" in the persistent data folder. Every use is
// a bracket: OpenDB(), one operation (read its result to the end and close it), CloseDB(). The
// helper holds one connection and one statement object; each operation reuses the statement, so
// starting an operation closes the result of the previous one (a warning is logged when it was
// still open).
//
// Values (names, message texts, ids, offsets) are always bound as statement parameters. Table,
// column and column-type names are written into the SQL text, so they are checked first: a table
// or column name must be a plain identifier (letters, digits, underscore; a table name may be
// wrapped in one pair of single quotes), a column type one or more such words separated by blanks.
// Anything else is refused with an SqliteException before SQLite sees it.
//
// Errors: a failing statement (missing table, table created twice, unreadable or locked file, bad
// name) throws SqliteException carrying SQLite's message; the failure is also logged once.
//
// Thread: main thread only. Lifetime: Instance() lives for the whole run; a reader must not be used
// after CloseDB() (it then reads no more rows, it never dangles).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A failing statement or a refused name.
class SqliteException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One value bound to a statement parameter: a 64-bit integer or UTF-8 text.
class SqliteValue {
public:
    template <typename T>
    requires std::is_integral_v<T> SqliteValue(T value) : m_Value(static_cast<std::int64_t>(value)) {}
    SqliteValue(std::string value) : m_Value(std::move(value)) {}
    SqliteValue(const char* value) : m_Value(std::string(value)) {}

    bool IsInteger() const { return std::holds_alternative<std::int64_t>(m_Value); }
    std::int64_t Integer() const { return std::get<std::int64_t>(m_Value); }
    const std::string& Text() const { return std::get<std::string>(m_Value); }

private:
    std::variant<std::int64_t, std::string> m_Value;
};

// An SQL text with parameter placeholders and the values bound to them, in order.
struct SqliteStatement {
    std::string sql;
    std::vector<SqliteValue> values;
};

// A column name and a value, for the conditions (compared for equality) and the assignments of
// Delete and Update.
using SqliteField = std::pair<std::string, SqliteValue>;

// The state of the one statement object, shared by the helper and the reader it handed out.
struct SqliteCommandState;

// A forward-only reader over the result of one operation. Read() moves to the next row (false at
// the end, after Close() or after the helper moved on); the getters read a column of the current
// row by index from 0. Not copyable; closing is idempotent and also done by the destructor.
class SqliteDataReader {
public:
    explicit SqliteDataReader(std::shared_ptr<SqliteCommandState> command);
    ~SqliteDataReader();
    SqliteDataReader(const SqliteDataReader&) = delete;
    SqliteDataReader& operator=(const SqliteDataReader&) = delete;

    // Steps to the next row. Throws SqliteException when stepping fails.
    bool Read();
    int FieldCount() const;
    // The column of the current row: as a 32-bit integer (the low 32 bits of the stored integer),
    // a 64-bit integer, or text (empty for NULL).
    int GetInt32(int column) const;
    std::int64_t GetInt64(int column) const;
    std::string GetString(int column) const;
    bool IsClosed() const;
    void Close();

private:
    bool OnRow() const;

    std::shared_ptr<SqliteCommandState> m_Command;
    std::uint64_t m_Generation = 0;
    bool m_OnRow = false;
};

using SqliteReaderPtr = std::unique_ptr<SqliteDataReader>;

class SqliteHelper {
public:
    static SqliteHelper& Instance();

    SqliteHelper();
    ~SqliteHelper();
    SqliteHelper(const SqliteHelper&) = delete;
    SqliteHelper& operator=(const SqliteHelper&) = delete;

    // Opens "chat" + UserData::Uid + ".db" in the persistent data folder (created when missing) and
    // logs the folder. Opening while open closes the old connection first (logged as a warning).
    void OpenDB();
    // Opens the given database file instead (tests, tools). Same rules as OpenDB().
    void OpenDBAt(const std::filesystem::path& file);
    // Closes the statement object and the connection; readers handed out read no more rows.
    void CloseDB();
    bool IsOpen() const { return m_Connection != nullptr; }

    // The file OpenDB() opens for the current uid.
    static std::filesystem::path DatabasePath();

    // "CREATE TABLE name ( col type, ... )". True only when the statement yields an integer above
    // 0, which a CREATE never does; throws when the table exists or a name is refused.
    bool CreateTable(const std::string& tableName, const std::vector<std::string>& colNames,
                     const std::vector<std::string>& colTypes);
    // The names of all tables, in ascending order: one text column.
    SqliteReaderPtr GetAllTables();
    // Inserts one row, each value bound in order. Returns nullptr (and executes nothing) when the
    // two lists differ in length, else a reader with no rows.
    SqliteReaderPtr Insert(const std::string& table_name, const std::vector<std::string>& fieldNames,
                           const std::vector<SqliteValue>& values);
    // Runs the statements in order inside one transaction and commits. When one fails, the whole
    // transaction is rolled back (no statement stays applied) and SqliteException is thrown.
    void BatchInsert(const std::vector<SqliteStatement>& statements);
    // The named columns of every row, in stored row order.
    SqliteReaderPtr Select(const std::string& table_name, const std::vector<std::string>& fields);
    // Every column of at most four rows starting at row offset index1 (0 is the first row), in
    // stored row order. index2 is not used (callers pass index1 + 3).
    SqliteReaderPtr SelectTenData(const std::string& table, int index1, int index2);
    // True when a table of that name exists (the name is bound, not checked).
    bool IsTableExist(const std::string& strTableName);
    // Deletes the rows matching any condition (column = value, joined by OR); no condition matches
    // no row.
    SqliteReaderPtr Delete(const std::string& table_name, const std::vector<SqliteField>& conditions);
    // Sets the assigned columns in the rows matching any condition (as for Delete).
    SqliteReaderPtr Update(const std::string& table_name, const std::vector<SqliteField>& assignments,
                           const std::vector<SqliteField>& conditions);

    // Builds the insert statement Insert() would run, for BatchInsert (names checked).
    static SqliteStatement MakeInsert(const std::string& table_name,
                                      const std::vector<std::string>& fieldNames,
                                      std::vector<SqliteValue> values);
    // Whether a text is a plain identifier: one or more letters, digits or underscores.
    static bool IsPlainIdentifier(const std::string& name);

private:
    SqliteReaderPtr Execute(const std::string& sql, const std::vector<SqliteValue>& values);
    void RequireOpen() const;
    void Exec(const std::string& sql);

    sqlite3* m_Connection = nullptr;
    // The one statement object of the open connection ("dbCommand").
    std::shared_ptr<SqliteCommandState> m_dbCommand;
};
