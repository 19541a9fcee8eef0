// The real program, as a user starts it.
#include "support/program/program.h"

#include <csignal>

#include "base/files.h"
#include "base/json.h"
#include "support/host/host_test.h"
#include "support/sandbox/test_sandbox.h"

namespace torvane {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class RealProgram : public ::testing::Test {
protected:
    RealProgram() { servers.PublishConfiguration(servers.Configuration(SystemClock().UtcNow().UnixSeconds())); }

    std::vector<std::string> Command(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {TORVANE_PROGRAM, "--headless", "--screen", "320x180"});
        for (const std::string& argument : servers.Arguments()) arguments.push_back(argument);
        return arguments;
    }
    std::vector<std::string> CommandFor(const std::string& game) const {
        WriteContent(folder, "content", MinimalScripts({{"Logic/Game", game}}));
        return Command({"--data", folder / "data", "--content", folder / "content"});
    }

    TempFolder folder;
    TestSandbox servers;
};

TEST_F(RealProgram, StartsRunsFramesAndStopsInOrderOnASignal) {
    for (const int signal : {SIGTERM, SIGINT}) {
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
        program.Signal(signal);
        for (const char* line : {"unloaded", "reporter", "detached", "collected", "~GameManager was destroyed"}) {
            ASSERT_TRUE(program.WaitFor(line)) << line << " in\n" << program.Output();
        }
        EXPECT_EQ(program.Finish(), 0) << program.Output();
        EXPECT_THAT(Files::ReadText(folder / "data/preferences.json"), HasSubstr("last words"));
    }
}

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

TEST_F(RealProgram, OpensTheSampleWithTheDefaultFolders) {
    Program program(Command({}), {"XDG_DATA_HOME=" + folder.Path()});
    ASSERT_TRUE(program.WaitFor("[Sample] ready")) << program.Output();
    ASSERT_TRUE(program.WaitFor("[Sample] the gateway answered 你好")) << program.Output();
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Finish(), 0);
    EXPECT_THAT(program.Output(), Not(HasSubstr("traceback")));
    EXPECT_TRUE(Files::Exists(folder / "torvane/preferences.json"));
}

TEST(BadCommandLine, SaysWhatIsWrongAndExitsWithTwo) {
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
