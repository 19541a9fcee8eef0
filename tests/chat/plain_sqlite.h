#pragma once

#include <sqlite3.h>

#include <string>

namespace torvane {

// A connection of the test's own, which shares no code with the store.
class PlainSqlite {
public:
    explicit PlainSqlite(const std::string& path) { sqlite3_open(path.c_str(), &connection); }
    PlainSqlite(const PlainSqlite&) = delete;
    ~PlainSqlite() { sqlite3_close(connection); }

    // The fields of a row joined by ":" and the rows by " ", or the error's message.
    std::string Run(const std::string& sql) {
        std::string rows;
        const auto addRow = [](void* target, int count, char** fields, char**) {
            std::string& text = *static_cast<std::string*>(target);
            if (!text.empty()) text += ' ';
            for (int i = 0; i < count; ++i) text.append(i ? ":" : "").append(fields[i] ? fields[i] : "NULL");
            return 0;
        };
        return sqlite3_exec(connection, sql.c_str(), addRow, &rows, nullptr) == SQLITE_OK ? rows
                                                                                          : sqlite3_errmsg(connection);
    }

private:
    sqlite3* connection = nullptr;
};

}  // namespace torvane
