#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_fwd.h"
#include "chat/sqlite_helper.h"

namespace torvane {

// What the three chat tables share: a schema, the checking of the JSON rows that scripts send, and the way back from
// rows to JSON. A write gives the number of rows changed, or `SQLiteHelper::Failed` when it was refused (silently) or
// rolled back.
class BaseTable {
public:
    struct DBType {
        static constexpr std::string_view TEXT = "text";
        static constexpr std::string_view INTEGER = "integer";
        static constexpr std::string_view NONE = "";
        static constexpr std::string_view UNIQUE = "unique";
        static constexpr std::string_view CHAT_VLINE = "|";
        static constexpr std::string_view CHAT_COMMA = ",";
    };

    struct Column {
        std::string_view name;
        std::string_view type = DBType::INTEGER;
        std::string_view constraint = DBType::NONE;
    };

    // Creates the table unless the file has it. SQLiteException when that fails.
    void CreateTable();

    // One JSON object, or an array of them that is written whole or not at all. A row replaces the one with its key.
    int InsterValue(std::string_view msg);
    void InsertValue(std::string_view msg) { InsterValue(msg); }
    int InsertValues(std::string_view msg);

protected:
    using Value = SQLiteHelper::Value;
    using BoundStatement = SQLiteHelper::BoundStatement;
    // A value for each column, in the schema's order; NULL for those that the script left out.
    using Row = std::vector<Value>;

    // The connection must outlive the table.
    BaseTable(SQLiteHelper& helper, std::string_view name, std::span<const Column> columns)
        : SQHelper(helper), TableName(name), TableColumn(columns) {}

    // Null for a text that is not JSON.
    static Json ParseRequest(std::string_view msg);
    // Nothing unless `json` is an object with a positive uid, whose values all suit their columns.
    std::optional<Row> TryReadRow(const Json& json) const;
    // The place of a column in a row; the number of columns for an unknown name.
    size_t IndexOf(std::string_view column) const;
    std::optional<int64_t> Integer(const Row& row, std::string_view column) const;

    // With a previous key, the row is written only if neither that key nor its own is in the table.
    BoundStatement InsertStatement(Row row, std::optional<std::string> previousKey = {}) const;

    // "names|values|names|values" sets the first columns where the second match; "names|values" deletes. Each part is
    // a list with commas, and the columns that must match include uid.
    int UpdateValues(std::string_view msg);
    int DeleteValues(std::string_view msg);

    // The rows that "SELECT * ... WHERE" + `rest` finds, as a JSON array of objects; "" when there are none.
    std::string SelectWhere(std::string_view rest);

    SQLiteHelper& SQHelper;
    const std::string_view TableName;
    const std::span<const Column> TableColumn;

private:
    std::optional<std::string> BindFields(std::string_view names, std::string_view values, std::string_view separator,
                                          BoundStatement& statement) const;
    int ExecuteWhere(BoundStatement statement, std::string_view names, std::string_view values);
    Json ToObject(const SQLiteHelper::Reader& reader) const;
};

// The object or array that `text` spells from its first character to its last; null for any other text.
Json ParseStructure(std::string_view text);

}  // namespace torvane
