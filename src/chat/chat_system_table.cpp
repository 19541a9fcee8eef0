/*
 * Turns script requests into SQL that clears the red points of system notices or reads a page of
 * them, newest first, checking the number of parts before using any.
 */
#include <fmt/core.h>

#include "base/log.h"
#include "chat/chat_tables.h"
#include "chat/table_request.h"

namespace torvane {
namespace {

using DBType = BaseTable::DBType;

constexpr BaseTable::Column Columns[] = {
    {"uid"},
    {"message", DBType::TEXT},
    {"sayTime"},
    {"messageType"},
    {"contentType"},
    {"messageUid"},
    {"fromPlayerUid"},
    {"fromPlayerIcon", DBType::TEXT},
    {"fromPlayerName", DBType::TEXT},
    {"fromGroupUid"},
    {"redPointNum"},
    {"param", DBType::TEXT},
};

}  // namespace

ChatSystemTable::ChatSystemTable(SQLiteHelper& helper) : BaseTable(helper, "chatsystem", Columns) {}

void ChatSystemTable::UpdateRead(std::string_view msg) {
    TableRequest request(msg);
    if (request.Count() != 2) return Log::Error("ChatSystemTable.UpdateRead values.Length != 2");
    // Rows already at 0 are left out, so they are not rewritten. With EveryMessage the condition
    // ends here and covers all of the user's notices.
    std::string sql =
        fmt::format("UPDATE chatsystem SET redPointNum = 0 WHERE uid = {} AND redPointNum > 0", request.Id(0));
    if (const int64_t message = request.Id(1); message != EveryMessage)
        sql += fmt::format(" AND messageUid = {}", message);
    // A failed statement yields 0 rather than an exception, and that result is dropped here.
    SQHelper.ExecuteNonQuery(sql);
}

std::optional<std::string> ChatSystemTable::SelectValues(std::string_view msg) {
    TableRequest request(msg);
    if (request.Count() != 4) {
        Log::Error("ChatSystemTable.SelectValues values.Length != 4");
        return std::nullopt;
    }
    // The paging clause follows DESC directly, so it has to bring its own leading space.
    return SelectWhere(fmt::format("uid = {} ORDER BY sayTime DESC{}", request.Id(0), Paging(request, 1).Clause()));
}

}  // namespace torvane
