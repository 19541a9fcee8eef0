// The real program, killed as a phone ends an application: at once, and with no warning.
#include <csignal>
#include <thread>

#include "base/files.h"
#include "base/json.h"
#include "base/text.h"
#include "chat/plain_sqlite.h"
#include "sandbox/release_publisher.h"
#include "support/host/host_test.h"
#include "support/program/program.h"
#include "support/sandbox/test_sandbox.h"

namespace torvane {
namespace {

// Scripts that write chat lines {"n":1}, {"n":2}, ... to today's file of partner 9 of user 5.
class KilledChat : public ::testing::Test {
protected:
    KilledChat() { servers.PublishConfiguration(servers.Configuration(SystemClock().UtcNow().UnixSeconds())); }

    std::vector<std::string> Command(const std::string& game, std::vector<std::string> arguments) const {
        WriteContent(folder, "content", MinimalScripts({{"Logic/Game", R"(
            chat = Host.ChatDataManager.Instence
            chat:SetUid('5')
            written = 0
            function WriteLines(count)
                for _ = 1, count do
                    written = written + 1
                    chat:WriteMessage('9', '{"n":' .. written .. ',"pad":"' .. string.rep('x', 200) .. '"}')
                end
            end
        )" + game}}));
        arguments.insert(arguments.begin(), TORVANE_PROGRAM);
        arguments.insert(arguments.end(),
                         {"--unthrottled", "--data", folder / "data", "--content", folder / "content"});
        for (const std::string& argument : servers.Arguments()) arguments.push_back(argument);
        return arguments;
    }

    // The numbers of the lines in the day file, which must be whole and in their order.
    int64_t LinesOnDisk() const {
        const std::string partner = folder / "data/ChatLocalData/5/9";
        if (!Files::FolderExists(partner)) return 0;
        const std::vector<std::string> days = Files::List(partner);
        EXPECT_EQ(days.size(), 1u);
        if (days.size() != 1) return 0;
        const std::string text = Files::ReadText(Files::Combine(partner, days[0]));
        EXPECT_FALSE(text.starts_with(ByteOrderMark));
        int64_t count = 0;
        for (const std::string_view line : SplitLines(text)) {
            if (line.empty()) continue;
            EXPECT_EQ(IntegerMember(ParseJson(line), "n"), ++count);
        }
        EXPECT_TRUE(text.empty() || text.ends_with('\n'));
        return count;
    }

    TempFolder folder;
    TestSandbox servers;
};

TEST_F(KilledChat, EveryLineQueuedBeforeAPauseIsOnDiskWhenThePausedProgramIsKilled) {
    // The server picks a free display and prints its number.
    Program server({"sh", "-c", "exec Xvfb -displayfd 1 -noreset -nolisten tcp -screen 0 640x360x24 2>/dev/null"});
    ASSERT_TRUE(server.WaitFor("\n")) << "Xvfb did not start";
    const std::vector<std::string> display = {
        "DISPLAY=:" + std::string(Trim(server.Output())), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
        // On a display SDL opens the desktop's message bus, and never has that library free its own memory.
        "DBUS_SESSION_BUS_ADDRESS=disabled:", "LSAN_OPTIONS=suppressions=" + folder.Write("leaks", "leak:libdbus-1\n")};

    // Lines arrive in every frame, and more as the phone pauses the application. The count of those queued goes into
    // the preferences, which a pause saves.
    const std::vector<std::string> command = Command(R"(
        Game = {OnInitOK = function()
            Host.GameManager.Instance.CanCheck = true
            StartCoroutine(function()
                while true do
                    WriteLines(100)
                    Ploxa.Preferences.SetInt('queued', written)
                    if written == 2000 then print 'writing' end
                    Yield()
                end
            end)
        end}
        -- A line for each of many conversations costs a sync each.
        SessionLifecycleManager = {OnAppBackground = function()
            for partner = 1, 100 do chat:WriteMessage('p' .. partner, '{"n":1}') end
            Ploxa.Preferences.SetInt('partners', 100)
        end})",
                                                     {"--platform", "android", "--screen", "320x180"});
    sandbox::ReleasePublisher(servers, "Android").Publish(folder / "content", sandbox::ReleaseLabel::Numbered(1));
    Program program(command, display);
    ASSERT_TRUE(program.WaitFor("writing")) << program.Output();

    // A hidden window is a paused application. It is killed as soon as the preferences show the pause.
    const std::string preferences = folder / "data/preferences.json";
    ASSERT_EQ(Program({"xdotool", "search", "--sync", "--name", "Torvane", "windowunmap"}, display).Finish(), 0);
    Json saved;
    for (int tries = 0; tries < 100'000 && !saved.contains("partners"); ++tries) {
        if (Files::Exists(preferences)) saved = ParseJson(Files::ReadText(preferences));
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    program.Signal(SIGKILL);
    ASSERT_EQ(program.Finish(), -SIGKILL) << program.Output();
    ASSERT_TRUE(saved.contains("partners")) << "the pause did not save the preferences";
    EXPECT_GE(LinesOnDisk(), IntegerMember(saved, "queued"));
    int partners = 0;
    for (int partner = 1; partner <= 100; ++partner) {
        const std::string day = folder / "data/ChatLocalData/5/p" + std::to_string(partner);
        partners += Files::FolderExists(day) && Files::List(day).size() == 1 &&
                    Files::ReadText(Files::Combine(day, Files::List(day)[0])) == "{\"n\":1}\n";
    }
    EXPECT_EQ(partners, 100);
    server.Signal(SIGTERM);
    server.Finish();
}

TEST_F(KilledChat, TheLinesOfABurstAreOnDiskAsSoonAsTheRowsOfTheSameMessages) {
    for (int round = 0; round < 5; ++round) {
        Program program(Command(R"(
            Game = {OnInitOK = function()
                local rows = {}
                for n = 1, 500 do rows[n] = '{"uid":5,"key":"' .. n .. '","message":"m"}' end
                WriteLines(500)
                Host.SQLiteManager.Instance:InsertChats('[' .. table.concat(rows, ',') .. ']')
                print 'stored'
            end})",
                                {"--headless", "--screen", "320x180"}));
        ASSERT_TRUE(program.WaitFor("stored")) << program.Output();
        program.Signal(SIGKILL);
        ASSERT_EQ(program.Finish(), -SIGKILL) << program.Output();
        EXPECT_EQ(PlainSqlite(folder / "data/data.db").Run("SELECT count(*) FROM chat"), "500");
        EXPECT_EQ(LinesOnDisk(), 500) << "round " << round;
        Files::DeleteFolder(folder / "data", true);
    }
}

}  // namespace
}  // namespace torvane
