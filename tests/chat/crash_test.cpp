/*
 * Kills a writing child process twelve times over the same data folder and checks from the parent
 * what is left on disk. The child reports each row through a pipe once the store has accepted it,
 * and the last number read is what the database must still hold. The next child goes on from
 * there.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "base/files.h"
#include "chat/chat_data_manager.h"
#include "chat/plain_sqlite.h"
#include "chat/sqlite_manager.h"
#include "support/engine_test.h"

namespace torvane {
namespace {

constexpr size_t FileLength = 1 << 20;

// Inserts rows and rewrites a file for ever, and reports each row that the store has acknowledged.
[[noreturn]] void WriteUntilKilled(int firstRow, int acknowledgements) {
    SQLiteManager& store = SQLiteManager::Instance();
    store.Start();
    for (int row = firstRow;; ++row) {
        // Each version of the file repeats a single letter, so a mixture of two writes shows up as
        // a second letter.
        ChatDataManager::Instence().WriteMessageByName("state", std::string(FileLength, 'a' + row % 26));
        const std::string message = std::string(20'000, 'm');
        if (!store.TryInsertChat(R"({"uid":5,"key":")" + std::to_string(row) + R"(","message":")" + message + "\"}") ||
            write(acknowledgements, &row, sizeof row) != sizeof row) {
            _exit(1);
        }
    }
}

using ChatCrash = EngineTest;

TEST_F(ChatCrash, SigkillLosesNoAcknowledgedRowAndTearsNoFile) {
    const std::string file = folder.Write("data/ChatLocalData/state.json", std::string(FileLength, 'z'));
    int acknowledged = 0;
    for (int round = 0; round < 12; ++round) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ends[0]);
            WriteUntilKilled(acknowledged + 1, ends[1]);
        }
        // Unless the parent closes its own writing end, the reads after the kill would never meet
        // the end of the pipe.
        close(ends[1]);

        // Each round strikes at another moment of a write.
        const auto readOne = [&] { return read(ends[0], &acknowledged, sizeof acknowledged) > 0; };
        EXPECT_TRUE(readOne() && readOne() && readOne());
        std::this_thread::sleep_for(std::chrono::microseconds(round * 700));
        kill(child, SIGKILL);
        while (readOne()) continue;
        close(ends[0]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        PlainSqlite database(folder / "data/data.db");
        EXPECT_EQ(database.Run("PRAGMA integrity_check"), "ok");
        const std::string count = std::to_string(acknowledged);
        // A row stored but not yet reported may exist as well, so only keys up to the last report
        // count. Adding 0 compares the text keys as numbers.
        EXPECT_EQ(database.Run("SELECT count(*) FROM chat WHERE length(message) = 20000 AND key + 0 <= " + count),
                  count);
        const std::string content = Files::ReadText(file);
        ASSERT_EQ(content.size(), FileLength);
        EXPECT_EQ(content.find_first_not_of(content[0]), content.npos);
    }
    EXPECT_NE(Files::Length(file), FileLength) << "no rewrite, which adds a byte-order mark, ever got through";
    EXPECT_EQ(ChatDataManager::Instence().ToGetFiles(""), "state.json|");
}

}  // namespace
}  // namespace torvane
