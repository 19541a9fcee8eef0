/*
 * Measures the chat store, the word filter and the chat files, against hand-written SQLite or file
 * code or against the same operation at a smaller size. The two store groups start SQLiteManager
 * and then open a second, plain connection to its database file, through which they run baselines
 * and prepare rows. The data comes from counters and fixed seeds, so each run sees the same.
 * Checks between the timings throw when rows are missing or unread, so that work that was not done
 * is not reported as fast.
 */
#include <fmt/core.h>
#include <sqlite3.h>

#include <algorithm>
#include <random>

#include "base/errors.h"
#include "base/files.h"
#include "base/json.h"
#include "base/text.h"
#include "bench.h"
#include "chat/chat_data_manager.h"
#include "chat/chat_file_writer.h"
#include "chat/filter_key_words.h"
#include "chat/sqlite_manager.h"

using namespace torvane;
using namespace torvane::bench;

namespace {

constexpr int Rounds = 9;

// `messageUid` and `key` differ in every row of a batch: row 12 has the key "51129". Two calls
// produce the same rows again, so a table must be emptied before the next batch counts as new.
std::string ChatRows(int count) {
    Json rows = Json::array();
    for (int i = 1; i <= count; ++i) {
        rows.push_back({{"uid", 5},
                        {"message", fmt::format("今晚一起打牌吗? This is message {}.", i)},
                        {"sayTime", 1'700'000'000 + i},
                        {"messageType", 1},
                        {"contentType", 0},
                        {"isRead", 0},
                        {"messageUid", i},
                        {"fromPlayerUid", 9},
                        {"fromPlayerName", "玩家九"},
                        {"toUid", 5},
                        {"key", fmt::format("51{}9", i)}});
    }
    return ToJsonText(rows);
}

// Takes a JSON array, even for one row. The single transaction means one commit for the whole
// batch instead of one a row.
void InsertByHand(sqlite3* database, const std::string& text) {
    const Json rows = Json::parse(text);
    sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(database,
                       "INSERT OR REPLACE INTO chat (uid,message,sayTime,messageType,contentType,isRead,messageUid,"
                       "fromPlayerUid,fromPlayerName,toUid,key) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &insert, nullptr);
    for (const Json& row : rows) {
        int place = 0;
        // Fields are bound by position, not by name, so the column list above must follow the
        // order in which Json yields them. ChatRows writes them in the order of that list.
        for (const Json& value : row) {
            if (const auto* string = value.get_ptr<const std::string*>()) {
                // SQLITE_STATIC makes SQLite keep the pointer without copying. That holds because
                // the strings live in `rows`, which outlasts the statement.
                sqlite3_bind_text(insert, ++place, string->data(), static_cast<int>(string->size()), SQLITE_STATIC);
            } else {
                sqlite3_bind_int64(insert, ++place, value.get<int64_t>());
            }
        }
        sqlite3_step(insert);
        // A stepped statement must be reset before new values can be bound to it.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr);
}

// Drawn from the same 3,000 ideographs, so that with many words nearly every character of a text begins one.
std::string Ideographs(std::mt19937& random, size_t count) {
    std::u32string text(count, 0);
    // From U+4E01 to U+59B8. The plain remainder gives the same text with every standard library,
    // which a standard distribution would not promise.
    for (char32_t& c : text) c = 0x4E01 + random() % 3000;
    return FromCodePoints(text);
}

std::vector<std::string> Words(size_t count) {
    // The fixed seed makes a short list the beginning of a longer one: Words(500) equals the first
    // 500 of Words(50'000). The words planted by ChatText are therefore in both lists that
    // ChatFilter compares. Each word has 2 to 6 characters.
    std::mt19937 random(1);
    std::vector<std::string> words(count);
    for (std::string& word : words) word = Ideographs(random, 2 + random() % 5);
    return words;
}

// Each hundred characters are followed by one of the first 500 words.
std::string ChatText(size_t hundreds) {
    std::mt19937 random(2);
    const auto words = Words(500);
    std::string text;
    // The words come round again after 500: section 500 ends with word 0, as section 0 does.
    for (size_t i = 0; i < hundreds; ++i) text += Ideographs(random, 100) + words[i % words.size()];
    return text;
}

double MicrosecondsToFilter(size_t wordCount, const std::string& text) {
    const BenchEngine engine;
    // "$" can separate the words because they hold nothing but ideographs. Loading the list is not
    // timed.
    FilterKeyWords::Init(Join(Words(wordCount), "$"));
    double best = 1e9;
    for (int i = 0; i < 200; ++i) best = std::min(best, SecondsOf([&] { FilterKeyWords::Replace(text, U'*'); }));
    return best * 1e6;
}

// User 5 and player 9 take turns. Every message has been read.
std::string ConversationRows(int first, int count) {
    Json rows = Json::array();
    for (int i = first; i < first + count; ++i) {
        // Odd numbers come from player 9 and even ones from user 5. Row 7 goes from 9 to 5 with
        // `messageUid` 10000007 and `key` "51100000079". Times rise with the number, and calls
        // with adjoining ranges never repeat a number, so a history can be built in pieces.
        const int sender = i % 2 ? 9 : 5;
        rows.push_back({{"uid", 5},
                        {"message", fmt::format("今晚一起打牌吗? 第{}局, 老地方见。", i)},
                        {"sayTime", 1'700'000'000 + i},
                        {"messageType", 1},
                        {"contentType", 0},
                        {"isRead", 1},
                        {"messageUid", 10'000'000 + i},
                        {"fromPlayerUid", sender},
                        {"fromPlayerIcon", fmt::format("https://cdn.example.com/avatar/{}.jpg", sender)},
                        {"fromPlayerName", sender == 9 ? "玩家九" : "我"},
                        {"fromGroupUid", 0},
                        {"toUid", sender == 9 ? 5 : 9},
                        {"key", fmt::format("51{}{}", 10'000'000 + i, sender)},
                        {"fromLeagueUid", 0},
                        {"toGroupUid", 0}});
    }
    return ToJsonText(rows);
}

// SQLite's own cost of the store's query for the newest page: compiled, as the store compiles each request, and run,
// with every field of its rows read.
double MicrosecondsOfNewestPageByHand(sqlite3* database) {
    constexpr const char* Partner = "(CASE WHEN messageType = 1 THEN fromPlayerUid ELSE fromGroupUid END)";
    // The first half takes the rows whose partner is 9, the second those sent to 9 except the ones
    // the first half took. UNION ALL removes no duplicates, so that exception is what keeps a row
    // from appearing twice. IS NOT also lets a null partner through, where <> would drop the row.
    const std::string sql = fmt::format(
        "SELECT * FROM chat WHERE uid = 5 AND messageType = 1 AND {0} = 9 UNION ALL SELECT * FROM chat WHERE uid = 5 "
        "AND messageType = 1 AND toUid = 9 AND {0} IS NOT 9 ORDER BY sayTime DESC, messageUid DESC LIMIT 20 OFFSET 0",
        Partner);
    double best = 1e9;
    for (int round = 0; round < 200; ++round) {
        // Adds up text lengths and non-zero numbers. The sum only proves that fields were read: 0
        // means that the query found nothing.
        size_t bytes = 0;
        best = std::min(best, SecondsOf([&] {
                            sqlite3_stmt* page = nullptr;
                            sqlite3_prepare_v2(database, sql.c_str(), -1, &page, nullptr);
                            while (sqlite3_step(page) == SQLITE_ROW) {
                                for (int field = 0; field < sqlite3_column_count(page); ++field) {
                                    if (sqlite3_column_type(page, field) == SQLITE_TEXT) {
                                        bytes += sqlite3_column_bytes(page, field);
                                    } else {
                                        bytes += sqlite3_column_int64(page, field) != 0;
                                    }
                                }
                            }
                            sqlite3_finalize(page);
                        }));
        if (bytes == 0) throw Exception("The page is empty");
    }
    return best * 1e6;
}

}  // namespace

// A page of one conversation, and marking it read, as its history grows a hundredfold.
TORVANE_BENCH(ChatPages) {
    const BenchEngine engine;
    SQLiteManager& store = SQLiteManager::Instance();
    store.Start();
    const std::string path = engine.Folder() + "/data/data.db";
    sqlite3* plain = nullptr;
    sqlite3_open(path.c_str(), &plain);

    struct Costs {
        double page = 1e9;
        double marking = 1e9;
    };
    // `rows` must be the number of rows stored. With 1,000 the update marks `messageUid` above
    // 10,000,980 as unread, the twenty newest rows. That update is not timed, but it is needed in
    // each round, as otherwise UpdateChatRead would have nothing left to mark after the first.
    const auto measure = [&](int rows) {
        Costs best;
        for (int round = 0; round < 200; ++round) {
            best.page = std::min(best.page, SecondsOf([&] { store.SelectChat("5|1|9|0|20|0"); }) * 1e6);
            // Twenty new messages from the partner, which the player then sees.
            sqlite3_exec(
                plain, fmt::format("UPDATE chat SET isRead = 0 WHERE messageUid > {}", 10'000'000 + rows - 20).c_str(),
                nullptr, nullptr, nullptr);
            best.marking = std::min(best.marking, SecondsOf([&] { store.UpdateChatRead("5|1|9|-1"); }) * 1e6);
        }
        // Select returns JSON text with the count as a string, so the whole text is compared.
        if (store.Select("SELECT count(*) AS n FROM chat WHERE isRead = 0") != R"([{"n":"0"}])") {
            throw Exception("A message stayed unread");
        }
        return best;
    };

    constexpr int Few = 1'000, Many = 100'000;
    store.InsertChats(ConversationRows(1, Few));
    const Costs few = measure(Few);
    // Batches start at 1,001, 11,001 and so on. The last starts at 91,001 and is cut to 9,000
    // rows, which makes 100,000 with the first 1,000.
    for (int first = Few + 1; first <= Many; first += 10'000)
        store.InsertChats(ConversationRows(first, std::min(10'000, Many + 1 - first)));
    if (store.Select("SELECT count(*) AS n FROM chat") != R"([{"n":"100000"}])") throw Exception("Rows are missing");
    const Costs many = measure(Many);
    // A hundred times the rows may cost at most three times as much, which a scan of the whole
    // table would not keep to.
    Report("newest chat page, 100,000 rows / 1,000", many.page, few.page, "us", AtMost(3));
    Report("newest chat page of 100,000 / SQLite's own query", many.page, MicrosecondsOfNewestPageByHand(plain), "us",
           AtMost(4));
    Report("marking a conversation read, 100,000 rows / 1,000", many.marking, few.marking, "us", AtMost(3));

    const auto megabytes = [&] {
        // SQLite keeps the pages of a dropped index in the file as free pages. Without VACUUM the
        // second size would not show what the indexes took.
        sqlite3_exec(plain, "VACUUM", nullptr, nullptr, nullptr);
        return static_cast<double>(Files::Length(path)) / (1 << 20);
    };
    // Measured before the indexes are dropped. The drop comes after every timing, since the
    // store's queries run on the same file.
    const double indexed = megabytes();
    sqlite3_exec(plain, "DROP INDEX chat_partner_time; DROP INDEX chat_receiver_time; DROP INDEX chat_unread", nullptr,
                 nullptr, nullptr);
    Report("chat file of 100,000 rows / without the page indexes", indexed, megabytes(), "MB", AtMost(1.25));
    sqlite3_close(plain);
}

TORVANE_BENCH(ChatStore) {
    const BenchEngine engine;
    SQLiteManager& store = SQLiteManager::Instance();
    store.Start();
    sqlite3* plain = nullptr;
    sqlite3_open((engine.Folder() + "/data/data.db").c_str(), &plain);

    const std::string rows = ChatRows(10'000);
    // Empties the table outside the timing, then checks the count, so either side writes 10,000
    // new rows into the same table with the same indexes. Returns milliseconds.
    const auto intoEmptyTable = [&](const Work& insert) {
        store.ExecuteQuery("DELETE FROM chat");
        const double seconds = SecondsOf(insert);
        if (store.Select("SELECT count(*) AS n FROM chat") != R"([{"n":"10000"}])") throw Exception("Rows are missing");
        return seconds * 1e3;
    };
    double ours = 1e9;
    double baseline = 1e9;
    // The two sides alternate, so a slow spell of the machine falls on both, and the best round of
    // each counts.
    for (int round = 0; round < Rounds; ++round) {
        ours = std::min(ours, intoEmptyTable([&] { store.InsertChats(rows); }));
        baseline = std::min(baseline, intoEmptyTable([&] { InsertByHand(plain, rows); }));
    }
    Report("InsertChats of 10,000 rows, to one prepared statement", ours, baseline, "ms", AtMost(2));

    // Rows kept one request at a time, as a conversation brings them, against the level that the store ran before,
    // which lost the last row to a power cut.
    constexpr int Burst = 100;
    // Cutting the brackets off an array of one leaves the bare object that TryInsertChat is given;
    // InsertByHand needs the array.
    const std::string array = ChatRows(1), row = array.substr(1, array.size() - 2);
    // The DELETE is timed with the burst, but on both sides alike and spread over 100 rows.
    const auto burst = [&](const Work& insert) {
        store.ExecuteQuery("DELETE FROM chat");
        for (int i = 0; i < Burst; ++i) insert();
    };
    sqlite3_exec(plain, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    Compare(
        "each row of a burst, kept as it returns / at the former sync level",
        [&] {
            burst([&] {
                if (!store.TryInsertChat(row)) throw Exception("A row was refused");
            });
        },
        [&] { burst([&] { InsertByHand(plain, array); }); }, AtMost(2), Burst);
    sqlite3_close(plain);
}

TORVANE_BENCH(ChatFilter) {
    const std::string text = ChatText(100);
    const double large = MicrosecondsToFilter(50'000, text);
    // A hundred times the words may cost at most three times as much on the same text. `large`
    // then serves as the baseline for ten times the text, where linear cost would give about 10.
    Report("filtering with 50,000 words, to 500", large, MicrosecondsToFilter(500, text), "us", AtMost(3));
    Report("filtering ten times the text", MicrosecondsToFilter(50'000, ChatText(1000)), large, "us", AtMost(12));
}

TORVANE_BENCH(ChatFiles) {
    const BenchEngine engine;
    ChatDataManager& chat = ChatDataManager::Instence();
    chat.SetUid("5");
    const std::string line = R"({"uid":5,"message":"今晚一起打牌吗? This is a message.","sayTime":1700000000})";
    constexpr int Lines = 500;
    std::string lines;
    for (int i = 0; i < Lines; ++i) lines += line + "\n";
    const std::string byHand = engine.Folder() + "/data/by-hand.json";
    Compare(
        "a burst of 500 chat lines / one write and sync of them",
        [&] {
            for (int i = 0; i < Lines; ++i) chat.WriteMessage("9", line);
            // Finish is inside the timed work, so its time counts, as the baseline's Sync does.
            Slot<ChatFileWriter>().Finish();
        },
        [&] {
            // Append keeps the lines of earlier rounds, so the file grows by 500 lines each time.
            // The figure is for a whole burst, as no number of operations is passed.
            Files::File file(byHand, Files::File::Mode::Append);
            file.Write(AsBytes(lines));
            file.Sync();
            file.Close();
        },
        AtMost(4));
}
