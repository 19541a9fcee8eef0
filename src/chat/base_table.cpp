#include "chat/base_table.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "base/json.h"
#include "base/text.h"

namespace torvane {
namespace {

using DBType = BaseTable::DBType;

bool IsStructuredColumn(std::string_view column) {
    return column == "message" || column == "content" || column == "param";
}

std::optional<SQLiteHelper::Value> FromText(const BaseTable::Column& column, std::string_view text) {
    if (column.type == DBType::TEXT) return std::string(text);
    return ParseInteger<int64_t>(text);
}

std::optional<SQLiteHelper::Value> FromJson(const BaseTable::Column& column, const Json& json) {
    if (json.is_null()) return SQLiteHelper::Value();
    if (json.is_string()) return FromText(column, json.get_ref<const std::string&>());
    if (json.is_structured() && IsStructuredColumn(column.name)) return ToJsonText(json);
    if (column.type != DBType::INTEGER || !json.is_number_integer()) return std::nullopt;
    if (json.is_number_unsigned() && !std::in_range<int64_t>(json.get<uint64_t>())) return std::nullopt;
    return json.get<int64_t>();
}

Json ParseOrNull(std::string_view text) {
    try {
        return ParseJson(text);
    } catch (const FormatException&) {
        return nullptr;
    }
}

}  // namespace

Json ParseStructure(std::string_view text) {
    const bool bracketed =
        (text.starts_with('{') && text.ends_with('}')) || (text.starts_with('[') && text.ends_with(']'));
    return bracketed ? ParseOrNull(text) : Json();
}

Json BaseTable::ParseRequest(std::string_view msg) { return ParseOrNull(msg); }

void BaseTable::CreateTable() {
    std::vector<std::string> columns;
    for (const auto& [name, type, constraint] : TableColumn)
        columns.push_back(fmt::format("{} {} {}", name, type, constraint));
    SQHelper.ExecuteQuery(fmt::format("CREATE TABLE IF NOT EXISTS {}({});", TableName, Join(columns, ", ")));
}

size_t BaseTable::IndexOf(std::string_view column) const {
    return std::ranges::find(TableColumn, column, &Column::name) - TableColumn.begin();
}

std::optional<int64_t> BaseTable::Integer(const Row& row, std::string_view column) const {
    const auto* number = std::get_if<int64_t>(&row[IndexOf(column)]);
    return number ? std::optional(*number) : std::nullopt;
}

std::optional<BaseTable::Row> BaseTable::TryReadRow(const Json& json) const {
    if (!json.is_object()) return std::nullopt;
    Row row(TableColumn.size());
    for (const auto& [name, member] : json.get_ref<const Json::object_t&>()) {
        const size_t index = IndexOf(name);
        if (index == row.size()) continue;
        auto value = FromJson(TableColumn[index], member);
        if (!value) return std::nullopt;
        row[index] = std::move(*value);
    }
    if (Integer(row, "uid").value_or(0) <= 0) return std::nullopt;
    return row;
}

BaseTable::BoundStatement BaseTable::InsertStatement(Row row, std::optional<std::string> previousKey) const {
    BoundStatement statement;
    statement.Values.reserve(row.size() + 1);
    std::string names;
    std::string parameters;
    for (size_t i = 0; i < row.size(); ++i) {
        if (std::holds_alternative<std::monostate>(row[i])) continue;
        if (!names.empty()) {
            names += ',';
            parameters += ',';
        }
        names += TableColumn[i].name;
        parameters += statement.Bind(std::move(row[i]));
    }
    if (previousKey) {
        statement.Sql = fmt::format(
            "INSERT OR IGNORE INTO {0} ({1}) SELECT {2} WHERE NOT EXISTS (SELECT 1 FROM {0} WHERE key = {3})",
            TableName, names, parameters, statement.Bind(std::move(*previousKey)));
    } else {
        statement.Sql = fmt::format("INSERT OR REPLACE INTO {} ({}) VALUES ({})", TableName, names, parameters);
    }
    return statement;
}

int BaseTable::InsterValue(std::string_view msg) {
    auto row = TryReadRow(ParseRequest(msg));
    return row ? SQHelper.ExecuteBound(InsertStatement(std::move(*row))) : SQLiteHelper::Failed;
}

int BaseTable::InsertValues(std::string_view msg) {
    const Json rows = ParseRequest(msg);
    if (!rows.is_array()) return SQLiteHelper::Failed;
    std::vector<BoundStatement> batch;
    batch.reserve(rows.size());
    for (const Json& element : rows) {
        auto row = TryReadRow(element);
        if (!row) return SQLiteHelper::Failed;
        batch.push_back(InsertStatement(std::move(*row)));
    }
    return SQHelper.ExecuteBoundBatch(batch);
}

// Only the schema's own spelling of a name reaches the statement's text.
std::optional<std::string> BaseTable::BindFields(std::string_view names, std::string_view values,
                                                 std::string_view separator, BoundStatement& statement) const {
    const auto nameList = Split(names, DBType::CHAT_COMMA);
    const auto valueList = Split(values, DBType::CHAT_COMMA);
    if (nameList.size() != valueList.size()) return std::nullopt;
    std::vector<std::string> pairs;
    for (size_t i = 0; i < nameList.size(); ++i) {
        const size_t index = IndexOf(nameList[i]);
        if (index == TableColumn.size()) return std::nullopt;
        auto value = FromText(TableColumn[index], valueList[i]);
        if (!value) return std::nullopt;
        pairs.push_back(fmt::format("{} = {}", TableColumn[index].name, statement.Bind(std::move(*value))));
    }
    return Join(pairs, separator);
}

int BaseTable::ExecuteWhere(BoundStatement statement, std::string_view names, std::string_view values) {
    const auto conditions = BindFields(names, values, " AND ", statement);
    if (!conditions || std::ranges::count(Split(names, DBType::CHAT_COMMA), "uid") == 0) return SQLiteHelper::Failed;
    statement.Sql += " WHERE " + *conditions;
    return SQHelper.ExecuteBound(statement);
}

int BaseTable::UpdateValues(std::string_view msg) {
    const auto parts = Split(msg, DBType::CHAT_VLINE);
    if (parts.size() != 4) return SQLiteHelper::Failed;
    BoundStatement statement;
    const auto sets = BindFields(parts[0], parts[1], ",", statement);
    if (!sets) return SQLiteHelper::Failed;
    statement.Sql = fmt::format("UPDATE {} SET {}", TableName, *sets);
    return ExecuteWhere(std::move(statement), parts[2], parts[3]);
}

int BaseTable::DeleteValues(std::string_view msg) {
    const auto parts = Split(msg, DBType::CHAT_VLINE);
    if (parts.size() != 2) return SQLiteHelper::Failed;
    return ExecuteWhere({fmt::format("DELETE FROM {}", TableName)}, parts[0], parts[1]);
}

Json BaseTable::ToObject(const SQLiteHelper::Reader& reader) const {
    // A file from an older version may order its columns otherwise, so they are found by name.
    std::vector<std::optional<int>> fields(TableColumn.size());
    for (int field = 0; field < reader.FieldCount(); ++field) {
        const size_t index = IndexOf(reader.Name(field));
        if (index < fields.size() && !reader.IsNull(field)) fields[index] = field;
    }
    const auto contentType = fields[IndexOf("contentType")];
    const bool plainText = !contentType || reader.Integer(*contentType) == 0;

    Json object = Json::object();
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!fields[i]) continue;
        const Column& column = TableColumn[i];
        Json& member = object[std::string(column.name)];
        if (column.type == DBType::INTEGER) {
            member = reader.Integer(*fields[i]);
            continue;
        }
        const std::string_view text = reader.Text(*fields[i]);
        if (!plainText && IsStructuredColumn(column.name)) member = ParseStructure(text);
        if (member.is_null()) member = text;
    }
    return object;
}

std::string BaseTable::SelectWhere(std::string_view rest) {
    Json rows = Json::array();
    SQHelper.ExecuteQuery(fmt::format("SELECT * FROM {} WHERE {}", TableName, rest),
                          [&](const SQLiteHelper::Reader& reader) { rows.push_back(ToObject(reader)); });
    return rows.empty() ? "" : ToJsonText(rows);
}

}  // namespace torvane
