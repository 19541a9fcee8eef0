/*
 * Passes script requests to three chat tables that share one SQLite connection, and skips them
 * while no store is open. Start builds connection and tables together and Stop drops them
 * together, so a non-null `store` means that both are ready. The table selects answer by calling a
 * script function through Answer. Raw SQL takes its own path: Select turns the rows into JSON
 * text, and SelectInto passes that text on to a script.
 */
#include "chat/sqlite_manager.h"

#include "base/json.h"
#include "base/log.h"
#include "base/text.h"
#include "binding/marshal.h"
#include "chat/chat_tables.h"
#include "engine/scene/engine.h"
#include "lua/lua_manager.h"

namespace torvane {
namespace {

// Scripts run only once the query is over, so they may use the store, or close it.
void Answer(const char* function, const std::optional<std::string>& rows) {
    // Without a value in `rows` the script function is not called at all, while an empty string
    // that is present is still passed on.
    if (rows) Util::CallMethodNoReturn("ChatManager", function, *rows);
}

// Written by hand, because a query may give two fields one name.
std::string GetJsonData(const SQLiteHelper::Reader& row) {
    std::vector<std::string> members;
    for (int field = 0; field < row.FieldCount(); ++field) {
        // A NULL field leaves no member behind, so a script finds the key missing, not null.
        if (row.IsNull(field)) continue;
        const std::string_view text = row.Text(field);
        // A field `a` holding the text [1,2] becomes "a":[1,2], while the text 12 stays quoted as
        // "a":"12".
        members.push_back(ToJsonText(row.Name(field)) + ":" +
                          (ParseStructure(text).is_null() ? ToJsonText(text) : std::string(text)));
    }
    return "{" + Join(members, ",") + "}";
}

}  // namespace

// The order of the fields matters: `sqlite` is constructed before the tables that are built from
// it, and destroyed after them.
struct SQLiteManager::Store {
    explicit Store(SQLiteHelper connection) : sqlite(std::move(connection)) {
        // A row is kept once its request has returned. In the rollback journal that the file has always used, a
        // commit is the journal's deletion, which only this level makes durable before the request returns.
        sqlite.ExecuteQuery("PRAGMA synchronous=EXTRA;");
        chat.CreateTable();
        news.CreateTable();
        system.CreateTable();
        // The indexes come after CreateTable, since SQLite cannot index a table that does not
        // exist.
        chat.CreateIndexes();
    }

    SQLiteHelper sqlite;
    ChatTable chat{sqlite};
    ChatNewsTable news{sqlite};
    ChatSystemTable system{sqlite};
};

SQLiteManager& SQLiteManager::Instance() { return Slot<SQLiteManager>(); }

// Only the path is settled here; no file is opened before Start.
SQLiteManager::SQLiteManager() : dbPath(Application::PersistentDataPath() + "/data.db") {}
// Defined here because the unique_ptr needs the complete Store to delete it, and the header only
// declares that type.
SQLiteManager::~SQLiteManager() = default;

void SQLiteManager::Start() {
    // A second Start keeps the open connection and its tables.
    if (store) return;
    std::optional<SQLiteHelper> connection;
    try {
        connection.emplace(dbPath);
    } catch (const SQLiteException& error) {
        return Log::Info(error.what());
    }
    // This stands outside the try, so a failure in Store's constructor reaches the caller. The
    // assignment happens only after construction has succeeded, which leaves `store` null
    // otherwise.
    store = std::make_unique<Store>(std::move(*connection));
}

void SQLiteManager::Stop() { store.reset(); }

void SQLiteManager::SelectChat(std::string_view msg) {
    if (store) Answer("ReadChatFileCallBack", store->chat.SelectValues(msg));
}

void SQLiteManager::InsertChat(std::string_view msg) {
    if (store) store->chat.InsertValue(msg);
}

void SQLiteManager::InsertChats(std::string_view msg) {
    if (store) store->chat.InsertValues(msg);
}

// False while the store is closed, without reaching the table.
bool SQLiteManager::TryInsertChat(std::string_view msg) { return store && store->chat.TryInsertValue(msg); }

bool SQLiteManager::TryInsertPrivateHistory(std::string_view msg) {
    return store && store->chat.TryInsertPrivateHistory(msg);
}

void SQLiteManager::UpdateChat(std::string_view msg) {
    if (store) store->chat.UpdateValues(msg);
}

void SQLiteManager::UpdateChatRead(std::string_view msg) {
    if (store) store->chat.UpdateRead(msg);
}

void SQLiteManager::UpdateChatMessage(std::string_view msg) {
    if (store) store->chat.UpdateMessage(msg);
}

void SQLiteManager::DeleteChat(std::string_view msg) {
    if (store) store->chat.DeleteValues(msg);
}

void SQLiteManager::SelectChatNews(std::string_view msg) {
    if (store) Answer("ToReadNewsMessage", store->news.SelectValues(msg));
}

void SQLiteManager::InsertChatNew(std::string_view msg) {
    if (store) store->news.InsertValue(msg);
}

void SQLiteManager::InsertChatNews(std::string_view msg) {
    if (store) store->news.InsertValues(msg);
}

void SQLiteManager::UpdateChatNews(std::string_view msg) {
    if (store) store->news.UpdateChatNews(msg);
}

void SQLiteManager::UpdateChatNewsRead(std::string_view msg) {
    if (store) store->news.UpdateRead(msg);
}

void SQLiteManager::UpdateOrInsertValues(std::string_view msg) {
    if (store) store->news.UpdateOrInsertValues(msg);
}

void SQLiteManager::DeleteChatNews(std::string_view msg) {
    if (store) store->news.DeleteValues(msg);
}

void SQLiteManager::SelectChatSystem(std::string_view msg) {
    if (store) Answer("ToReadSysMessage", store->system.SelectValues(msg));
}

void SQLiteManager::InsertChatSystem(std::string_view msg) {
    if (store) store->system.InsertValue(msg);
}

void SQLiteManager::InsertChatSystems(std::string_view msg) {
    if (store) store->system.InsertValues(msg);
}

void SQLiteManager::UpdateCSystemRead(std::string_view msg) {
    if (store) store->system.UpdateRead(msg);
}

std::string SQLiteManager::Select(std::string_view sql) {
    std::vector<std::string> rows;
    if (store)
        store->sqlite.ExecuteQuery(sql, [&](const SQLiteHelper::Reader& row) { rows.push_back(GetJsonData(row)); });
    // One row with a = 5 and b NULL gives [{"a":"5"}]. An empty result is "", not "[]".
    return rows.empty() ? "" : "[" + Join(rows, ",") + "]";
}

void SQLiteManager::SelectInto(std::string_view sql, const std::string& luaFile, const std::string& luaFun) {
    // Select has returned before the call is made, so the function runs with the query finished.
    // Unlike Answer, this calls it even when there is nothing to hand over.
    Util::CallMethodNoReturn(luaFile, luaFun, Select(sql));
}

void SQLiteManager::ExecuteQuery(std::string_view sql) {
    if (store) store->sqlite.ExecuteNonQuery(sql);
}

}  // namespace torvane
