// What the chat keeps through a power cut, and what a write cut short leaves for the next.
#include "base/files.h"
#include "base/text.h"
#include "chat/bindings.h"
#include "support/host/host_test.h"
#include "support/power_cut.h"

namespace torvane {
namespace {

using namespace std::literals;

class ChatDurability : public HostTest {
protected:
    ChatDurability() : HostTest({BindChat}) {
        // Noon on the local clock, whatever the zone.
        const DateTime noon(2024, 3, 9, 12);
        clock.SetUtcNow(noon.AddSeconds(noon.UnixSeconds() - noon.ToLocalTime().UnixSeconds() + 0.25));
    }

    // A new host, on the disk as it is now.
    void StartChat() {
        RestartHost();
        Lua(R"(C = Host.ChatDataManager.Instence; C:SetUid('5')
               S = Host.SQLiteManager.Instance; S:Start())");
    }

    const std::string root = folder / "data/ChatLocalData/5/";
};

TEST_F(ChatDurability, EveryRowAndLineReportedKeptOutlivesAPowerCut) {
    PowerCutDisk disk(folder / "data");
    if (!disk.Mounted()) GTEST_SKIP() << "only root can cut the power of a loop device";
    StartChat();
    Lua(R"(for n = 1, 5 do C:WriteMessage('9', '{"n":' .. n .. '}') end
           -- A read waits for the lines asked for before it.
           assert(C:GetChatContent('9', '20240309') ~= '')
           -- Each sync of a file commits the journal of the whole disk, so the rows come after the lines.
           for n = 1, 5 do assert(S:TryInsertChat('{"uid":5,"key":"' .. n .. '","message":"m' .. n .. '"}')) end)");
    disk.CutPower();

    StartChat();
    EXPECT_EQ(Show("S:Select('SELECT count(*) AS n, max(message) AS last FROM chat')"), R"([{"n":"5","last":"m5"}])");
    EXPECT_EQ(Show("C:GetChatContent('9', '20240309')"), R"({"n":1},{"n":2},{"n":3},{"n":4},{"n":5})");
}

// A kill or a power cut may end a batch of lines anywhere, and scripts read a file's lines as one document.
TEST_F(ChatDurability, TheNextLineNeverJoinsHalfALine) {
    StartChat();
    const std::pair<std::string, std::string> cases[] = {
        {"{\"n\":1}\n{\"n\":", "{\"n\":1}\n"},
        {"{\"n\":1}\n" + std::string(5000, 'x'), "{\"n\":1}\n"},
        {std::string(ByteOrderMark) + "{\"n\"", std::string(ByteOrderMark)},
        {"{\"n\":1}\n{\"n\":\0\0\0\0"s, "{\"n\":1}\n"},
        {"{\"n\":1}\n", "{\"n\":1}\n"},
    };
    for (const auto& [torn, kept] : cases) {
        Files::CreateFolder(root + "9");
        Files::Replace(root + "9/p20240309.json", torn);
        Lua(R"(C:WriteMessage('9', '{"n":2}'); C:WriteMessage('9', '{"n":3}'))");
        Lua("C:GetChatContent('9', '20240309')");
        EXPECT_EQ(AsText(Files::Read(root + "9/p20240309.json")), kept + "{\"n\":2}\n{\"n\":3}\n") << torn;
    }
}

// A named file holds what its last rewrite gave it, line feed or not, and a line added later follows it.
TEST_F(ChatDurability, ARewrittenNamedFileKeepsItsLastLineWhenALineIsAddedInALaterRun) {
    StartChat();
    // As a rewrite in an earlier run left it.
    Files::CreateFolder(root);
    Files::Replace(root + "board.json", std::string(ByteOrderMark) + "{\"a\":1}\n{\"a\":2}");
    Lua(R"(C:WriteMessageByNameEachOne('board', '{"b":3}'))");
    Lua("C:GetChatContentByName('board')");
    EXPECT_EQ(AsText(Files::Read(root + "board.json")), std::string(ByteOrderMark) + "{\"a\":1}\n{\"a\":2}{\"b\":3}\n");
}

}  // namespace
}  // namespace torvane
