/*
 * Boots the wired desktop host on small script trees and reads the outcome back from the Lua
 * globals or the log. Start publishes a configuration, boots and steps frames until the game
 * manager is initialized; a test whose chain must stop short calls Boot itself and waits for a log
 * line instead. Faults are injected before the start, so that they already hold when a module
 * sends a request while it loads. The Lifecycle fixture loads no start scene and drives pause and
 * focus on a GameManager of its own.
 */
#include "base/json.h"
#include "boot/bindings.h"
#include "boot/client.h"
#include "boot/game_manager.h"
#include "boot/wiring.h"
#include "core/util.h"
#include "engine/scene/preferences.h"
#include "engine/scene/scene_object.h"
#include "lua/runtime_adapter.h"
#include "net/http_request_instance.h"
#include "support/host/host_test.h"
#include "support/sandbox/test_sandbox.h"

namespace torvane {
namespace {

// The wired host on a desktop, started as the program starts it.
class StartChain : public SandboxTest, public ScriptRunner {
protected:
    // Puts the scripts on disk before the scene loads, and steps no frame: the caller decides what
    // to wait for.
    void Boot(ScriptTree modules) {
        WriteContent(folder, "content", MinimalScripts(std::move(modules)));
        WireHost();
        LoadStartScene();
    }
    void Publish() { servers.PublishConfiguration(servers.Configuration(ProductionNetworkConfig::Now())); }
    void Start(ScriptTree modules) {
        Publish();
        Boot(std::move(modules));
        // The instance is tested for null first, as the early frames may come before the manager
        // exists.
        ASSERT_TRUE(StepUntil([] { return GameManager::Instance() && GameManager::Instance()->IsInitialized(); }));
    }
    // Runs in the game's own Lua state, which is why a test can read what its modules left in
    // globals. It needs a LuaManager, so it works only after Boot.
    LuaValues Lua(std::string_view code, std::span<const LuaValue> arguments = {}) override {
        return LuaManager::Instance()->Runtime().ExecuteChunk(code, "=test", arguments);
    }
};

TEST_F(StartChain, RunsOnceInOrderWhateverTheFocusDoes) {
    Preferences::SetString("PelvoLocalPackageContentFingerprint", "stale");
    // Main defines note, which the other modules call while they load, so the order of loading
    // matters here. Each note adds a space, hence "ready , 30" below.
    Start({{"Main", "trace = '' function note(word) trace = trace .. word .. ' ' end function Main() note 'main' end"},
           {"Logic/Game", "note 'game' Game = {OnInitOK = function() note 'ready' end}"},
           {"Logic/Network", "note 'network' Network = {Start = function() note 'start' end}"}});
    // A chain that ran again on a change of focus would add its words to the trace a second time.
    engine->SetFocused(false);
    engine->SetFocused(true);
    Step(2);
    EXPECT_EQ(Show("trace, Ploxa.Application.TargetFrameRate"), "main game network start ready , 30");
    EXPECT_FALSE(Preferences::HasKey("PelvoLocalPackageContentFingerprint") || Preferences::HasKey("gameversion"));
}

TEST_F(StartChain, NoScriptRunsWithoutASignedConfiguration) {
    log.AllowErrors("[NewProduction]");
    Boot({{"Main", "print 'a script ran'"}});
    ASSERT_TRUE(StepUntil([&] { return log.Has("无有效配置"); }));
    // Three more frames give a late script the chance to print, since its silence at the moment of
    // the error would prove little.
    Step(3);
    EXPECT_FALSE(log.Has("a script ran"));
}

TEST_F(StartChain, BothDebugFlagsLeadToTheServerList) {
    // OnInitOK is Lua's own error function, so a start that took the usual way would raise an
    // error instead of setting entered.
    Start({{"Logic/Game", R"(Host.GameConst.IsShowServerList = true
                             Game = {OnInitOK = error}
                             ServerList = {Enter = function() entered = true end})"}});
    EXPECT_EQ(Show("entered"), "true");
}

TEST_F(StartChain, AFailingModuleEndsTheChain) {
    log.AllowErrors("Logic/Network.lua:1: broken");
    Publish();
    // Start would wait in vain, because the manager must stay uninitialized; so this publishes and
    // boots in separate calls.
    Boot({{"Logic/Game", "Game = {OnInitOK = function() ready = true end}"}, {"Logic/Network", "error 'broken'"}});
    ASSERT_TRUE(StepUntil([&] { return log.Has("broken"); }));
    Step(3);
    EXPECT_EQ(Show("ready"), "nil");
    EXPECT_FALSE(GameManager::Instance()->IsInitialized());
}

TEST_F(StartChain, ClosingTheLuaHostCancelsItsRequests) {
    servers.Login().Inject("status", sandbox::Fault::Hang());
    Start({{"Logic/Game", "Host.Util.SetHttpGet(Host.Util.GameApi .. 'status')"}});
    EXPECT_EQ(HttpRequestInstance::Statistics().ActiveRequestCount, 1);
    LuaManager::Instance()->Close();
    EXPECT_EQ(HttpRequestInstance::Statistics().ActiveRequestCount, 0);
}

TEST_F(StartChain, DestroyingTheDispatcherAnswersEveryRequestInFlightOnce) {
    servers.Login().Inject("status", sandbox::Fault::Hang());
    // Note serves as both callbacks, so an answer is recorded whichever of them is called. Two
    // requests must leave exactly two entries, even after three more frames.
    Start({{"Logic/Game", R"(answers = {}
                             function Note(text) answers[#answers + 1] = text end
                             function Get() Host.Util.SetHttpGet(Host.Util.GameApi .. 'status', Note, Note) end
                             Get() Get())"}});
    Lua("Ploxa.SceneObject.Destroy(Ploxa.SceneObject.Find('Loom'))");
    Step(3);
    EXPECT_EQ(
        Show("table.concat(answers, '; ')"),
        "HTTP request cancelled: the dispatcher was destroyed; HTTP request cancelled: the dispatcher was destroyed");

    // The dispatcher that takes its place serves what comes next.
    servers.Login().ClearFaults();
    Lua("answers = {} Get()");
    ASSERT_TRUE(StepUntil([&] { return Show("#answers") == "1"; }));
    Step(3);
    EXPECT_EQ(Show("#answers, answers[1]:find('cancelled') == nil"), "1, true");
}

TEST_F(StartChain, TimersFollowRealTimeWhileTheGameStandsStill) {
    Start({});
    // At a time scale of 0 scaled time would add nothing, while two frames of 1.5 real seconds add
    // up to 3.0.
    Lua("Ploxa.Time.TimeScale = 0; Host.TimerManager.AddLuaHandler(function(seconds) passed = (passed or 0) + seconds "
        "end)");
    Step(2, 1.5);
    EXPECT_EQ(Show("passed"), "3.0");
}

TEST_F(StartChain, TheChatStoreAndTheWordFilterAreReadyBeforeTheGame) {
    // Both calls are made inside OnInitOK, so they succeed only if the store and the filter are
    // ready by then. The list holds two words parted by a dollar sign, and the three letters of
    // "bad" become three stars.
    Start({{"Logic/Game", R"(FBWords = {GetWords = function() return 'bad$worse' end}
                             Game = {OnInitOK = function()
                                 stored = Host.SQLiteManager.Instance:TryInsertChat('{"uid":5}')
                                 masked = Host.Util.FilterKeyWordReplace('not bad', '*')
                             end})"}});
    EXPECT_EQ(Show("stored, masked"), "true, not ***");
}

TEST_F(StartChain, ADamagedChatStoreDoesNotStopTheGame) {
    // These 2000 bytes lack the header of an SQLite file, so opening it as a database fails; the
    // start must log that once and still complete.
    folder.Write("data/data.db", std::string(2000, 'x'));
    Start({});
    EXPECT_EQ(log.TakeErrors("not a database"), 1);
    EXPECT_TRUE(log.Has("Client.Start complete"));
}

TEST_F(StartChain, AnOpenedNotificationReachesTheScripts) {
    Start({{"Logic/Game", "MainPanel = {JpubshOpenApp = function() opened = Host.Util.JpubshOpen end}"}});
    NativeMessageSender().Send("GameManager", "OnOpenNotification", "room 7");
    Step();
    EXPECT_EQ(Show("opened"), "room 7");
    EXPECT_EQ(log.TakeErrors("点击了状态栏:room 7"), 1);
}

class Lifecycle : public HostTest {
protected:
    Lifecycle() : HostTest({BindBoot}) {}
};

TEST_F(Lifecycle, EachPhoneTellsOfItsOwnKindOfChangeOnceTheScriptsAsk) {
    // A "<" or ">" marks a call to the scripts, and its place shows the cause: Android answers the
    // pause, the iPhone the focus, a desktop neither. Nothing may stand between the brackets,
    // where CanCheck is not yet set.
    const std::pair<RuntimePlatform, const char*> rows[] = {{RuntimePlatform::Android, "[]pause<>focus"},
                                                            {RuntimePlatform::IPhone, "[]pausefocus<>"},
                                                            {RuntimePlatform::Desktop, "[]pausefocus"}};
    for (const auto& [platform, expected] : rows) {
        RestartHost(platform);
        SetGlobal("manager", host->GetSceneObject().AddComponent<GameManager>());
        // The background handler notes itself and then raises an error; the ">" that still follows
        // shows that this does not hold up the next report.
        Lua(R"(trace = '['
               SessionLifecycleManager = {OnAppBackground = function() trace = trace .. '<' error 'dropped' end,
                                          OnAppForeground = function() trace = trace .. '>' end})");
        engine->SetPaused(true);
        engine->SetFocused(false);
        // What changed before went unseen, so coming back is no change.
        Lua("trace = trace .. ']'; manager.CanCheck = true");
        engine->SetPaused(false);
        engine->SetFocused(true);

        Lua("trace = trace .. 'pause'");
        engine->SetPaused(true);
        engine->SetPaused(false);
        Lua("trace = trace .. 'focus'");
        engine->SetFocused(false);
        engine->SetFocused(true);
        EXPECT_EQ(Show("trace"), expected);
    }
}

}  // namespace
}  // namespace torvane
