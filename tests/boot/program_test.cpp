// The real program, as a user starts it.
#include "support/program/program.h"

#include <csignal>
#include <filesystem>

#include "base/files.h"
#include "base/json.h"
#include "base/text.h"
#include "sandbox/release_publisher.h"
#include "support/host/host_test.h"
#include "support/sandbox/test_sandbox.h"

namespace torvane {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Each test starts the built program as a child process, with its content and data in a temporary
// folder and its network pointed at the sandbox servers of this process. The fixture owns the
// folder and the servers, so both outlive every Program, which is a local of a test body.
class RealProgram : public ::testing::Test {
protected:
    // The child process cannot see a clock of this one, so the configuration carries the system's
    // time.
    RealProgram() { servers.PublishConfiguration(servers.Configuration(SystemClock().UtcNow().UnixSeconds())); }

    // Puts the program's path first and the arguments that lead to the sandbox last, so a test
    // names only its own options.
    std::vector<std::string> Command(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), TORVANE_PROGRAM);
        for (const std::string& argument : servers.Arguments()) arguments.push_back(argument);
        return arguments;
    }
    // Replaces the module Logic/Game of the minimal scripts. The content folder is the same at
    // each call, so a later call in one test writes over it.
    std::vector<std::string> CommandFor(const std::string& game) const {
        return CommandFor(MinimalScripts({{"Logic/Game", game}}), "content");
    }
    // The scripts are written before the command is returned, so a Program can start from it at
    // once. Calls may differ in their content folder, yet they share one data folder.
    std::vector<std::string> CommandFor(const ScriptTree& scripts, const std::string& content) const {
        WriteContent(folder, content, scripts);
        return Command({"--headless", "--screen", "320x180", "--data", folder / "data", "--content", folder / content});
    }

    TempFolder folder;
    TestSandbox servers;
};

TEST_F(RealProgram, StartsRunsFramesAndStopsInOrderOnASignal) {
    for (const int signal : {SIGTERM, SIGINT}) {
        // Each stage prints its own word. 'frames' comes after three yields, which shows that
        // frames go on after the start. `kept` is a global, so its finaliser runs only when the
        // Lua state closes, and 'collected' marks that moment.
        Program program(CommandFor(R"(
            Game = {OnInitOK = function() StartCoroutine(function() for _ = 1, 3 do Yield() end print 'frames' end) end}
            Network = {Unload = function() print 'unloaded' end}
            ReporterManager = {Destroy = function() Ploxa.Preferences.SetInt('last words', 1) print 'reporter' end}
            Host.LuaManager.Instance.CallbackLifetime:Register(function() print 'detached' end)
            kept = setmetatable({}, {__gc = function() print 'collected' end}))"));
        for (const char* line :
             {"Client.Start begin", "LuaManager attached", "GameManager attached", "Client.Start complete", "frames"}) {
            ASSERT_TRUE(program.WaitFor(line)) << line << " in\n" << program.Output();
        }
        // Sent only once the coroutine has finished, so that the signal meets a running game and
        // not a half-made start.
        program.Signal(signal);
        for (const char* line : {"unloaded", "reporter", "detached", "collected", "~GameManager was destroyed"}) {
            ASSERT_TRUE(program.WaitFor(line)) << line << " in\n" << program.Output();
        }
        // Zero shows that the signal led to a normal exit; a process killed by it would not give
        // this.
        EXPECT_EQ(program.Finish(), 0) << program.Output();
        // The script sets this preference in ReporterManager.Destroy, so the save to disk must
        // come after that callback.
        EXPECT_THAT(Files::ReadText(folder / "data/preferences.json"), HasSubstr("last words"));
    }
}

// The script stores a chat message and a preference and then quits by itself, so both kinds of
// storage have written their files before the folder is examined.
TEST_F(RealProgram, LeavesNoFileInTheDataFolderThatOthersMayRead) {
    Program program(CommandFor(R"(
        Game = {OnInitOK = function()
            Host.SQLiteManager.Instance:InsertChat('{"uid": 5, "message": "secret", "key": "k"}')
            Ploxa.Preferences.SetString('name', 'player')
            Ploxa.Application.Quit()
        end})"));
    ASSERT_EQ(program.Finish(), 0) << program.Output();
    // Without the database the loop below could pass having looked at nothing of the chat.
    ASSERT_TRUE(Files::Exists(folder / "data/data.db"));
    using enum std::filesystem::perms;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder / "data")) {
        // Folders are skipped, since they need the execute bit to be entered. The mask leaves the
        // nine read, write and execute bits, which must be exactly 0600.
        if (entry.is_regular_file())
            EXPECT_EQ(entry.status().permissions() & all, owner_read | owner_write) << entry.path();
    }
}

// A step of the stop that raises an error must not keep the later ones from running, nor change
// the exit code.
TEST_F(RealProgram, ExitsInOrderThoughEveryScriptOfTheStopFails) {
    Program program(CommandFor(R"(
        Game = {OnInitOK = function() Ploxa.Application.Quit() end}
        Network = {Unload = function() error 'unload' end}
        ReporterManager = {Destroy = function() error 'reporter' end}
        Host.LuaManager.Instance.CallbackLifetime:Register(function() error 'detach' end)
        kept = setmetatable({}, {__gc = function() print 'collected' error 'finaliser' end}))"));
    EXPECT_EQ(program.Finish(), 0) << program.Output();
    for (const char* line :
         {"Logic/Game.lua:4: reporter", "stack traceback", "collected", "~GameManager was destroyed"}) {
        EXPECT_THAT(program.Output(), HasSubstr(line));
    }
}

// Nobody sees the loading panel of a run without a window, so a game's own CI would wait on it for ever.
TEST_F(RealProgram, AHeadlessStartThatFailsEndsAtOnceAndSaysWhy) {
    ScriptTree withoutNetwork = MinimalScripts();
    withoutNetwork.erase("Logic/Network");
    // The rows fail at three stages: a table left open does not compile, a module that is required
    // is absent, and a callback raises an error after all modules have loaded.
    const std::pair<ScriptTree, const char*> rows[] = {
        {MinimalScripts({{"Logic/Game", "Game = {"}}), "Logic/Game.lua:1:"},
        {withoutNetwork, "Logic/Network"},
        {MinimalScripts({{"Logic/Game", "Game = {OnInitOK = function() error 'refused' end}"}}), "refused"},
    };
    for (int row = 0; row < 3; ++row) {
        const auto& [scripts, reason] = rows[row];
        // A content folder for each row keeps the Logic/Network of the first row from filling the
        // gap in the second.
        Program program(CommandFor(scripts, "content" + std::to_string(row)));
        ASSERT_TRUE(program.WaitFor("The game could not start", 20)) << program.Output();
        // A failed start gives 1, while a command line that is refused gives 2.
        EXPECT_EQ(program.Finish(), 1) << program.Output();
        EXPECT_THAT(program.Output(), HasSubstr(reason));
    }
}

// A smoke test of a game's own build must fail on a retry dialog, not wait for a confirm that never comes.
TEST_F(RealProgram, AHeadlessRunLogsARetryDialogAndEndsAfterIt) {
    WriteContent(folder, "content", MinimalScripts());
    const struct {
        const char* platform;
        bool serversCut;
        const char* dialog;
    } rows[] = {
        {"desktop", true, "暂时无法取得有效的正式服配置"},
        {"android", false, "无法下载游戏资源，请检查网络后重试。"},  // nothing is published
    };
    // Both rows read the same content, but each has a data folder named after its platform, so the
    // second run finds nothing that the first one stored.
    for (const auto& row : rows) {
        // A fault stays on the servers until it is cleared, and the android row needs them to
        // answer, so that it gets past the configuration and fails on the resources.
        servers.Web().ClearFaults();
        if (row.serversCut) servers.Web().Inject("/", sandbox::Fault::Cut());
        Program program(Command({"--platform", row.platform, "--headless", "--screen", "320x180", "--data",
                                 folder / row.platform, "--content", folder / "content"}));
        EXPECT_EQ(program.Finish(), 1) << program.Output();
        EXPECT_THAT(program.Output(), HasSubstr(std::string("[UpdateTip] ") + row.dialog));
        EXPECT_THAT(program.Output(), HasSubstr("A dialog waits for a confirm, and without a window the run ends"));
    }
}

// With neither --data nor --content the program picks its own folders. XDG_DATA_HOME moves the
// data one into the temporary folder, which keeps the user's own data out of the test; the
// preferences then land in its subfolder torvane.
TEST_F(RealProgram, OpensTheSampleWithTheDefaultFolders) {
    Program program(Command({"--headless", "--screen", "320x180"}), {"XDG_DATA_HOME=" + folder.Path()});
    ASSERT_TRUE(program.WaitFor("[Sample] ready")) << program.Output();
    ASSERT_TRUE(program.WaitFor("[Sample] the gateway answered 你好")) << program.Output();
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Finish(), 0);
    EXPECT_THAT(program.Output(), Not(HasSubstr("traceback")));
    EXPECT_TRUE(Files::Exists(folder / "torvane/preferences.json"));
}

TEST_F(RealProgram, AClickOnTheRetryDialogOfARealWindowCompletesAPhonesStart) {
    WriteContent(folder, "content",
                 MinimalScripts({{"Logic/Game", "Game = {OnInitOK = function() print 'started' end}"}}));
    // The release has to be on the servers before the start, because the program below gets no
    // --content and must download its scripts.
    sandbox::ReleasePublisher(servers, "Android").Publish(folder / "content", sandbox::ReleaseLabel::Numbered(1));
    servers.Web().Inject("/", sandbox::Fault::Cut());

    // The server picks a free display and prints its number. It must not reset between its short-lived clients.
    Program server({"sh", "-c", "exec Xvfb -displayfd 1 -noreset -nolisten tcp -screen 0 640x360x24 2>/dev/null"});
    // The number is complete only once its line break has arrived.
    ASSERT_TRUE(server.WaitFor("\n")) << "Xvfb did not start";
    const std::vector<std::string> display = {
        "DISPLAY=:" + std::string(Trim(server.Output())), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
        // On a display SDL opens the desktop's message bus, and never has that library free its own memory.
        "DBUS_SESSION_BUS_ADDRESS=disabled:", "LSAN_OPTIONS=suppressions=" + folder.Write("leaks", "leak:libdbus-1\n")};
    // Runs one short-lived client that moves the pointer and presses the first button, and gives
    // its exit code, 0 on success.
    const auto click = [&](const char* x, const char* y) {
        return Program({"xdotool", "mousemove", x, y, "click", "1"}, display).Finish();
    };

    // The window is as large as the display, 640x360, so the pointer's coordinates on one are
    // those on the other. It runs without --headless, which would end the run at the dialog.
    Program program(Command({"--platform", "android", "--screen", "640x360", "--data", folder / "data"}), display);
    // The faults may go only after the dialog shows; cleared sooner, the first attempt could
    // succeed and leave nothing to click.
    ASSERT_TRUE(program.WaitFor("无有效配置")) << program.Output();
    servers.Web().ClearFaults();
    ASSERT_EQ(click("320", "160"), 0);
    // This point is at the middle of the width but above the button. The servers answer again by
    // now, so a retry would show in the output.
    EXPECT_FALSE(program.WaitFor("network revision", 1)) << "a click beside the button retried";

    ASSERT_EQ(click("320", "239"), 0);
    // The bracket ties the match to a logged line that begins with the script's word, and not to a
    // sentence that contains it.
    ASSERT_TRUE(program.WaitFor("] started")) << program.Output();
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Finish(), 0) << program.Output();
    // The display ends last, since the program draws on it until its own exit.
    server.Signal(SIGTERM);
    server.Finish();
}

// Each missing module would otherwise cost a build and a failed start to find.
TEST(RunScript, NamesEveryModuleThatTheContentLacksBeforeItBuildsAnything) {
    const TempFolder folder;
    folder.Write("game/lua/Main.lua", "function Main() end");
    folder.Write("game/lua/Logic/Game.lua", "");
    const std::string cmake = folder.Write("bin/cmake", "#!/bin/sh\ntouch \"$0.ran\"\nexit 1\n");
    std::filesystem::permissions(cmake, std::filesystem::perms::owner_all);

    // The folder comes first in PATH, so its cmake hides the real one, while the other tools of
    // the script are still found.
    Program run({TORVANE_ROOT "/run", "--content", folder / "game"},
                {"PATH=" + folder / "bin" + ":" + std::getenv("PATH")});
    EXPECT_EQ(run.Finish(), 2) << run.Output();
    for (const char* module : {"Lua53Module", "GameLuaAliases", "GameFrameLoop", "GameHostBindings", "Logic/Network"}) {
        EXPECT_THAT(run.Output(), HasSubstr(module));
    }
    // Main.lua is present, so naming it would be a false report.
    EXPECT_THAT(run.Output(), Not(HasSubstr("Main.lua")));
    EXPECT_FALSE(Files::Exists(cmake + ".ran"));
}

TEST(BadCommandLine, SaysWhatIsWrongAndExitsWithTwo) {
    // Each row is passed as two arguments, and the output has to name the first. The last row
    // pairs a refused flag with a valid one.
    const std::pair<const char*, const char*> rows[] = {
        {"--platform", "windows"},     {"--screen", "1280"},          {"--screen", "0x720"},
        {"--content", "/nonexistent"}, {"--ca-file", "/nonexistent"}, {"--connect-to", "a.test:443:192.0.2.1:443"},
        {"--insecure", "--headless"},
    };
    for (const auto& [option, value] : rows) {
        Program program({TORVANE_PROGRAM, option, value});
        EXPECT_EQ(program.Finish(), 2) << option;
        EXPECT_THAT(program.Output(), HasSubstr(option));
    }
}

}  // namespace
}  // namespace torvane
