#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace torvane {

// The chat store: "data.db" in the persistent data folder, with the messages, the conversation list and the system's
// notices. docs/chat.md gives the requests. While the store is closed they do nothing. Main thread only.
class SQLiteManager {
public:
    static SQLiteManager& Instance();

    SQLiteManager();
    ~SQLiteManager();

    // Opens the file, upgrades it and creates the tables that it lacks. When it cannot be opened, that is logged; when
    // it cannot be read or brought up to date, that is raised. Either way the store stays closed and the file is kept.
    void Start();
    void Stop();

    // The three selects hand their rows to a function of the scripts' module ChatManager before they return.
    void SelectChat(std::string_view msg);
    void InsertChat(std::string_view msg);
    void InsertChats(std::string_view msg);
    bool TryInsertChat(std::string_view msg);
    bool TryInsertPrivateHistory(std::string_view msg);
    void UpdateChat(std::string_view msg);
    void UpdateChatRead(std::string_view msg);
    void UpdateChatMessage(std::string_view msg);
    void DeleteChat(std::string_view msg);

    void SelectChatNews(std::string_view msg);
    void InsertChatNew(std::string_view msg);
    void InsertChatNews(std::string_view msg);
    void UpdateChatNews(std::string_view msg);
    void UpdateChatNewsRead(std::string_view msg);
    void UpdateOrInsertValues(std::string_view msg);
    void DeleteChatNews(std::string_view msg);

    void SelectChatSystem(std::string_view msg);
    void InsertChatSystem(std::string_view msg);
    void InsertChatSystems(std::string_view msg);
    void UpdateCSystemRead(std::string_view msg);
    // A notice is never changed or deleted.
    void UpdateChatSystem(std::string_view) {}
    void DeleteChatSystem(std::string_view) {}

    // The script's own SQL. The rows are a JSON array of objects whose members are texts, or the object or array that
    // a text spells; "" when there are none, or the store is closed. SQLiteException when the query fails.
    std::string Select(std::string_view sql);
    // The same, handed to a function of the scripts.
    void SelectInto(std::string_view sql, const std::string& luaFile, const std::string& luaFun);
    // A failure goes unreported.
    void ExecuteQuery(std::string_view sql);

private:
    struct Store;

    const std::string dbPath;
    std::unique_ptr<Store> store;  // null while closed
};

}  // namespace torvane
