/*
 * Requests go to the chat store through Lua, and their effect is read back over a separate SQLite
 * connection, so the store is not its own witness. Selections answer through callbacks in the Lua
 * table ChatManager, which record the callback's name and its rows. The table-driven tests fill
 * the file once after Start; those that change rows put the same bytes back after each request,
 * with the store stopped meanwhile. Most requests are fields joined by '|', and the tests pin down
 * both what a sound one touches and that a malformed one touches nothing.
 */
#include <sys/stat.h>

#include <future>
#include <thread>

#include "base/files.h"
#include "base/json.h"
#include "chat/bindings.h"
#include "chat/plain_sqlite.h"
#include "support/host/host_test.h"

namespace torvane {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// Counted through TakeErrors, which shows how many transactions failed and not merely that one
// did.
constexpr std::string_view RolledBack = "Chat database write failed; transaction rolled back.";

class ChatStore : public HostTest {
protected:
    using Cases = std::initializer_list<std::pair<const char*, const char*>>;

    ChatStore() : HostTest({BindChat}) {
        // With stopOnAnswer set, the callback closes the store while the selection that called it
        // is still running.
        Lua(R"(S = Host.SQLiteManager.Instance
               ChatManager = {}
               for _, name in ipairs{'ReadChatFileCallBack', 'ToReadNewsMessage', 'ToReadSysMessage'} do
                   ChatManager[name] = function(rows)
                       answered, answer = name, rows
                       if stopOnAnswer then S:Stop() end
                   end
               end)");
    }

    // Opens a connection for each call, so it sees only what the store has committed. SQLite
    // creates a missing file, which lets a test lay one out before Start. An error comes back as
    // text and so fails the comparison.
    std::string Sql(const std::string& sql) { return PlainSqlite(path).Run(sql); }
    void StartWith(const std::string& sql) {
        Lua("S:Start()");
        ASSERT_EQ(Sql(sql), "");
    }
    void Call(const std::string& member, const std::string& request) {
        // The preset 'dropped' tells a request that got no answer from one answered with no rows,
        // which gives an empty text. Passed as an argument, the request needs no quoting for Lua.
        Lua("answer = 'dropped'; S:" + member + "(...)", std::array{LuaValue(request)});
    }

    // For each request, one column of the rows that it is answered with.
    void ExpectSelected(const std::string& member, const char* column, Cases cases) {
        for (const auto& [request, expected] : cases) {
            Call(member, request);
            std::string found = Show("answer");
            if (found.starts_with('[')) {
                // The exchange hands the JSON to the parser and empties found, which then collects
                // the column's values.
                for (const Json& row : ParseJson(std::exchange(found, "")))
                    found += (found.empty() ? "" : " ") + row[column].dump();
            }
            EXPECT_EQ(found, expected) << request;
        }
    }

    // For each request, what `query` finds after it, always starting from the present file.
    void ExpectAfter(const std::string& member, const std::string& query, Cases cases) {
        const Bytes before = Files::Read(path);
        for (const auto& [request, expected] : cases) {
            Call(member, request);
            EXPECT_EQ(Sql(query), expected) << member << " " << request;
            // The store must let go of the file before its bytes are replaced, and must start
            // again before the next request. Each case thus begins with the same rows, whatever
            // the one before it deleted.
            Lua("S:Stop()");
            Files::Replace(path, before, Files::Durability::Cached);
            Lua("S:Start()");
        }
    }

    const std::string path = folder / "data/data.db";
};

// User 5 talks to player 9 in messages 1 to 5. The others belong to another player, a group and another user.
constexpr const char* Messages = R"(
    INSERT INTO chat(uid, messageType, messageUid, sayTime, fromPlayerUid, toUid, fromGroupUid, toGroupUid, isRead) VALUES
    (5,1,1,10,9,5,NULL,NULL,0), (5,1,2,20,5,9,'',0,0), (5,1,3,20,9,5,70,70,0), (5,1,4,40,9,5,70,80,0),
    (5,1,5000000000,50,9,5,71,-1,0), (5,1,6,60,8,0,0,0,0), (5,2,7,70,8,0,9,0,0), (6,1,8,80,9,6,0,0,0))";

// The entries 1 to 4 are all user 5's with player 9; each one's time is its number.
constexpr const char* Entries = R"(
    INSERT INTO chatnews(uid, type, id, time, fromGroupUid, toGroupUid, fromLeagueUid, contentType, redPointNum) VALUES
    (5,1,9,1,NULL,NULL,NULL,NULL,1), (5,1,9,2,70,-1,3,0,1), (5,1,9,3,70,80,3,0,1), (5,1,9,4,'',80,4,2,1),
    (5,2,9,5,0,0,0,0,0), (5,1,8,6,0,0,0,0,0), (6,1,9,7,0,0,0,0,1))";

TEST_F(ChatStore, AnOldOrHalfMadeFileIsCompletedWithItsRowsIntact) {
    // This table lacks most columns and the other two tables are missing. The old row must survive
    // with NULL in the added columns, and a second Start must change nothing.
    Sql("CREATE TABLE chat(uid integer, message text, key text unique); INSERT INTO chat VALUES (5, 'old', 'k')");
    Lua("S:Start(); S:Start()");
    EXPECT_EQ(Sql("SELECT uid, message, toGroupUid FROM chat"), "5:old:NULL");
    EXPECT_EQ(Sql("SELECT name FROM sqlite_master WHERE type = 'table'"), "chat chatnews chatsystem");
}

TEST_F(ChatStore, ANewFileHasTheSchemaThatStoredFilesHave) {
    Lua("S:Start()");
    const auto columns = [&](const std::string& table) {
        // '$' marks a TEXT column, no sign an INTEGER one and '?' any other type, so a changed
        // type, name or order shows in the comparison.
        return Sql("SELECT name || iif(type = 'TEXT', '$', iif(type = 'INTEGER', '', '?')) FROM pragma_table_info('" +
                   table + "')");
    };
    EXPECT_EQ(columns("chat"),
              "uid message$ sayTime messageType contentType isRead messageUid fromPlayerUid fromPlayerIcon$ "
              "fromPlayerName$ fromGroupUid param$ toUid key$ fromLeagueUid toGroupUid");
    EXPECT_EQ(columns("chatnews"),
              "uid content$ time type contentType id icon$ name$ fromPlayerName$ redPointNum fromLeagueUid "
              "fromGroupUid toGroupUid");
    EXPECT_EQ(columns("chatsystem"),
              "uid message$ sayTime messageType contentType messageUid fromPlayerUid fromPlayerIcon$ "
              "fromPlayerName$ fromGroupUid redPointNum param$");
}

TEST_F(ChatStore, AFileThatCannotBeUsedIsKeptAndTheStoreStaysClosed) {
    const auto expectClosed = [&] {
        // A closed store does not call back for SelectChat, but Select with a callback still
        // answers, with an empty text. That is why answer is nil first and has length 0 later.
        Lua("answer = nil; S:SelectChat('5|1|9|0|0|0'); assert(answer == nil); S:Select('SELECT 1', 'ChatManager', "
            "'ToReadSysMessage')");
        EXPECT_EQ(
            Show(R"(S:TryInsertChat('{"uid":5}'), S:TryInsertPrivateHistory('[]'), #S:Select('SELECT 1'), #answer)"),
            "false, false, 0, 0");
    };
    // A folder at the file's path makes the open itself fail, which is logged; the garbage and the
    // view below raise an error in the script instead.
    Files::CreateFolder(path);
    Lua("S:Start()");
    EXPECT_TRUE(log.Has("unable to open"));
    expectClosed();

    Files::DeleteFolder(path);
    const std::string garbage(2000, 'x');
    Files::Replace(path, garbage);
    EXPECT_THAT(LuaError("S:Start()"), HasSubstr("not a database"));
    EXPECT_EQ(Files::ReadText(path), garbage);
    expectClosed();

    Files::Delete(path);
    // The view takes the name of the table that the upgrade needs, so the upgrade fails inside its
    // transaction and is rolled back once.
    Sql("CREATE VIEW chat AS SELECT 1 AS uid");
    EXPECT_THAT(LuaError("S:Start()"), HasSubstr("Chat history schema upgrade failed."));
    EXPECT_EQ(log.TakeErrors(RolledBack), 1);
    expectClosed();
}

TEST_F(ChatStore, TheFileAndItsJournalsAreTheOwnersAlone) {
    const auto expectOwnerOnly = [&](std::initializer_list<const char*> suffixes) {
        for (const char* suffix : suffixes) {
            struct stat status{};
            ASSERT_EQ(stat((path + suffix).c_str(), &status), 0) << suffix;
            EXPECT_EQ(status.st_mode & 0777, 0600) << suffix;
        }
    };
    // With this mask a new file would usually get mode 0644, so 0600 cannot come from the
    // environment of the test run. The mask belongs to the whole process and is put back at the
    // end.
    const mode_t mask = umask(022);
    // The transaction stays open because the rollback journal exists only while one is under way.
    // It has to be committed before the switch to WAL, which SQLite refuses inside a transaction.
    Lua("S:Start(); S:ExecuteQuery('BEGIN; INSERT INTO chat(uid) VALUES (1)')");
    expectOwnerOnly({"", "-journal"});
    Lua("S:ExecuteQuery('COMMIT; PRAGMA journal_mode = WAL; INSERT INTO chat(uid) VALUES (2)')");
    expectOwnerOnly({"", "-wal", "-shm"});

    // A file that an older build left open to others is narrowed at the next start.
    Lua("S:Stop()");
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    Lua("S:Start()");
    expectOwnerOnly({""});
    EXPECT_EQ(Sql("SELECT uid FROM chat"), "1 2");
    umask(mask);
}

TEST_F(ChatStore, ALockedOrFullFileRefusesTheWholeBatchAndRecovers) {
    Lua("S:Start()");
    {
        // The unfinished read holds a shared lock, which keeps the store from committing. Leaving
        // the block closes the connection and frees the file.
        PlainSqlite other(path);
        other.Run("BEGIN; SELECT * FROM chat");
        EXPECT_EQ(Show(R"(S:TryInsertChat('{"uid":1}'))"), "false");
    }
    // The long message cannot fit within the page limit, so user 2's row, sound in itself, goes
    // with it. The next insert succeeds, which shows that no transaction was left open.
    Lua(R"(S:ExecuteQuery('PRAGMA max_page_count = 8')
           S:InsertChats('[{"uid":2}, {"uid":3, "message":"' .. ('x'):rep(100000) .. '"}]')
           assert(S:TryInsertChat('{"uid":4}')))");
    EXPECT_EQ(log.TakeErrors(RolledBack), 2);
    EXPECT_EQ(Sql("SELECT uid FROM chat"), "4");
}

// Another connection that reads or writes the file for a moment delays a chat write, and loses it nothing.
TEST_F(ChatStore, AWriteWaitsForALockThatIsHeldForAMoment) {
    Lua("S:Start()");
    // The first holds a reader's lock, the second a writer's.
    for (const char* hold : {"BEGIN; SELECT * FROM chat", "BEGIN IMMEDIATE"}) {
        // Without the promise the insert could run before the other thread has its lock, and the
        // test would pass without any waiting.
        std::promise<void> holding;
        std::thread other([&] {
            PlainSqlite connection(path);
            EXPECT_EQ(connection.Run(hold), "") << hold;
            holding.set_value();
            std::this_thread::sleep_for(100ms);
            connection.Run("COMMIT");
        });
        holding.get_future().wait();
        EXPECT_EQ(Show(R"(S:TryInsertChat('{"uid":5}'))"), "true") << hold;
        other.join();
    }
    EXPECT_EQ(Sql("SELECT count(*) FROM chat"), "2");
}

TEST_F(ChatStore, HostileTextsAndLargeIdsComeBackUnchanged) {
    // The length 33 is given so that the text does not end at its NUL; the emoji counts as 4
    // bytes. 9007199254740993 is 2^53 + 1, which a double would turn into ...992, so the ids must
    // stay integers all the way.
    const Json row = {{"uid", INT64_MAX},           {"message", std::string("'); DROP TABLE chat;-- \"|\0@p0😀", 33)},
                      {"messageType", 1},           {"messageUid", 9007199254740993},
                      {"fromPlayerUid", INT64_MIN}, {"param", "{\"a\":1}"}};
    Lua("S:Start()");
    Call("InsertChat", ToJsonText(row));
    Call("SelectChat", "9223372036854775807|1|-9223372036854775808|0|0|0");
    EXPECT_EQ(Show("answered, answer"), "ReadChatFileCallBack, [" + ToJsonText(row) + "]");

    // A message given as an object comes back as one, while the broken param and the key "[1]"
    // stay strings. Columns that were not given are left out of the answer.
    Call(
        "InsertChat",
        R"({"uid":5, "messageType":1, "toUid":9, "contentType":2, "message":{"a":[1]}, "param":"{broken}", "key":"[1]"})");
    Call("SelectChat", "5|1|9|0|0|0");
    EXPECT_EQ(
        Show("answer"),
        R"([{"uid":5,"message":{"a":[1]},"messageType":1,"contentType":2,"param":"{broken}","toUid":9,"key":"[1]"}])");
}

TEST_F(ChatStore, OneUnsoundRowRefusesItsWholeBatch) {
    Lua("S:Start()");
    for (const std::string row : {R"({"toUid":1})", R"({"uid":0})", R"({"uid":5.0})", R"({"uid":true})",
                                  R"({"uid":"5 OR 1"})", R"({"uid":5,"toUid":9223372036854775808})",
                                  R"({"uid":5,"message":7})", R"({"uid":5,"fromPlayerName":{}})", "[]", "{"}) {
        // The sound row in front shows that nothing is kept of a batch that fails later.
        Call("InsertChats", R"([{"uid":5},)" + row + "]");
        EXPECT_EQ(Sql("SELECT count(*) FROM chat"), "0") << row;
    }
    // A uid may be text with spaces and a sign, an unknown field is ignored, and null is stored as
    // NULL. The third row has the key of the first and replaces it, so two rows remain.
    Call("InsertChats",
         R"([{"uid":" +5 ","key":"a","other":1,"param":null}, {"uid":6,"key":"b"}, {"uid":7,"key":"a"}])");
    EXPECT_EQ(Sql("SELECT uid, key, param FROM chat ORDER BY key"), "7:a:NULL 6:b:NULL");
}

TEST_F(ChatStore, PrivateHistoryNeverDuplicatesOrReplacesAMessage) {
    StartWith(
        "INSERT INTO chat(uid, key, message) VALUES (7, '71139', 'own, under its receiver'), (7, '71149', 'kept')");
    // The key is made of user, type, message id and sender: 7, 1, 12 and 9 give 71129. Message 13
    // from user 7 would be 71137, but it is already stored under its receiver as 71139 and must
    // not appear twice.
    Lua(R"(function Row(id, from, to, key)
               return ('{"uid":7,"messageType":1,"messageUid":%d,"fromPlayerUid":%d,"toUid":%d,"key":"%s","message":"new"}'):format(id, from, to, key)
           end
           function Insert(...) return S:TryInsertPrivateHistory('[' .. table.concat({...}, ',') .. ']') end)");
    // An empty batch succeeds, one wrong key refuses the sound row beside it, and an object in
    // place of an array is refused.
    EXPECT_EQ(Show("Insert(), Insert(Row(20, 9, 7, '71209'), Row(21, 9, 7, 'wrong')), S:TryInsertPrivateHistory('{}')"),
              "true, false, false");
    EXPECT_EQ(
        Show("Insert(Row(12, 9, 7, '71129'), Row(12, 9, 7, '71129'), Row(13, 7, 9, '71137'), Row(14, 9, 7, '71149'))"),
        "true");
    EXPECT_EQ(Sql("SELECT key, message FROM chat ORDER BY key"), "71129:new 71139:own, under its receiver 71149:kept");
}

TEST_F(ChatStore, AConversationIsPagedNewestFirst) {
    StartWith(Messages);
    // The fields are user, type, partner, page, size and further rows to skip: 5|1|9|1|2|1 skips 1
    // * 2 + 1 = 3 rows and finds 2 and 1. Size 0 returns everything. In 32 bits 65536 * 65536
    // would wrap to 0 and show the first page. A seventh field asks for a sending group, and rows
    // where that is NULL or empty still match. An eighth of -1 takes a receiving group that is
    // NULL, 0 or the same as the sending one.
    ExpectSelected("SelectChat", "messageUid",
                   {
                       {"5|1|9|0|0|0", "5000000000 4 3 2 1"},
                       {"5|1|9|1|2|1", "2 1"},
                       {"5|1|9|65536|65536|0", ""},
                       {"5|1|9|2147483647|2|0", ""},
                       {"5|2|9|0|20|0", "7"},
                       {"5|1|9 OR 1=1|0|20|0", "6"},
                       {"5|1|9|0|20|0|70", "4 3 2 1"},
                       {"5|1|9|0|20|0|70|-1", "3 2 1"},
                       {"5|1|9|0|20|0|70|80", "4 1"},
                       {"5|1|9|0|0|0|70|80", "dropped"},
                       {"5|1|9|0|20|0|70|x", "dropped"},
                       {"5|1|9|0|20", "dropped"},
                   });
    EXPECT_EQ(log.TakeErrors("ChatTable.SelectValues values.Length != 6"), 1);

    // The store is stopped from within its own callback, and the later Select must find it closed
    // rather than crash.
    Lua("stopOnAnswer = true; S:SelectChat('5|1|9|0|0|0')");
    EXPECT_EQ(Show("S:Select('SELECT 1')"), "");
}

// The partner may be named as the sender or group, as the receiver, or as both.
TEST_F(ChatStore, APageHoldsEachMessageOnceWhicheverSideNamesThePartner) {
    StartWith(R"(INSERT INTO chat(uid, messageType, messageUid, sayTime, fromPlayerUid, fromGroupUid, toUid) VALUES
                 (5,1,1,10,9,NULL,9), (5,1,2,20,NULL,9,9), (5,1,3,30,9,NULL,NULL), (5,1,4,30,5,NULL,9),
                 (5,2,5,40,9,NULL,9), (5,2,6,50,NULL,9,9), (5,2,7,60,9,9,NULL))");
    // Message 1 names player 9 on both sides and still appears once. Messages 3 and 4 share the
    // time 30, so the higher id comes first; skipping one row of "4 3 2 1" then leaves 3 and 2.
    ExpectSelected("SelectChat", "messageUid",
                   {{"5|1|9|0|0|0", "4 3 2 1"}, {"5|1|9|0|2|1", "3 2"}, {"5|2|9|0|0|0", "7 6 5"}});
}

// A file of an older version gains the indexes that spare a page of it reading the whole history.
TEST_F(ChatStore, AnOlderFileGainsTheIndexesOfItsPagesAndKeepsItsRows) {
    Lua("S:Start()");
    // Dropping the indexes from a new file makes it look like an older one.
    Sql("DROP INDEX chat_partner_time; DROP INDEX chat_receiver_time; DROP INDEX chat_unread;" + std::string(Messages));
    Lua("S:Stop() S:Start()");
    // The index that SQLite makes for a unique column has no SQL text and is left out here.
    EXPECT_EQ(Sql("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name"),
              "chat_partner_time chat_receiver_time chat_unread");
    EXPECT_EQ(Sql("SELECT count(*) FROM chat"), "8");
    ExpectSelected("SelectChat", "messageUid", {{"5|1|9|0|2|0", "5000000000 4"}});
}

TEST_F(ChatStore, MarksUpdatesAndDeletesTouchOnlyWhatTheyName) {
    StartWith(Messages);
    // A last field of -1 marks the whole conversation, in both directions; an id marks that
    // message alone.
    ExpectAfter("UpdateChatRead", "SELECT messageUid FROM chat WHERE isRead",
                {{"5|1|9|-1", "1 2 3 4 5000000000"}, {"5|1|9|5000000000", "5000000000"}, {"5|1|9", ""}});
    // The fields are the columns to set, their values, the columns to match and theirs. The value
    // '-- is stored as plain text. A match without the user, a value that is no number or a name
    // that is no column changes nothing.
    ExpectAfter("UpdateChat", "SELECT messageUid, param FROM chat WHERE isRead",
                {{"isRead,param|1,'--|uid,messageUid|5,3", "3:'--"},
                 {"isRead|1|messageUid|3", ""},
                 {"isRead|1|uid|5 OR 1", ""},
                 {"isRead = 1, param|x|uid|5,6", ""},
                 {"isRead=1 --|1|uid|5", ""}});
    // The query counts the deleted rows out of 8. A partner given as nil, as nothing or as 9.0
    // must not widen the delete.
    ExpectAfter("DeleteChat", "SELECT 8 - count(*) FROM chat",
                {{"5|1|9|-1", "5"},
                 {"5|2|9|7", "1"},
                 {"5|1|nil|-1", "0"},
                 {"5|1||-1", "0"},
                 {"5|1|9.0|-1", "0"},
                 {"5|1|9", "0"}});
    EXPECT_EQ(log.TakeErrors("values.Length != 4"), 2);
}

TEST_F(ChatStore, AnEditChangesThePreviewOnlyWhenThatShowsIt) {
    StartWith(
        R"(INSERT INTO chat(uid, messageType, messageUid, sayTime, fromPlayerUid) VALUES (5,1,1,10,9), (5,1,2,20,9), (5,1,3,20,9);
                 INSERT INTO chatnews(uid, type, id, time) VALUES (5,1,9,20))");
    // The text runs up to the last '|', so a|'b||4 is the text a|'b| with content type 4. Messages
    // 2 and 3 both have the entry's time 20, but only 3, the later id, is the one previewed. An
    // empty text is allowed, a missing one is not.
    ExpectAfter("UpdateChatMessage",
                "SELECT messageUid, message, chat.contentType, content FROM chat, chatnews WHERE message NOT NULL",
                {{"5|1|9|3|a|'b||4", "3:a|'b|:4:a|'b|"},
                 {"5|1|9|2|a|4", "2:a:4:NULL"},
                 {"5|1|9|1||0", "1::0:NULL"},
                 {"5|1|9|3|a|x", ""},
                 {"5|1|9|3|4", ""}});
}

TEST_F(ChatStore, TheConversationListIsSelectedInItsThreeForms) {
    StartWith(Entries);
    // Four fields page through the whole list: 5|1|2|1 skips 3 of the six entries. A fifth picks a
    // type, and the size of 1 no longer limits the rows, though 0 is refused. Eight name one entry
    // by partner and groups, where 70|70 finds the entry stored as 70 and -1.
    ExpectSelected("SelectChatNews", "time",
                   {
                       {"5|0|0|0", "6 5 4 3 2 1"},
                       {"5|1|2|1", "3 2"},
                       {"5|65536|65536|0", ""},
                       {"5|0|1|0|1", "6 4 3 2 1"},
                       {"5|0|1|0|1|9|0|0", "1"},
                       {"5|0|1|0|1|9|0|80", "4"},
                       {"5|0|1|0|1|9|70|70", "2"},
                       {"5|0|x|0", "dropped"},
                       {"5|0|0|0|1", "dropped"},
                       {"5|0|1|0|1|9", "dropped"},
                       {"5|0|1|0|1|9|0|-2", "dropped"},
                   });
    EXPECT_EQ(Show("answered"), "ToReadNewsMessage");
}

TEST_F(ChatStore, EntriesAreToldApartByTheirGroups) {
    StartWith(Entries);
    // Entries 5 and 6 start without a red point, so the query leaves them out. Once a group such
    // as 70 is given, the 4 before it no longer matters. The seventh field is the time and the
    // eighth the content type: 1|null finds entry 1, which has no league. Seven fields change
    // nothing.
    ExpectAfter("UpdateChatNewsRead", "SELECT time FROM chatnews WHERE redPointNum = 0 AND time NOT IN (5, 6)",
                {{"5|1|9", "1 2 3 4"},
                 {"5|1|9|4", "4"},
                 {"5|1|9|4|70", "2 3"},
                 {"5|1|9|0|70|0", "2"},
                 {"5|1|9|0|70|80", "3"},
                 {"5|1|9|0|0|80", ""},
                 {"5|1|9|0|0|-1|1|null", "1"},
                 {"5|1|9|0|0|80|4|2", "4"},
                 {"5|1|9|0|0|80|3|2", ""},
                 {"5|1|9|0|0|80|4|2 OR 1", ""},
                 {"5|1|9|0|0|80|4", ""}});
    // A group narrows the delete for type 1, while for type 2 entry 5 goes although its group is 0
    // and not 70.
    ExpectAfter("DeleteChatNews", "SELECT time FROM chatnews",
                {{"5|1|9", "5 6 7"},
                 {"5|1|9|70", "1 4 5 6 7"},
                 {"5|2|9|70", "1 2 3 4 6 7"},
                 {"5|1|9|nil", "1 2 3 4 5 6 7"},
                 {"5|1", "1 2 3 4 5 6 7"}});
    EXPECT_EQ(log.TakeErrors("values.Length != 3"), 2);

    const std::string named = "SELECT time, fromGroupUid FROM chatnews WHERE name NOT NULL";
    // Groups of -1 find the entry that has none and leave its NULL in place. For type 2 the group
    // is not part of the match, so 33 is written into entry 5. An entry that does not exist is not
    // created.
    ExpectAfter("UpdateChatNews", named,
                {{R"({"uid":5,"type":1,"id":9,"name":"n","fromGroupUid":-1,"toGroupUid":-1})", "1:NULL"},
                 {R"({"uid":5,"type":1,"id":9,"name":"n","fromGroupUid":70,"toGroupUid":70})", "2:70"},
                 {R"({"uid":5,"type":1,"id":9,"name":"n","toGroupUid":80})", "4:"},
                 {R"({"uid":5,"type":2,"id":9,"name":"n","fromGroupUid":33})", "5:33"},
                 {R"({"uid":5,"type":3,"id":9,"name":"n"})", ""}});
    // Unlike UpdateChatNews, this adds the entry when none matches, but only if the request names
    // its type.
    ExpectAfter("UpdateOrInsertValues", named,
                {{R"({"uid":5,"type":2,"id":9,"name":"n"})", "5:0"},
                 {R"({"uid":5,"type":3,"id":9,"name":"n"})", "NULL:NULL"},
                 {R"({"uid":5,"id":9,"name":"n"})", ""}});
    ExpectAfter("InsertChatNew", named, {{R"({"uid":5,"time":8,"name":"n"})", "8:NULL"}});
    ExpectAfter("InsertChatNews", named,
                {{R"([{"uid":5,"time":8,"name":"n"},{"uid":5,"time":9,"name":"n"}])", "8:NULL 9:NULL"}});
}

TEST_F(ChatStore, NoticesArePagedAndMarkedButNeverChanged) {
    // The update and the delete at the end must do nothing: both of user 5's notices are still
    // there with their times.
    Lua(R"(S:Start()
           S:InsertChatSystem('{"uid":5,"messageUid":1,"sayTime":1,"redPointNum":1}')
           S:InsertChatSystems('[{"uid":5,"messageUid":2,"sayTime":2,"redPointNum":1},{"uid":6,"messageUid":3,"redPointNum":1}]')
           S:UpdateChatSystem('sayTime|9|uid|5'); S:DeleteChatSystem('uid|5'))");
    ExpectSelected("SelectChatSystem", "sayTime",
                   {{"5|0|0|0", "2 1"}, {"5|1|1|0", "1"}, {"7|0|0|0", ""}, {"5|0|0", "dropped"}});
    EXPECT_EQ(Show("answered"), "ToReadSysMessage");
    ExpectAfter("UpdateCSystemRead", "SELECT messageUid FROM chatsystem WHERE redPointNum",
                {{"5|2", "1 3"}, {"5|-1", "3"}, {"5", "1 2 3"}});
    EXPECT_EQ(log.TakeErrors("ChatSystemTable."), 2);
}

TEST_F(ChatStore, AScriptsOwnSqlRunsAsItIsWritten) {
    StartWith(Messages);
    // Values come back as strings, but text that is a JSON object is put in as it stands, with its
    // space. NULL columns are left out, so the second row is {}.
    Lua(R"(S:Select([[SELECT 7 AS "a""b", '{"x": 1}' AS o, '{x}' AS t, NULL AS n UNION ALL SELECT NULL, NULL, NULL, NULL]], 'ChatManager', 'ToReadSysMessage'))");
    EXPECT_EQ(Show("answer"), R"([{"a\"b":"7","o":{"x": 1},"t":"{x}"},{}])");
    EXPECT_EQ(Show("S:Select('SELECT 1 WHERE 0; -- nothing')"), "");
    EXPECT_THAT(LuaError("S:Select('SELECT * FROM absent')"), HasSubstr("no such table"));

    // Read only up to its NUL, the second statement would be a DELETE without its WHERE and empty
    // the table. An insert is refused while a script's own transaction is open. Of the 8 rows only
    // user 6's is gone in the end.
    Lua(R"(S:ExecuteQuery('nonsense'); S:ExecuteQuery('DELETE FROM chat\0 WHERE uid = 6')
           S:ExecuteQuery('BEGIN; DELETE FROM chat WHERE uid = 6')
           assert(not S:TryInsertChat('{"uid":1}'))
           S:ExecuteQuery('BEGIN'))");
    EXPECT_EQ(log.TakeErrors(RolledBack), 1);
    EXPECT_EQ(Sql("SELECT count(*) FROM chat"), "7");
}

}  // namespace
}  // namespace torvane
