/*
 * Turns table operations into SQL text with numbered parameters, runs them on one connection and
 * hands the rows back through a reader. A single operation checks its names, builds the text and
 * goes to Execute, which drops the previous statement, prepares, binds and takes the first step
 * before it returns the reader. Helper and reader share one SqliteCommandState, whose generation
 * number tells a reader whether the statement is still its own. BatchInsert bypasses that state
 * and runs its own statements inside a transaction. The connection has to be opened before any
 * operation and closed afterwards.
 */
#include "data/SqliteHelper.h"

#include <cctype>

#include <fmt/format.h>
#include <sqlite3.h>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

#include "data/UserData.h"

// The prepared statement of the operation in progress and what its first step gave.
struct SqliteCommandState {
    // Owned by this state and released through Finalize; null means that no result is open.
    sqlite3_stmt* stmt = nullptr;
    // Moves on every new operation and on close, so an old reader sees it is stale.
    std::uint64_t generation = 0;
    // Execute has already stepped onto the first row. The first Read must hand out that row
    // without stepping, or it would be lost.
    bool firstRowPending = false;
    // The statement has run to its end; stepping again would run it a second time.
    bool done = false;

    // Also works without a statement and raises the generation even then: a reader made at
    // generation 3 finds 4 afterwards and counts as closed.
    void Finalize() {
        if (stmt != nullptr) {
            sqlite3_finalize(stmt);
            stmt = nullptr;
        }
        firstRowPending = false;
        done = false;
        ++generation;
    }
};

namespace {

std::filesystem::path PersistentDataPath() {
    return engine::Application::PersistentDataPath();
}

// Logs before it throws, so code that catches and rethrows, such as BatchInsert, adds no second
// log entry.
[[noreturn]] void Fail(const std::string& what) {
    engine::Log::Error("SqliteHelper: " + what);
    throw SqliteException(what);
}

// SQLite keeps the message on the connection and later calls can replace it, so build this text
// before finalizing or closing anything.
std::string ConnectionError(sqlite3* db, const std::string& context) {
    return fmt::format("{}: {}", context, db != nullptr ? sqlite3_errmsg(db) : "no connection");
}

// A table name as written into SQL: a plain identifier, optionally wrapped in single quotes
// (SQLite reads a quoted name there as the same table).
std::string CheckedTable(const std::string& name) {
    std::string inner = name;
    // The size test keeps a lone quote from counting as both ends. Two quotes with nothing between
    // leave an empty name, which is refused below.
    if (inner.size() >= 2 && inner.front() == '\'' && inner.back() == '\'') {
        inner = inner.substr(1, inner.size() - 2);
    }
    if (!SqliteHelper::IsPlainIdentifier(inner)) {
        Fail(fmt::format("refused table name \"{}\"", name));
    }
    // The quotes were removed for the check only; the SQL gets the name as the caller wrote it.
    return name;
}

const std::string& CheckedColumn(const std::string& name) {
    if (!SqliteHelper::IsPlainIdentifier(name)) {
        Fail(fmt::format("refused column name \"{}\"", name));
    }
    return name;
}

// A column type: plain words separated by single blanks ("INTEGER", "INTEGER PRIMARY KEY").
const std::string& CheckedType(const std::string& type) {
    // For "INTEGER PRIMARY KEY" the words start at 0, 8 and 16. A leading, trailing or doubled
    // blank yields an empty word, which is refused.
    std::size_t start = 0;
    while (true) {
        std::size_t blank = type.find(' ', start);
        std::string word = type.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
        if (!SqliteHelper::IsPlainIdentifier(word)) {
            Fail(fmt::format("refused column type \"{}\"", type));
        }
        if (blank == std::string::npos) {
            return type;
        }
        start = blank + 1;
    }
}

std::string Join(const std::vector<std::string>& parts, const char* separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        out += parts[i];
    }
    return out;
}

// "col = ?" for each field (numbered from firstParam), joined by separator.
std::string FieldList(const std::vector<SqliteField>& fields, int firstParam, const char* separator) {
    // Fields a and b with firstParam 3 and separator " OR " give "a = ?3 OR b = ?4". The caller
    // must bind the values in the same order.
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        parts.push_back(
            fmt::format("{} = ?{}", CheckedColumn(fields[i].first), firstParam + static_cast<int>(i)));
    }
    return Join(parts, separator);
}

void Bind(sqlite3* db, sqlite3_stmt* stmt, const std::vector<SqliteValue>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        // SQLite counts parameters from 1, so values[0] belongs to ?1.
        int index = static_cast<int>(i) + 1;
        const SqliteValue& value = values[i];
        // SQLITE_TRANSIENT makes SQLite copy the text. The reader may go on stepping after the
        // caller's values are gone.
        int rc = value.IsInteger()
                     ? sqlite3_bind_int64(stmt, index, value.Integer())
                     : sqlite3_bind_text(stmt, index, value.Text().data(),
                                         static_cast<int>(value.Text().size()), SQLITE_TRANSIENT);
        if (rc != SQLITE_OK) {
            Fail(ConnectionError(db, fmt::format("binding parameter {}", index)));
        }
    }
}

// Prepares exactly one statement; a text holding more than one is refused.
sqlite3_stmt* Prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail) != SQLITE_OK) {
        Fail(ConnectionError(db, "preparing \"" + sql + "\""));
    }
    // The tail points behind the first statement. Only white space may follow, so "A; " passes
    // while "A; B" is refused.
    for (; tail != nullptr && *tail != '\0'; ++tail) {
        if (!std::isspace(static_cast<unsigned char>(*tail))) {
            // Nobody else holds the statement yet, so it must be released before Fail throws.
            sqlite3_finalize(stmt);
            Fail("refused more than one statement in \"" + sql + "\"");
        }
    }
    return stmt;
}

}  // namespace

// ---- reader ----

SqliteDataReader::SqliteDataReader(std::shared_ptr<SqliteCommandState> command)
    : m_Command(std::move(command)), m_Generation(m_Command->generation) {}

SqliteDataReader::~SqliteDataReader() {
    Close();
}

// The null test comes first because the others look into the state. A reader is closed by its own
// Close, by a newer operation or by CloseDB.
bool SqliteDataReader::IsClosed() const {
    return m_Command == nullptr || m_Command->generation != m_Generation || m_Command->stmt == nullptr;
}

bool SqliteDataReader::Read() {
    // Cleared first, so that after a false return or an exception the getters refuse to read.
    m_OnRow = false;
    if (IsClosed()) {
        return false;
    }
    // With two result rows, the first Read takes the pending one, the second steps to the next,
    // and the third meets the end and returns false.
    if (m_Command->firstRowPending) {
        m_Command->firstRowPending = false;
        m_OnRow = true;
        return true;
    }
    if (m_Command->done) {
        return false;
    }
    int rc = sqlite3_step(m_Command->stmt);
    if (rc == SQLITE_ROW) {
        m_OnRow = true;
        return true;
    }
    m_Command->done = true;
    if (rc != SQLITE_DONE) {
        // The message is fetched through the statement's connection handle, so it has to be taken
        // before Close finalizes the statement.
        std::string message = ConnectionError(sqlite3_db_handle(m_Command->stmt), "reading a row");
        Close();
        Fail(message);
    }
    // The end of the rows does not close the reader: the statement stays open until Close, the
    // destructor or the next operation.
    return false;
}

bool SqliteDataReader::OnRow() const {
    return m_OnRow && !IsClosed();
}

// The column count is fixed by the prepared statement, so it can be asked before the first Read,
// even for an empty result.
int SqliteDataReader::FieldCount() const {
    return IsClosed() ? 0 : sqlite3_column_count(m_Command->stmt);
}

int SqliteDataReader::GetInt32(int column) const {
    // A stored 4294967301 (2^32 + 5) comes back as 5.
    return static_cast<std::int32_t>(GetInt64(column));
}

std::int64_t SqliteDataReader::GetInt64(int column) const {
    // SQLite leaves reads off a row or outside the columns undefined, so they are stopped here.
    // This exception is thrown directly and not logged.
    if (!OnRow() || column < 0 || column >= FieldCount()) {
        throw SqliteException(fmt::format("no column {} on the current row", column));
    }
    return sqlite3_column_int64(m_Command->stmt, column);
}

std::string SqliteDataReader::GetString(int column) const {
    if (!OnRow() || column < 0 || column >= FieldCount()) {
        throw SqliteException(fmt::format("no column {} on the current row", column));
    }
    // The text is asked for before its size, since this call may convert the cell and change the
    // byte count. The result is copied because the pointer does not outlive the next step.
    const unsigned char* text = sqlite3_column_text(m_Command->stmt, column);
    int size = sqlite3_column_bytes(m_Command->stmt, column);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                           : std::string();
}

void SqliteDataReader::Close() {
    m_OnRow = false;
    // Once the helper has moved on, the statement in the shared state belongs to a newer
    // operation, so a stale reader only lets go of its reference.
    if (!IsClosed()) {
        m_Command->Finalize();
    }
    m_Command.reset();
}

// ---- helper ----

SqliteHelper& SqliteHelper::Instance() {
    static SqliteHelper instance;
    return instance;
}

// The state exists from the start, so the code can use it without an open connection having
// created it.
SqliteHelper::SqliteHelper() : m_dbCommand(std::make_shared<SqliteCommandState>()) {}

SqliteHelper::~SqliteHelper() {
    CloseDB();
}

std::filesystem::path SqliteHelper::DatabasePath() {
    // The uid is read on each call: 42 gives "chat42.db". A later change of uid does not move a
    // connection that is already open.
    return PersistentDataPath() / fmt::format("chat{}.db", UserData::GetInstance().Uid());
}

void SqliteHelper::OpenDB() {
    engine::Log::Info("\nPath:" + PersistentDataPath().string());
    OpenDBAt(DatabasePath());
}

void SqliteHelper::OpenDBAt(const std::filesystem::path& file) {
    if (m_Connection != nullptr) {
        engine::Log::Warning("SqliteHelper: OpenDB on an open connection; closing it first");
        CloseDB();
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the error message and must be
        // closed, in this order.
        std::string message = ConnectionError(db, "opening " + file.string());
        sqlite3_close(db);
        Fail(message);
    }
    // Set only after success, so a failed open leaves the helper closed.
    m_Connection = db;
    // Readers from an earlier connection keep the old state object and cannot match the new one,
    // although its generation starts at 0 again.
    m_dbCommand = std::make_shared<SqliteCommandState>();
}

void SqliteHelper::CloseDB() {
    // The statement goes before the connection, since sqlite3_close_v2 keeps a connection alive
    // while statements on it remain.
    if (m_dbCommand != nullptr) {
        m_dbCommand->Finalize();
    }
    if (m_Connection != nullptr) {
        sqlite3_close_v2(m_Connection);
        m_Connection = nullptr;
    }
}

void SqliteHelper::RequireOpen() const {
    if (m_Connection == nullptr) {
        Fail("the database is not open");
    }
}

SqliteReaderPtr SqliteHelper::Execute(const std::string& sql, const std::vector<SqliteValue>& values) {
    RequireOpen();
    if (m_dbCommand->stmt != nullptr) {
        engine::Log::Warning("SqliteHelper: the previous result was still open; closing it");
    }
    // Runs even without an open statement, because the new generation is what makes earlier
    // readers stale. It must come before the new reader copies the number.
    m_dbCommand->Finalize();
    m_dbCommand->stmt = Prepare(m_Connection, sql);
    try {
        Bind(m_Connection, m_dbCommand->stmt, values);
    } catch (const SqliteException&) {
        // Without this, the statement whose binding failed would stay behind as an open result.
        m_dbCommand->Finalize();
        throw;
    }
    // The first step runs the statement, so an insert or a delete is done when the call returns.
    int rc = sqlite3_step(m_dbCommand->stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        std::string message = ConnectionError(m_Connection, "running \"" + sql + "\"");
        m_dbCommand->Finalize();
        Fail(message);
    }
    // An insert normally ends with SQLITE_DONE, so its reader returns false at once; a select with
    // rows leaves the first one pending.
    m_dbCommand->firstRowPending = rc == SQLITE_ROW;
    m_dbCommand->done = rc == SQLITE_DONE;
    return std::make_unique<SqliteDataReader>(m_dbCommand);
}

// For fixed texts without parameters or wanted rows. The caller must have checked that the
// connection is open.
void SqliteHelper::Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_Connection, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message =
            fmt::format("running \"{}\": {}", sql, error != nullptr ? error : "unknown error");
        // SQLite allocated the error text; it is freed once copied into the message, before Fail
        // throws.
        sqlite3_free(error);
        Fail(message);
    }
}

bool SqliteHelper::CreateTable(const std::string& tableName, const std::vector<std::string>& colNames,
                               const std::vector<std::string>& colTypes) {
    // Names and types are paired by index, so both lists need the same length, and a table needs
    // at least one column.
    if (colNames.size() != colTypes.size() || colNames.empty()) {
        Fail(fmt::format("CreateTable of {}: {} column names and {} types", tableName, colNames.size(),
                         colTypes.size()));
    }
    std::vector<std::string> columns;
    for (std::size_t i = 0; i < colNames.size(); ++i) {
        columns.push_back(CheckedColumn(colNames[i]) + " " + CheckedType(colTypes[i]));
    }
    std::string sql = "CREATE TABLE " + CheckedTable(tableName) + " ( " + Join(columns, ", ") + "  ) ";
    engine::Log::Info(sql);
    SqliteReaderPtr reader = Execute(sql, {});
    // A false result is the normal outcome, not a sign of failure: errors leave Execute as
    // exceptions.
    bool positive = reader->Read() && reader->FieldCount() > 0 && reader->GetInt64(0) > 0;
    reader->Close();
    return positive;
}

SqliteReaderPtr SqliteHelper::GetAllTables() {
    return Execute("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", {});
}

SqliteStatement SqliteHelper::MakeInsert(const std::string& table_name,
                                         const std::vector<std::string>& fieldNames,
                                         std::vector<SqliteValue> values) {
    // Columns uid and msg of table chat give "INSERT INTO chat (uid, msg) VALUES (?1, ?2)". The
    // number of values is not compared here: a surplus one fails in Bind, and a parameter left
    // unbound is stored as NULL.
    std::vector<std::string> columns;
    std::vector<std::string> params;
    for (std::size_t i = 0; i < fieldNames.size(); ++i) {
        columns.push_back(CheckedColumn(fieldNames[i]));
        params.push_back(fmt::format("?{}", i + 1));
    }
    std::string sql = fmt::format("INSERT INTO {} ({}) VALUES ({})", CheckedTable(table_name),
                                  Join(columns, ", "), Join(params, ", "));
    return SqliteStatement{std::move(sql), std::move(values)};
}

SqliteReaderPtr SqliteHelper::Insert(const std::string& table_name,
                                     const std::vector<std::string>& fieldNames,
                                     const std::vector<SqliteValue>& values) {
    // Callers that use the reader must test for null, as this case neither logs nor throws.
    if (fieldNames.size() != values.size()) {
        return nullptr;
    }
    SqliteStatement statement = MakeInsert(table_name, fieldNames, values);
    engine::Log::Info(statement.sql);
    return Execute(statement.sql, statement.values);
}

void SqliteHelper::BatchInsert(const std::vector<SqliteStatement>& statements) {
    RequireOpen();
    m_dbCommand->Finalize();
    // Stands outside the try block: if it fails, there is no transaction of this call to roll
    // back.
    Exec("BEGIN TRANSACTION");
    try {
        for (const SqliteStatement& statement : statements) {
            // Each statement is finalized at the end of its turn, and also when Bind or the step
            // throws, so none is still open when the rollback runs.
            std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(Prepare(m_Connection, statement.sql),
                                                                       sqlite3_finalize);
            Bind(m_Connection, stmt.get(), statement.values);
            int rc = sqlite3_step(stmt.get());
            if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
                Fail(ConnectionError(m_Connection, "running \"" + statement.sql + "\""));
            }
        }
        // Inside the try block, so that a failing commit is rolled back as well. An empty list
        // just commits an empty transaction.
        Exec("COMMIT");
    } catch (const SqliteException& error) {
        // Nothing of the batch stays applied, and the caller learns of the failure.
        sqlite3_exec(m_Connection, "ROLLBACK", nullptr, nullptr, nullptr);
        // The rollback's own result is ignored, so the caller gets the error that stopped the
        // batch.
        throw SqliteException(fmt::format("batch of {} rolled back: {}", statements.size(), error.what()));
    }
}

SqliteReaderPtr SqliteHelper::Select(const std::string& table_name, const std::vector<std::string>& fields) {
    std::vector<std::string> columns;
    for (const std::string& field : fields) {
        columns.push_back(CheckedColumn(field));
    }
    // An empty field list leaves nothing after SELECT, which SQLite rejects as a syntax error.
    std::string sql = "SELECT " + Join(columns, ", ") + " FROM " + CheckedTable(table_name);
    engine::Log::Info(sql);
    return Execute(sql, {});
}

SqliteReaderPtr SqliteHelper::SelectTenData(const std::string& table, int index1, int /*index2*/) {
    // Offset 8 gives the ninth to twelfth rows, fewer near the end of the table and none past it.
    std::string sql = "SELECT * FROM " + CheckedTable(table) + " LIMIT 4 OFFSET ?1";
    engine::Log::Info(sql);
    return Execute(sql, {index1});
}

bool SqliteHelper::IsTableExist(const std::string& strTableName) {
    std::string sql = "SELECT count(*) FROM sqlite_master WHERE type='table' AND name = ?1";
    engine::Log::Info(sql);
    // The name is compared as plain text, so pass it without quotes and in the case it was created
    // with. The count always gives one row, even when it is 0.
    SqliteReaderPtr reader = Execute(sql, {strTableName});
    bool exists = reader->Read() && reader->GetInt64(0) > 0;
    reader->Close();
    return exists;
}

SqliteReaderPtr SqliteHelper::Delete(const std::string& table_name,
                                     const std::vector<SqliteField>& conditions) {
    // The condition "0" is false for every row, so an empty list deletes nothing instead of
    // emptying the table.
    std::string where = conditions.empty() ? "0" : FieldList(conditions, 1, " OR ");
    std::string sql = "DELETE FROM " + CheckedTable(table_name) + " WHERE " + where;
    std::vector<SqliteValue> values;
    for (const SqliteField& condition : conditions) {
        values.push_back(condition.second);
    }
    engine::Log::Info(sql);
    return Execute(sql, values);
}

SqliteReaderPtr SqliteHelper::Update(const std::string& table_name,
                                     const std::vector<SqliteField>& assignments,
                                     const std::vector<SqliteField>& conditions) {
    // SET needs at least one column, so this is refused before any SQL is built.
    if (assignments.empty()) {
        Fail("Update of " + table_name + " without assignments");
    }
    std::string set = FieldList(assignments, 1, ", ");
    // Parameter numbers continue after the assignments: with two assignments and one condition,
    // SET uses ?1 and ?2 and WHERE uses ?3.
    std::string where =
        conditions.empty() ? "0" : FieldList(conditions, static_cast<int>(assignments.size()) + 1, " OR ");
    std::string sql = "UPDATE " + CheckedTable(table_name) + " SET " + set + " WHERE " + where;
    std::vector<SqliteValue> values;
    // Assignments first, then conditions, to match that numbering; swapped loops would bind values
    // to the wrong columns.
    for (const SqliteField& field : assignments) {
        values.push_back(field.second);
    }
    for (const SqliteField& field : conditions) {
        values.push_back(field.second);
    }
    engine::Log::Info(sql);
    return Execute(sql, values);
}

bool SqliteHelper::IsPlainIdentifier(const std::string& name) {
    if (name.empty()) {
        return false;
    }
    for (char c : name) {
        // The cast is needed because bytes of non-ASCII text can be negative as char, which
        // isalnum does not accept.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') {
            return false;
        }
    }
    return true;
}
