// The tables of the chat store. Each turns the requests of docs/chat.md into statements. A select gives its rows as
// JSON, "" for none, and nothing when the request was refused; it raises SQLiteException when the query fails.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "chat/base_table.h"

namespace torvane {

// The messages.
class ChatTable : public BaseTable {
public:
    // Upgrades the table of an older file. InvalidOperationException when that fails.
    explicit ChatTable(SQLiteHelper& helper);
    // Adds the indexes that the file lacks, once the table is there.
    void CreateIndexes();

    bool TryInsertValue(std::string_view msg) { return InsterValue(msg) > 0; }
    // Adds the private messages that are not there yet. False, with nothing written, if one of them is unsound.
    bool TryInsertPrivateHistory(std::string_view msg);

    using BaseTable::UpdateValues;
    void UpdateRead(std::string_view msg);
    // Changes a message, and the conversation's preview if that shows it.
    void UpdateMessage(std::string_view msg);
    void DeleteValues(std::string_view msg);
    std::optional<std::string> SelectValues(std::string_view msg);

private:
    std::optional<BoundStatement> HistoryStatement(const Json& element) const;
};

// The list of conversations, with their previews and unread counts.
class ChatNewsTable : public BaseTable {
public:
    explicit ChatNewsTable(SQLiteHelper& helper);

    int UpdateChatNews(std::string_view msg);
    void UpdateOrInsertValues(std::string_view msg);
    void UpdateRead(std::string_view msg);
    void DeleteValues(std::string_view msg);
    std::optional<std::string> SelectValues(std::string_view msg);
};

// The system's notices.
class ChatSystemTable : public BaseTable {
public:
    explicit ChatSystemTable(SQLiteHelper& helper);

    void UpdateRead(std::string_view msg);
    std::optional<std::string> SelectValues(std::string_view msg);
};

}  // namespace torvane
