// Optional games, as the scripts drive them.
#include "base/files.h"
#include "binding/ploxa/ploxa.h"
#include "binding/surface.h"
#include "support/lua/lua_test.h"
#include "support/release/update_test.h"
#include "ui/tips.h"
#include "update/bindings.h"
#include "update/hot_update.h"

namespace torvane {
namespace {

using sandbox::Fault;
using ::testing::ElementsAre;

const std::string Table = "games/poker/table.assetbundle";

// Starts each test with release 1 running and the script bindings in place, then drives the games
// through Lua alone.
class Games : public PhoneUpdateTest, public ScriptRunner {
protected:
    void SetUp() override {
        Publish(1);
        ASSERT_EQ(Launch(), "release 1");
        // Drops the requests of the launch, so that Fetched() shows only what a game downloads.
        web.ClearRequests();
        BindPloxa(Slot<ScriptSurface>());
        BindUpdate(Slot<ScriptSurface>());
        lua.emplace();
        Lua("G = Host.ElectronicGameResources");
    }
    LuaValues Lua(std::string_view code, std::span<const LuaValue> arguments = {}) override {
        return lua->DoString(code, "@test", arguments);
    }

    std::string Poker() { return Show("G.GetStatus('poker'), G.GetMessage('poker')"); }
    // Steps until the status leaves DOWNLOADING, whichever way the download ended, and returns
    // status and message together.
    std::string PokerOnceSettled() {
        EXPECT_TRUE(StepUntil([&] { return Show("G.GetStatus('poker')") != "DOWNLOADING"; }));
        return Poker();
    }
    std::string DownloadPoker() {
        EXPECT_TRUE(Eval<bool>("G.StartDownload('poker')"));
        return PokerOnceSettled();
    }

    std::optional<LuaEnvironment> lua;
};
INSTANTIATE_TEST_SUITE_P(On, Games, BothPhones(), PhoneName);

TEST_P(Games, OneAtATimeIsFetchedWithWhatItNeeds) {
    EXPECT_EQ(Poker(), "IDLE, 点击下载");
    // Nil and an unknown game get ordinary answers, not a script error.
    EXPECT_EQ(Show("G.GetStatus(nil), G.GetMessage('chess'), G.GetProgress('chess'), G.StartDownload(nil)"),
              "UNAVAILABLE, 资源目录未就绪, 0.0, false");

    // The stall keeps poker downloading: starting it again is harmlessly true, while another game
    // is turned away.
    web.Inject(Table, Fault::Stall(25'000));
    EXPECT_EQ(
        Show("G.StartDownload('poker'), G.StartDownload('poker'), G.StartDownload('tiles'), G.GetMessage('tiles')"),
        "true, true, false, 其他资源正在下载，请稍后重试");
    // 0.125 is exact in binary, so comparing with == works; the message shows it as 12%.
    EXPECT_TRUE(StepUntil([&] { return Eval<float>("G.GetProgress('poker')") == 0.125f && !Fetched().empty(); }));
    EXPECT_EQ(Poker(), "DOWNLOADING, 下载 12%");
    // An optional download leaves the base release's commit in place.
    EXPECT_TRUE(IsCommitted());
    web.ClearFaults();
    EXPECT_EQ(PokerOnceSettled(), "READY, 进入游戏");
    EXPECT_THAT(Fetched(), ElementsAre(Table));

    // A game that is READY can be started again, and that run also restores this damaged file
    // outside the games folder.
    Files::Replace(mirror + "ui/牌 #1.assetbundle", "damaged");
    EXPECT_EQ(DownloadPoker(), "READY, 进入游戏");
    ExpectMirrorHolds(1, {Table});
    // Still the launch's own completion: game downloads do not report one.
    EXPECT_EQ(completions, 1);

    // A new update run withdraws the games at once, even one that was READY.
    DirectHotUpdateManager::Start(*host);
    EXPECT_EQ(Show("G.StartDownload('tiles'), G.GetStatus('poker')"), "false, UNAVAILABLE");
}

TEST_P(Games, AFailureStaysWithItsGame) {
    web.Inject(Table, Fault::Tamper());
    EXPECT_EQ(DownloadPoker(), "FAILED, 资源更新失败，请检查网络后重试。，点击重试");
    EXPECT_EQ(log.TakeErrors("Hot update failed: " + Table), 1);
    web.ClearFaults();

    Files::DeleteFolder(mirror + "games");
    // A file where the folder should be makes saving fail while the network works.
    Files::Replace(mirror + "games", "in the way");
    EXPECT_EQ(DownloadPoker(), "FAILED, 资源下载或保存失败，请检查网络和可用空间后重试。，点击重试");
    EXPECT_EQ(log.TakeErrors("Optional resource operation failed: IOException: "), 1);
    // The failure shows only in the game's status, without a tip over the whole app.
    EXPECT_FALSE(UpdateTip::Message());
    EXPECT_TRUE(IsCommitted());

    Files::Delete(mirror + "games");
    EXPECT_EQ(DownloadPoker(), "READY, 进入游戏");
}

TEST_P(Games, ANewerReleaseIsNotMixedIntoTheRunningOne) {
    log.AllowErrors("Signed resource missing, HTTP 404");
    // The files are gone and no newer release exists, so this is a failure that can be retried.
    publisher.Withdraw("1.0.1");
    EXPECT_EQ(DownloadPoker(), "FAILED, 资源暂时不可用，请稍后重试。，点击重试");
    EXPECT_EQ(log.TakeErrors("Missing resource without a newer signed release"), 1);

    Publish(2);
    // The same missing file now has a newer release to explain it, and retrying is refused from
    // here on.
    EXPECT_EQ(DownloadPoker(), "UPDATE_REQUIRED, 资源版本已更新，请结束对局后重新打开游戏完成更新");
    EXPECT_FALSE(Eval<bool>("G.StartDownload('poker')"));
    // Nothing of release 2 was requested for the running game.
    EXPECT_TRUE(web.Requests("1.0.2").empty());
    EXPECT_EQ(completions, 1);
}

}  // namespace
}  // namespace torvane
