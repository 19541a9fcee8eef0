/*
 * Loads the packaged start scene with its game manager disabled, so that each test plays the
 * scripts' part: it opens panels through Lua, clicks them, and checks their texts, visibility and
 * pixels. Load restarts the engine for one platform, wires the host, lets the test prepare files
 * or hooks, steps a frame and then starts Lua on minimal scripts. Lua and the helpers that look up
 * parts therefore work only after Load, and a test may call Load again for each row of a table.
 */
#include <fmt/format.h>

#include "base/files.h"
#include "boot/client.h"
#include "boot/game_manager.h"
#include "boot/wiring.h"
#include "core/util_files.h"
#include "engine/canvas/text.h"
#include "engine/native/simulated/simulated_phone.h"
#include "lua/runtime_adapter.h"
#include "support/host/host_test.h"
#include "support/pixels/pixel_test.h"
#include "support/ui/ui_driver.h"
#include "ui/load_data_behaviour.h"
#include "ui/loading.h"
#include "ui/tips.h"
#include "ui/util_scene.h"

namespace torvane {
namespace {

// The packaged scene with its panels bound, and scripts that have started. The start chain itself is held back.
class StartScene : public WithUi<EngineTest>, public ScriptRunner {
protected:
    // The prepare function runs after the restart and the wiring but before the scene loads. Files
    // and hooks that the panels read as they start have to be put in place there, since afterwards
    // the first frame has already run.
    void Load(RuntimePlatform platform = RuntimePlatform::Android, const std::function<void()>& prepare = [] {}) {
        Restart(platform);
        WireHost();
        prepare();
        LoadStartScene();
        // The client starts in this frame, and attaches the game manager before the blocker starts.
        SceneObject::Create().AddComponent<ChainBlocker>();
        Step();
        // The runtime gets its scripts by hand here, and must have them before InitStart runs
        // them.
        LuaManager::Instance()->ConfigureGameLua(SnapshotOf(MinimalScripts()));
        LuaManager::Instance()->InitStart();
    }
    LuaValues Lua(std::string_view code, std::span<const LuaValue> arguments = {}) override {
        return LuaManager::Instance()->Runtime().ExecuteChunk(code, "=test", arguments);
    }

    template <class T = RectTransform>
    static T& Part(std::string_view path) {
        return RequirePart<T>(*FindFromRoot("Canvas/content_layer"), path);
    }
    // A part inside a hidden panel counts as hidden, because the parents' state is included.
    static bool IsShown(std::string_view path) { return Part(path).GetSceneObject().ActiveInHierarchy(); }
    // Goes through the canvas's camera to get screen pixels, the unit in which PixelAt and
    // CountPixels look.
    static Rect BoundsOf(std::string_view path) {
        return ScreenBounds(Part(path), FindFromRoot("Canvas")->GetComponent<Canvas>()->EventCamera());
    }
    static void WriteResource(const std::string& name, std::string_view text) {
        Files::Replace(Util::DataPath() + name, text);
    }

private:
    class ChainBlocker final : public Component {
        void Start() override { SceneObject::Find("GameManager")->GetComponent<GameManager>()->SetEnabled(false); }
    };
};

TEST_F(StartScene, TheBarAndTheDialogAreDrawnWholeOnEveryShapeOfScreen) {
    // The shapes are 16:9, 4:3 and the longer 19.5:9, so the layout is tried both narrower and
    // wider than the first.
    for (const Vector2& size : {Vector2(1280, 720), Vector2(1024, 768), Vector2(1560, 720)}) {
        Load(RuntimePlatform::Android, [&] { DrawOffscreen(size.x, size.y); });
        const std::string shape = fmt::format("{}x{}", size.x, size.y);
        Lua("Host.Loading.SetTitleAndProgress('正在更新资源 12.4MB / 24.8MB', 0.5)");
        Step();
        SaveScreenshot("loading-" + shape);

        // The size is in canvas units and so the same on every screen, while the pixel checks
        // below depend on the shape.
        EXPECT_EQ(Part("loading/bg/mask/progress").SizeDelta(), Vector2(682.5f, 28));
        const Rect bar = BoundsOf("loading/bg/mask");
        EXPECT_TRUE(bar.x > 0 && bar.y > 0) << shape;
        EXPECT_GT(PixelAt(bar.Min() + Vector2(16, 2)).r, 200) << "the bar's round end is stretched on " << shape;
        // At a progress of 0.5 the fill ends at the middle: 12 pixels to the left must be bright
        // and 12 to the right dark.
        EXPECT_GT(PixelAt(bar.Center() - Vector2(12, 0)).r, 200) << shape;
        EXPECT_LT(PixelAt(bar.Center() + Vector2(12, 0)).r, 40) << shape;
        // Counts pixels close to the text's own colour, so a text that is covered or not drawn
        // fails although its string is set.
        EXPECT_GT(CountPixels(BoundsOf("loading/Text"), Part<Text>("loading/Text").GetColor(), 30), 200) << shape;

        Lua("Host.UpdateTip.TipNet('资源更新失败，请检查网络连接后重试。\\n已下载的内容不会丢失。')");
        Step();
        SaveScreenshot("retry-" + shape);
        EXPECT_GT(CountPixels(BoundsOf("updatetip/Text"), Part<Text>("updatetip/Text").GetColor(), 30), 300) << shape;
    }
}

TEST_F(StartScene, AConfirmHidesTheDialogAndThenRunsTheLastAction) {
    Load();
    // The second tip replaces the first, whose actions would raise an error. Its own action opens
    // "again" on the first confirm, so the dialog has to be hidden before the action runs, or the
    // new tip would vanish with the old. The first click thus leaves a dialog open and the second
    // closes it.
    Lua(R"(runs = 0
           Host.UpdateTip.Tip('first', error, error)
           Host.UpdateTip.TipNet('second', function() runs = runs + 1 if runs == 1 then Host.UpdateTip.TipNet 'again' end end))");
    EXPECT_EQ(Part<Text>("updatetip/Text").GetText(), "second");
    for (const bool shownAfter : {true, false}) {
        Step();
        Click(Part("updatetip/container/sureBtn"));
        EXPECT_EQ(IsShown("updatetip"), shownAfter);
    }

    // A screen that the scripts built earlier must not cover the tip.
    Lua(R"(local screen = Ploxa.SceneObject('screen'):AddComponent(Ploxa.Image)
           Host.Util.SetUIParent(screen, Host.CameraManager.Instance.BottomCanvas)
           screen.Transform.SizeDelta = Ploxa.Vector2(4000, 4000)
           Host.ConnectTip.TipNet(function() runs = runs + 10 end))");
    Step();
    Click(Part("connecttip/container/sureBtn"));
    // The retry dialog's action ran once and added 1, and the connect tip's action added 10.
    EXPECT_EQ(Show("runs"), "11");
    EXPECT_FALSE(IsShown("connecttip"));
}

TEST_F(StartScene, ADesktopShowsNeitherTheLoadingPanelNorTheRetryDialog) {
    Load(RuntimePlatform::Desktop);
    Lua("Host.Loading.SetTitleAndProgress('title', 1) Host.UpdateTip.TipNet('tip') Host.Version.ShowVersion(7)");
    EXPECT_FALSE(IsShown("loading") || IsShown("updatetip"));
    // The version lies in another layer than the panels, so it is looked up from the root and not
    // with Part.
    EXPECT_EQ(FindFromRoot("Canvas/alert_layer_3/version")->GetComponent<Text>()->GetText(), "version:7");
}

TEST_F(StartScene, TheVersionOfTheLocalReleaseIsShownOnlyWhenThatIsUsable) {
    // Blanks and line ends around the version are dropped. A blank file falls back to 1.0.0, and
    // so does a good one when the local resources are not usable.
    const std::tuple<bool, const char*, const char*> rows[] = {
        {true, " 2.5.1\r\n", "V 2.5.1"}, {true, " ", "V 1.0.0"}, {false, "2.5.1", "V 1.0.0"}};
    for (const auto& [usable, file, shown] : rows) {
        Load(RuntimePlatform::IPhone, [&] {
            WriteResource("version.txt", file);
            // The flag is copied, since the hook is called after this lambda has returned.
            Slot<UiHooks>().hasUsableLocalResources = [=] { return usable; };
        });
        EXPECT_EQ(Part<Text>("loading/version").GetText(), shown);
    }
    Lua("Host.Util.HideLoading()");
    EXPECT_FALSE(IsShown("loading"));
}

TEST_F(StartScene, TheLoadingTipsComeFromTheirFileAndGoRound) {
    // Only "a|one" and "b|two" count as tips: the first line is a header, "bad" has one column and
    // "b|c|d" has three. With two tips the third change comes round to "one".
    Load(RuntimePlatform::Android,
         [] { WriteResource("loadConfig.txt", "name|tip\r\na|one\r\nbad\r\nb|c|d\r\nb|two\r\n"); });
    EXPECT_FALSE(IsShown("loading/ImgTips"));
    for (const char* tip : {"one", "two", "one"}) {
        Part<LoadDataBehaviour>("loading").Change();
        EXPECT_EQ(Part<Text>("loading/ImgTips/TxtTips").GetText(), tip);
    }
    EXPECT_TRUE(IsShown("loading/ImgTips"));
    // Three changes make three requests, so the second showing of "one" asks for its picture
    // again.
    EXPECT_EQ(log.TakeErrors("ABManager"), 3) << "a picture is asked for when it is shown, and not before";
}

TEST_F(StartScene, TheRegistryFindsEveryLayerAndTurnsOnlyTheTopCanvas) {
    Load();
    Lua(R"(m = Host.CameraManager.Instance
           for name in ([[UICamera LobbyUIRoot LobbyCenUIRoot LobbyUICamera LobbyCenUICamera LobbyUICameraTransform Alert1
                          Alert2 Alert3 BottomCanvas CenterCanvas TopCamera TopCanvas TopCanvasCamera TopCanvasTransform
                          TopCameraTransform TopContainer]]):gmatch '%w+' do assert(m[name], name) end
           assert(m.LobbyUIRootTransform == m.CenterCanvas)
           function width(canvas) return canvas:GetComponent(Ploxa.CanvasScaler).ReferenceResolution.x end
           m:ScreenOrientationPortrait()
           portrait = Ploxa.Screen.Orientation
           m:ShowOrHideLobby(false))");
    // Evaluated twice, with the lobby hidden in portrait and then shown again. Only the top canvas
    // changes its reference width, from 1080 back to 1920; the lobby's stays at 1920.
    const char* state =
        "m.IsShow, m.LobbyCenUICamera.ActiveSelf, Ploxa.SceneObject.Find 'EventSystem' ~= nil, "
        "Ploxa.Screen.Width, width(m.TopCanvas), width(m.LobbyUIRoot)";
    EXPECT_EQ(Show(state), "false, false, false, 720, 1080.0, 1920.0");
    Lua("m:ShowOrHideLobby(true)");
    EXPECT_EQ(Show(state), "true, true, true, 1280, 1920.0, 1920.0");
    EXPECT_EQ(Show("portrait, Ploxa.Screen.Orientation"), "1, 5");

    // A screen that already lies in landscape the other way round is left so: the orientation
    // stays 4 and is not turned to the left.
    Lua("Ploxa.Screen.Orientation = Ploxa.ScreenOrientation.LandscapeRight; m:ScreenOrientationLandscapeLeft()");
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::LandscapeRight);
    EXPECT_EQ(Show("Ploxa.Screen.Orientation, Ploxa.ScreenOrientation.Portrait, Ploxa.ScreenOrientation.AutoRotation"),
              "4, 1, 5");
}

TEST_F(StartScene, AndroidsBarsAreHiddenAtTheStartAndOnEachReturn) {
    // The count runs on from the start of the host, so the caller passes a total and not an
    // increase. Frames are stepped until the log shows it.
    const auto hiddenTimes = [&](int times) {
        return StepUntil([&] { return log.Count("WindowInsetsController.setSystemBarsBehavior") == times; });
    };
    // The simulated phone must be there before the scene loads, or the call made at the start
    // would be missed.
    Load(RuntimePlatform::Android, SimulatePhone);
    ASSERT_TRUE(hiddenTimes(1));
    engine->SetFocused(false);
    engine->SetPaused(true);
    engine->SetPaused(false);
    engine->SetFocused(true);
    // One call came at the start; the end of the pause and the regained focus each add one, which
    // makes 3.
    EXPECT_TRUE(hiddenTimes(3));
}

TEST_F(StartScene, ClickObjectIsWhatLiesUnderTheFirstTouch) {
    Load();
    // The blocker only disabled the manager, so it is still attached and can answer for the touch.
    SetGlobal("manager", SceneObject::Find("GameManager")->GetComponent<GameManager>());
    Lua("Host.ConnectTip.TipNet()");
    Step();
    // The touch is not lifted, so the second question concerns the same point once both panels are
    // hidden.
    PointerDown(Part("connecttip/container/sureBtn"), 0);
    EXPECT_EQ(Show("manager:ClickObject().Name"), "sureBtn");
    Lua("Host.ConnectTip.Hide() Host.Loading.Hide()");
    EXPECT_EQ(Show("manager:ClickObject()"), "nil");
}

}  // namespace
}  // namespace torvane
