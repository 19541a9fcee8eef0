#include "chat/sqlite_helper.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unordered_map>

#include "base/log.h"
#include "base/scope_exit.h"
#include "base/text.h"

namespace torvane {
namespace {

// Long enough for another process that merely reads the file, short enough not to freeze the game.
constexpr int LockWaitMilliseconds = 250;

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

void Check(sqlite3* connection, int result) {
    if (result != SQLITE_OK) throw SQLiteException(sqlite3_errmsg(connection));
}

// Compiles the first statement of `sql` and removes it from there. Null for one that is only a comment or white space.
Statement TakeStatement(sqlite3* connection, std::string_view& sql) {
    sqlite3_stmt* statement = nullptr;
    const char* rest = nullptr;
    Check(connection, sqlite3_prepare_v2(connection, sql.data(), static_cast<int>(sql.size()), &statement, &rest));
    sql.remove_prefix(rest - sql.data());
    return {statement, &sqlite3_finalize};
}

// Whether there is another row.
bool Step(sqlite3_stmt* statement) {
    const int result = sqlite3_step(statement);
    if (result != SQLITE_ROW && result != SQLITE_DONE) Check(sqlite3_db_handle(statement), result);
    return result == SQLITE_ROW;
}

// A statement with parameters, compiled once for all the rows of a batch that share its text.
class Command {
public:
    Command(sqlite3* connection, std::string_view sql) : statement(TakeStatement(connection, sql)) {}

    void Run(const std::vector<SQLiteHelper::Value>& values) {
        while (places.size() < values.size()) {
            const std::string name = "@p" + std::to_string(places.size());
            places.push_back(sqlite3_bind_parameter_index(statement.get(), name.c_str()));
        }
        for (size_t i = 0; i < values.size(); ++i)
            Check(sqlite3_db_handle(statement.get()), Bind(places[i], values[i]));
        while (Step(statement.get())) continue;
        sqlite3_reset(statement.get());
    }

private:
    int Bind(int place, const SQLiteHelper::Value& value) const {
        if (const auto* number = std::get_if<int64_t>(&value))
            return sqlite3_bind_int64(statement.get(), place, *number);
        if (const auto* text = std::get_if<std::string>(&value)) {
            return sqlite3_bind_text64(statement.get(), place, text->data(), text->size(), SQLITE_STATIC, SQLITE_UTF8);
        }
        return sqlite3_bind_null(statement.get(), place);
    }

    Statement statement;
    std::vector<int> places;  // SQLite's number for each value's parameter
};

// SQLite makes a new file readable by everyone, and gives its journals the file's own mode. A chat history is the
// player's alone, so the file is made, or narrowed, to its owner first. What cannot be opened here is left to SQLite,
// which says why.
void KeepToOwner(const std::string& path) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
    if (descriptor < 0) return;
    struct stat status{};
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & 077) != 0)
        fchmod(descriptor, status.st_mode & 07700);
    close(descriptor);
}

}  // namespace

std::string SQLiteHelper::BoundStatement::Bind(Value value) {
    Values.push_back(std::move(value));
    return "@p" + std::to_string(Values.size() - 1);
}

int SQLiteHelper::Reader::FieldCount() const { return sqlite3_column_count(statement); }
std::string_view SQLiteHelper::Reader::Name(int field) const { return sqlite3_column_name(statement, field); }
bool SQLiteHelper::Reader::IsNull(int field) const { return sqlite3_column_type(statement, field) == SQLITE_NULL; }
int64_t SQLiteHelper::Reader::Integer(int field) const { return sqlite3_column_int64(statement, field); }

std::string_view SQLiteHelper::Reader::Text(int field) const {
    const uint8_t* text = sqlite3_column_text(statement, field);
    return text ? AsText({text, static_cast<size_t>(sqlite3_column_bytes(statement, field))}) : "";
}

SQLiteHelper::SQLiteHelper(const std::string& path) : connection(nullptr, &sqlite3_close) {
    KeepToOwner(path);
    sqlite3* opened = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int result = sqlite3_open_v2(path.c_str(), &opened, flags, nullptr);
    connection.reset(opened);
    Check(opened, result);
    sqlite3_busy_timeout(opened, LockWaitMilliseconds);
}

void SQLiteHelper::ExecuteQuery(std::string_view sql, const RowHandler& onRow) {
    // SQLite would run what precedes the NUL, such as a DELETE without its WHERE.
    if (sql.find('\0') != sql.npos) throw SQLiteException("A statement cannot hold a NUL");
    for (bool answered = false; !sql.empty();) {
        const Statement statement = TakeStatement(connection.get(), sql);
        if (!statement) continue;
        const Reader reader(statement.get());
        while (Step(statement.get())) {
            if (onRow && !answered) onRow(reader);
        }
        answered = answered || reader.FieldCount() > 0;
    }
}

int SQLiteHelper::ExecuteNonQuery(std::string_view sql) {
    const int64_t before = sqlite3_total_changes64(connection.get());
    try {
        ExecuteQuery(sql);
    } catch (const SQLiteException& error) {
        if (Contains(error.what(), "cannot start a transaction within a transaction")) ExecuteQuery("COMMIT;");
        return 0;
    }
    return static_cast<int>(sqlite3_total_changes64(connection.get()) - before);
}

int SQLiteHelper::ExecuteBoundBatch(std::span<const BoundStatement> statements) {
    sqlite3* const database = connection.get();
    const int64_t before = sqlite3_total_changes64(database);
    try {
        // If this fails because a script has a transaction open, that one is not ours to roll back.
        ExecuteQuery("BEGIN IMMEDIATE;");
        const ScopeExit rollBack([&] {
            if (!sqlite3_get_autocommit(database)) sqlite3_exec(database, "ROLLBACK;", nullptr, nullptr, nullptr);
        });
        std::unordered_map<std::string_view, Command> commands;
        for (const auto& [sql, values] : statements) commands.try_emplace(sql, database, sql).first->second.Run(values);
        ExecuteQuery("COMMIT;");
    } catch (const SQLiteException&) {
        Log::Error("Chat database write failed; transaction rolled back.");
        return Failed;
    }
    return static_cast<int>(sqlite3_total_changes64(database) - before);
}

}  // namespace torvane
