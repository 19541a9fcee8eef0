/*
 * Turns script requests about chat entries into SQL on the chatnews table. UpdateChatNews reads a
 * row of named columns, while the other requests are lists of values whose count selects the form.
 * Small helpers build the WHERE clause piece by piece, and SQHelper or SelectWhere then runs it.
 * Conditions are formatted from parsed integers only, whereas new column values in an update are
 * bound. A request that fails its checks runs no statement.
 */
#include <fmt/format.h>

#include <algorithm>

#include "base/json.h"
#include "base/log.h"
#include "chat/chat_tables.h"
#include "chat/table_request.h"

namespace torvane {
namespace {

using DBType = BaseTable::DBType;

// A row's values are matched to these columns by position, so the order here is also the order of
// the cells.
constexpr BaseTable::Column Columns[] = {
    {"uid"},
    {"content", DBType::TEXT},
    {"time"},
    {"type"},
    {"contentType"},
    {"id"},
    {"icon", DBType::TEXT},
    {"name", DBType::TEXT},
    {"fromPlayerName", DBType::TEXT},
    {"redPointNum"},
    {"fromLeagueUid"},
    {"fromGroupUid"},
    {"toGroupUid"},
};

// The leading space lets it follow a condition directly.
constexpr std::string_view NewestFirst = " ORDER BY time DESC";

std::string Entry(int64_t uid, int64_t type, int64_t id) {
    return fmt::format("uid = {} AND type = {} AND id = {}", uid, type, id);
}

// Stored rows spell "no group" in four ways.
std::string FromGroup(int64_t group) {
    if (group == 0) return " AND (fromGroupUid IS NULL OR fromGroupUid IN (0,-1) OR fromGroupUid = '')";
    return fmt::format(" AND fromGroupUid = {}", group);
}

// COALESCE turns NULL into 0, so for the same group 5 a stored NULL, 0, -1 or 5 matches. A target
// in another group must match exactly.
std::string ToGroup(int64_t target, int64_t group) {
    return IsSameGroup(target, group) ? fmt::format(" AND COALESCE(toGroupUid, 0) IN (0,-1,{})", group)
                                      : fmt::format(" AND toGroupUid = {}", target);
}

// That a column is as the script saw it: "null", or a number that is not negative. Nothing for any other text.
std::optional<std::string> AsSeen(std::string_view column, std::string_view text) {
    // In SQL a comparison "= NULL" is never true, so this case needs IS NULL.
    if (text == "null") return fmt::format(" AND {} IS NULL", column);
    const auto value = ParseInteger<int64_t>(text);
    if (!value || *value < 0) return std::nullopt;
    return fmt::format(" AND {} = {}", column, *value);
}

// The entries that a request to mark them read names; nothing when it is unsound.
std::optional<std::string> ReadCondition(TableRequest& request) {
    const int64_t uid = request.Id(0);
    const int64_t type = request.Small(1);
    const int64_t id = request.Id(2);
    const int64_t league = request.Id(3);
    const int64_t group = request.Id(4);

    std::string condition = Entry(uid, type, id);
    // The league counts only in the form of exactly four values; longer forms use the group
    // instead.
    if (request.Count() == 4 && league != 0) condition += fmt::format(" AND fromLeagueUid = {}", league);
    if (group != 0) condition += FromGroup(group);
    if (request.Count() < 6) return condition;

    // From here on the request must name one private conversation: six values for one in a group,
    // eight for one outside any.
    if (!request.IsAtLeast(5, -1) || uid <= 0 || id <= 0 || type != PrivateConversation) return std::nullopt;
    condition += ToGroup(request.Id(5), group);
    if (request.Count() == 6) return group > 0 ? std::optional(condition) : std::nullopt;

    const auto time = AsSeen("time", request.Text(6));
    const auto contentType = AsSeen("contentType", request.Text(7));
    // The league and group are compared as text, because a garbled value would also read as 0. The
    // time and contentType limit the update to the entry the script saw: if a newer message has
    // changed its time, it stays unread.
    if (request.Text(3) != "0" || request.Text(4) != "0" || !time || !contentType) return std::nullopt;
    return condition + FromGroup(0) + *time + *contentType;
}

}  // namespace

ChatNewsTable::ChatNewsTable(SQLiteHelper& helper) : BaseTable(helper, "chatnews", Columns) {}

int ChatNewsTable::UpdateChatNews(std::string_view msg) {
    auto row = TryReadRow(ParseRequest(msg));
    if (!row || !Integer(*row, "id") || !Integer(*row, "type")) return SQLiteHelper::Failed;
    // The columns that name the entry are taken out of the row; the others are set.
    const auto take = [&](std::string_view column) {
        // An absent column counts as 0. Emptying the cell keeps it out of the SET list below.
        const int64_t value = Integer(*row, column).value_or(0);
        (*row)[IndexOf(column)] = Value();
        return value;
    };
    const int64_t type = take("type");
    std::string condition = Entry(take("uid"), type, take("id"));
    // For other types the group columns stay in the row and are set like the rest.
    if (type == PrivateConversation) {
        const int64_t from = take("fromGroupUid");
        const int64_t target = take("toGroupUid");
        // Clamping turns -1 into 0, so that FromGroup matches all spellings of "no group" and not
        // just -1.
        const int64_t group = std::max<int64_t>(from, 0);
        condition += FromGroup(group) + ToGroup(target == from ? 0 : target, group);
    }

    BoundStatement statement;
    std::vector<std::string> sets;
    for (size_t i = 0; i < row->size(); ++i) {
        // An empty cell has nothing to set, so the stored value is kept.
        if ((*row)[i] != Value())
            sets.push_back(fmt::format("{} = {}", TableColumn[i].name, statement.Bind((*row)[i])));
    }
    // A message with only naming columns would give an UPDATE with an empty SET list.
    if (sets.empty()) return SQLiteHelper::Failed;
    statement.Sql = "UPDATE chatnews SET " + Join(sets, ",") + " WHERE " + condition;
    return SQHelper.ExecuteBound(statement);
}

void ChatNewsTable::UpdateOrInsertValues(std::string_view msg) {
    // The insert reads the message afresh, since the update emptied cells of its own row. It runs
    // only when the update reports 0 rows.
    if (UpdateChatNews(msg) == 0) InsertValue(msg);
}

void ChatNewsTable::UpdateRead(std::string_view msg) {
    TableRequest request(msg);
    if (request.Count() < 3 || request.Count() == 7 || request.Count() > 8) {
        return Log::Error("ChatNewsTable.UpdateRead values.Length != 3");
    }
    if (const auto condition = ReadCondition(request)) {
        // The test for redPointNum > 0 spares entries that are already read.
        SQHelper.ExecuteNonQuery("UPDATE chatnews SET redPointNum = 0 WHERE redPointNum > 0 AND " + *condition);
    }
}

void ChatNewsTable::DeleteValues(std::string_view msg) {
    TableRequest request(msg);
    if (request.Count() != 3 && request.Count() != 4)
        return Log::Error("ChatNewsTable.DeleteValues values.Length != 3/4");
    const int64_t type = request.Small(1);
    const int64_t group = request.Id(3);
    std::string condition = Entry(request.Id(0), type, request.Id(2));
    // A group of 0 or less adds no condition, so the delete then covers the entry in every group.
    if (type == PrivateConversation && group > 0) condition += FromGroup(group);
    // A garbled group, read as 0, would widen the delete to the partner's entries in every group.
    if (!request.Garbled()) SQHelper.ExecuteNonQuery("DELETE FROM chatnews WHERE " + condition);
}

// Four values ask for a page, five for the unread entries plus the newest, and eight for one
// private conversation.
std::optional<std::string> ChatNewsTable::SelectValues(std::string_view msg) {
    TableRequest request(msg);
    const int64_t uid = request.Id(0);
    const Paging paging(request, 1);
    if (request.Count() < 4 || request.Garbled() || uid <= 0 || !paging.IsSound()) return std::nullopt;
    if (request.Count() == 4) return SelectWhere(fmt::format("uid = {}{}{}", uid, NewestFirst, paging.Clause()));

    if (request.Text(4) != "1" || paging.page != 0 || paging.offset != 0) return std::nullopt;
    if (request.Count() == 5 && paging.size > 0) {
        // With a size of 20 and 3 unread entries older than the newest 20, this returns 23 rows;
        // an unread entry among the newest appears once. The order is given twice: inside to
        // choose the newest, outside to sort the result.
        return SelectWhere(fmt::format(
            "uid = {0} AND (redPointNum > 0 OR rowid IN (SELECT rowid FROM chatnews WHERE uid = {0}{1} LIMIT {2})){1}",
            uid, NewestFirst, paging.size));
    }
    // A single row is wanted, so the size must be 1; the bounds refuse a partner below 1 or a
    // negative group before any SQL is built.
    if (request.Count() == 8 && paging.size == 1 && request.IsAtLeast(5, 1) && request.IsAtLeast(6, 0) &&
        request.IsAtLeast(7, -1)) {
        const int64_t group = request.Id(6);
        return SelectWhere(Entry(uid, PrivateConversation, request.Id(5)) + FromGroup(group) +
                           ToGroup(request.Id(7), group) + std::string(NewestFirst) + paging.Clause());
    }
    return std::nullopt;
}

}  // namespace torvane
