// One connection to an SQLite file. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/errors.h"

struct sqlite3;
struct sqlite3_stmt;

namespace torvane {

class SQLiteException : public Exception {
public:
    using Exception::Exception;
};

class SQLiteHelper {
public:
    // The result of a write that was refused or rolled back.
    static constexpr int Failed = -1;

    // The first alternative is NULL.
    using Value = std::variant<std::monostate, int64_t, std::string>;

    struct BoundStatement {
        // Adds a value and returns the parameter that stands for it.
        std::string Bind(Value value);

        std::string Sql;  // one statement, in which "@p0", "@p1", ... stand for the values
        std::vector<Value> Values;
    };

    // The row that a query has just read. It and its views are good only while it is being shown.
    class Reader {
    public:
        explicit Reader(sqlite3_stmt* statement) : statement(statement) {}

        int FieldCount() const;
        std::string_view Name(int field) const;
        bool IsNull(int field) const;
        int64_t Integer(int field) const;
        std::string_view Text(int field) const;

    private:
        sqlite3_stmt* statement;
    };
    using RowHandler = std::function<void(const Reader&)>;

    // Creates the file if it is missing. It and its journals are its owner's alone, also when an older file was not.
    // SQLiteException when it cannot be opened.
    explicit SQLiteHelper(const std::string& path);

    // Runs the statements of `sql` and shows `onRow` the rows of the first query among them. SQLiteException when one
    // fails.
    void ExecuteQuery(std::string_view sql, const RowHandler& onRow = {});
    // The number of rows changed; 0, silently, after a failure. Beginning a transaction while one is open commits the
    // open one instead.
    int ExecuteNonQuery(std::string_view sql);

    // All the statements or none, in one transaction. The number of rows changed, or `Failed` with an error in the log.
    int ExecuteBoundBatch(std::span<const BoundStatement> statements);
    int ExecuteBound(const BoundStatement& statement) { return ExecuteBoundBatch({&statement, 1}); }

private:
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> connection;
};

}  // namespace torvane
