#include <fmt/format.h>

#include "base/json.h"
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
    {"isRead"},
    {"messageUid"},
    {"fromPlayerUid"},
    {"fromPlayerIcon", DBType::TEXT},
    {"fromPlayerName", DBType::TEXT},
    {"fromGroupUid"},
    {"param", DBType::TEXT},
    {"toUid"},
    {"key", DBType::TEXT, DBType::UNIQUE},
    {"fromLeagueUid"},
    {"toGroupUid"},
};

// The partner's column, as one expression for every kind of conversation, so that one index serves them all.
constexpr std::string_view PartnerExpression = "(CASE WHEN messageType = 1 THEN fromPlayerUid ELSE fromGroupUid END)";

// {0} is the partner's column. The entry changes only if it shows this message and no newer one has come.
constexpr std::string_view EditPreview = R"(
    UPDATE chatnews SET content = @p0, contentType = @p1
    WHERE uid = @p2 AND type = @p3 AND id = @p4 AND EXISTS (
        SELECT 1 FROM chat c
        WHERE c.uid = @p2 AND c.messageType = @p3 AND (c.{0} = @p4 OR c.toUid = @p4) AND c.messageUid = @p5
          AND c.sayTime = chatnews.time
          AND (chatnews.fromGroupUid IS NULL OR chatnews.fromGroupUid <= 0 OR chatnews.fromGroupUid = c.fromGroupUid)
          AND NOT EXISTS (
              SELECT 1 FROM chat n
              WHERE n.uid = c.uid AND n.messageType = c.messageType AND (n.{0} = @p4 OR n.toUid = @p4)
                AND n.fromGroupUid IS c.fromGroupUid AND n.messageUid > c.messageUid AND n.sayTime >= c.sayTime)))";

constexpr std::string_view EditMessage = R"(
    UPDATE chat SET message = @p0, contentType = @p1
    WHERE uid = @p2 AND messageType = @p3 AND ({0} = @p4 OR toUid = @p4) AND messageUid = @p5)";

// The first three parts of a request.
struct Conversation {
    explicit Conversation(TableRequest& request) : uid(request.Id(0)), type(request.Small(1)), partner(request.Id(2)) {}

    std::string_view PartnerColumn() const { return type == PrivateConversation ? "fromPlayerUid" : "fromGroupUid"; }

    // Both directions of the conversation, or one message of it.
    std::string Condition(int64_t message = EveryMessage) const {
        return fmt::format("uid = {0} AND messageType = {1} AND ({2} = {3} OR toUid = {3})", uid, type, PartnerColumn(),
                           partner) +
               (message == EveryMessage ? "" : fmt::format(" AND messageUid = {}", message));
    }

    int64_t uid;
    int64_t type;
    int64_t partner;
};

}  // namespace

ChatTable::ChatTable(SQLiteHelper& helper) : BaseTable(helper, "chat", Columns) {
    bool exists = false;
    bool current = false;
    helper.ExecuteQuery("PRAGMA table_info(chat)", [&](const SQLiteHelper::Reader& column) {
        exists = true;
        current = current || column.Text(1) == "toGroupUid";
    });
    if (exists && !current &&
        helper.ExecuteBound({"ALTER TABLE chat ADD COLUMN toGroupUid INTEGER"}) == SQLiteHelper::Failed) {
        throw InvalidOperationException("Chat history schema upgrade failed.");
    }
}

// A page of a conversation, or marking it read, costs what it finds rather than the whole history. A page reads the
// two sides of the conversation from the first two indexes in order and merges them; the third holds only the unread
// messages. They add no column and no constraint, so a file that was made before them only gains them.
void ChatTable::CreateIndexes() {
    const std::string indexes[] = {
        fmt::format("CREATE INDEX IF NOT EXISTS chat_partner_time ON chat(uid, messageType, {}, sayTime)",
                    PartnerExpression),
        "CREATE INDEX IF NOT EXISTS chat_receiver_time ON chat(uid, messageType, toUid, sayTime)",
        "CREATE INDEX IF NOT EXISTS chat_unread ON chat(uid, messageType) WHERE isRead = 0",
    };
    try {
        for (const std::string& index : indexes) SQHelper.ExecuteQuery(index);
    } catch (const SQLiteException& error) {
        // A table of an older kind may lack their columns. It is read as before, only more slowly.
        Log::Warning(std::string("Chat history indexes were not created: ") + error.what());
    }
}

std::optional<BaseTable::BoundStatement> ChatTable::HistoryStatement(const Json& element) const {
    auto row = TryReadRow(element);
    if (!row) return std::nullopt;
    const int64_t uid = *Integer(*row, "uid");
    const int64_t message = Integer(*row, "messageUid").value_or(0);
    const auto sender = Integer(*row, "fromPlayerUid");
    const auto receiver = Integer(*row, "toUid");
    if (Integer(*row, "messageType") != PrivateConversation || message <= 0 || !sender || !receiver)
        return std::nullopt;

    const auto keyWith = [&](int64_t player) { return fmt::format("{}1{}{}", uid, message, player); };
    if ((*row)[IndexOf("key")] != Value(keyWith(*sender))) return std::nullopt;
    // The user's own messages were once stored under their receiver.
    return InsertStatement(std::move(*row), keyWith(*sender == uid ? *receiver : *sender));
}

bool ChatTable::TryInsertPrivateHistory(std::string_view msg) {
    const Json rows = ParseRequest(msg);
    if (!rows.is_array()) return false;
    std::vector<BoundStatement> batch;
    for (const Json& element : rows) {
        auto statement = HistoryStatement(element);
        if (!statement) return false;
        batch.push_back(std::move(*statement));
    }
    return SQHelper.ExecuteBoundBatch(batch) != SQLiteHelper::Failed;
}

void ChatTable::UpdateRead(std::string_view msg) {
    TableRequest request(msg);
    if (request.Count() != 4) return Log::Error("ChatTable.UpdateRead values.Length != 4");
    SQHelper.ExecuteNonQuery("UPDATE chat SET isRead = 1 WHERE isRead = 0 AND " +
                             Conversation(request).Condition(request.Id(3)));
}

void ChatTable::DeleteValues(std::string_view msg) {
    TableRequest request(msg);
    if (request.Count() != 4) return Log::Error("ChatTable.DeleteValues values.Length != 4");
    const std::string condition = Conversation(request).Condition(request.Id(3));
    // A garbled partner, read as 0, would match every message that has no receiver.
    if (!request.Garbled()) SQHelper.ExecuteNonQuery("DELETE FROM chat WHERE " + condition);
}

void ChatTable::UpdateMessage(std::string_view msg) {
    TableRequest request(msg);
    if (request.Count() < 6) return;
    const Conversation conversation(request);
    const int64_t message = request.Id(3);
    const int64_t contentType = request.Small(request.Count() - 1);
    if (request.Garbled()) return;

    // All that lies between the fourth part and the last, separators included.
    const std::string content(request.Text(4).begin(), request.Text(request.Count() - 2).end());
    const std::vector<Value> values{content,           contentType,          conversation.uid,
                                    conversation.type, conversation.partner, message};
    const BoundStatement batch[] = {{fmt::format(EditPreview, conversation.PartnerColumn()), values},
                                    {fmt::format(EditMessage, conversation.PartnerColumn()), values}};
    SQHelper.ExecuteBoundBatch(batch);
}

std::optional<std::string> ChatTable::SelectValues(std::string_view msg) {
    TableRequest request(msg);
    if (request.Count() < 6 || request.Count() > 8) {
        Log::Error("ChatTable.SelectValues values.Length != 6");
        return std::nullopt;
    }
    const Conversation conversation(request);
    const Paging paging(request, 3);
    const int64_t group = request.Id(6);

    std::string condition;
    if (group > 0) {
        condition +=
            fmt::format(" AND (fromGroupUid IN ({},0,-1) OR fromGroupUid IS NULL OR fromGroupUid = '')", group);
    }
    if (request.Count() == 8) {
        if (!request.IsAtLeast(7, -1) || conversation.type != PrivateConversation || conversation.uid <= 0 ||
            conversation.partner <= 0 || group <= 0 || !paging.IsSound() || paging.size == 0) {
            return std::nullopt;
        }
        const int64_t target = request.Id(7);
        condition += IsSameGroup(target, group)
                         ? fmt::format(" AND (toGroupUid IS NULL OR toGroupUid IN (0,-1,{}))", group)
                         : fmt::format(" AND (toGroupUid IS NULL OR toGroupUid = {})", target);
    }
    // Those that name the partner as the sender or group, and those that name it only as the receiver: each message
    // once, and both sides read in order from their index.
    const std::string conversationIs =
        fmt::format("uid = {} AND messageType = {} AND ", conversation.uid, conversation.type);
    return SelectWhere(
        fmt::format("{0}{1} = {2}{3} UNION ALL SELECT * FROM chat WHERE {0}toUid = {2} AND {1} IS NOT {2}{3}"
                    " ORDER BY sayTime DESC, messageUid DESC{4}",
                    conversationIs, PartnerExpression, conversation.partner, condition, paging.Clause()));
}

}  // namespace torvane
