#include "base/files.h"
#include "core/timer_manager.h"
#include "engine/codecs/picture.h"
#include "platform/bridge_test.h"
#include "platform/share_pic.h"

namespace torvane {
namespace {

using testing::ContainsRegex;

class CaptureTest : public BridgeTest {
protected:
    // Runs frames and timers, as the game manager does, until every capture has ended.
    void Finish() {
        ASSERT_TRUE(StepUntil([] {
            TimerManager::Update(0);
            return TimerManager::TimerInfoCount() == 0;
        }));
    }
};

TEST_F(CaptureTest, EachCaptureHasAFileOfItsOwnAndOneDestination) {
    const std::string file = R"(/data/Torvane-Share-[0-9a-f]{32}\.png)";
    Lua("android:CaptureScreenAndShareByLua(function(p) path = p end)\n"
        "android:CaptureScreenAndShare('group'); android:CaptureScreenAndShare('wechat')");
    Finish();
    EXPECT_EQ(DecodePicture(Files::Read(Eval<std::string>("path"))).Width(), Screen::Width());
    EXPECT_THAT(Heard(), ContainsRegex("^GroupChat.CaptureScreenBackFun\\([^ ]*" + file + "\\)$"));
    EXPECT_THAT(Calls(), ContainsRegex("^PloxaCall.SharePic[^ ]*" + file + "\"\\)$"));
    EXPECT_THAT(Files::List(folder / "data"), testing::SizeIs(3));

    RestartOn(RuntimePlatform::IPhone);
    Lua("android:CaptureScreenAndShare(nil); android:CaptureScreenAndShareByLua(error)");
    Finish();
    EXPECT_THAT(Calls(), ContainsRegex("^sharePic[^ ]*" + file));
    EXPECT_TRUE(log.Has("Screenshot callback failed: LuaException"));
}

// No frame runs here, so no file is ever written.
TEST_F(CaptureTest, CaptureEndsAtItsTimeOutOrWithTheLuaHost) {
    Lua("android:CaptureScreenAndShareByLua(spy 'shot'); android:CaptureScreenAndShare('group')");
    clock.Advance(14.9);
    TimerManager::Update(0);
    EXPECT_EQ(Heard(), "");
    clock.Advance(0.2);
    TimerManager::Update(0);
    EXPECT_EQ(Heard(), "shot(nil)");
    EXPECT_EQ(log.Count("Screenshot timed out"), 2);

    Lua("android:CaptureScreenAndShareByLua(print)");
    host->Close();
    TimerManager::Update(0);
    EXPECT_EQ(TimerManager::TimerInfoCount(), 0);
}

TEST_F(CaptureTest, HalfWrittenFileIsNotComplete) {
    const std::string whole(AsText(EncodePng(Picture(2, 2))));
    EXPECT_TRUE(SharePic::IsCompletePng(folder.Write("a.png", whole)));
    for (const auto& broken :
         {whole.substr(0, whole.size() - 1), whole.substr(1), whole.substr(0, 19), std::string()}) {
        EXPECT_FALSE(SharePic::IsCompletePng(folder.Write("a.png", broken)));
    }
}

TEST_F(CaptureTest, RegionIsSavedAtTheEndOfTheFrameOrNotAtAll) {
    Lua("android:CaptureScreenshotRet(10, 20, 30, 40, function(p) path = p end)");
    EXPECT_EQ(Show("path"), "nil");
    Step();
    const auto path = Eval<std::string>("path");
    EXPECT_THAT(path, ContainsRegex("/data/Image/[0-9]{13}\\.png$"));
    EXPECT_EQ(DecodePicture(Files::Read(path)).Height(), 40);

    Lua("android:CaptureScreenshotRet(1e30, 0, -1, 40, spy 'region')");
    Step();
    EXPECT_EQ(log.TakeErrors("ArgumentOutOfRangeException"), 1);
    EXPECT_EQ(Heard(), "");
}

}  // namespace
}  // namespace torvane
