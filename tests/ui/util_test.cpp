/*
 * Runs Lua statements against the Util table and checks what they leave in the scene, the log, the
 * preferences and on disk. The fixture's `make` stores each object as a Lua global under its own
 * name, so later statements and Show expressions can refer to it. Show joins the values of its
 * expressions into one string, and LuaError returns the message of a failing statement. State
 * lasts through a test, so the order of its statements matters.
 */
#include "assets/resource_manager.h"
#include "base/files.h"
#include "core/timer_manager.h"
#include "engine/canvas/image.h"
#include "engine/canvas/text.h"
#include "engine/devices/audio.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/preferences.h"
#include "sandbox/bundle_packer.h"
#include "support/host/host_test.h"
#include "support/pixels/pixel_test.h"
#include "support/ui/ui_driver.h"
#include "ui/bindings.h"

namespace torvane {
namespace {

using ::testing::HasSubstr;

class UiUtil : public WithUi<HostTest> {
protected:
    UiUtil() : WithUi({BindUi}) {
        Lua(R"(Util = Host.Util
               function make(name, parent)
                   local object = Ploxa.SceneObject(name)
                   if parent then object.Transform:SetParent(parent.Transform, false) end
                   _G[name] = object
                   return object
               end)");
    }
    // As the game manager would.
    void Tick(float seconds) {
        // Both get the same step, the clock first, so a callback fired by the update already reads
        // the new time.
        clock.Advance(seconds);
        TimerManager::Update(seconds);
    }
};

TEST_F(UiUtil, FindsAndArrangesObjectsNamedByObjectOrTransform) {
    // The tree is root > a > deep > leaf, with b beside a. HideAllChild switches off direct
    // children, so b reads false while deep keeps its own flag at true.
    Lua("make 'root' make('a', root) make('b', root) make('deep', a) make('leaf', deep) Util.HideAllChild(root)");
    EXPECT_EQ(
        Show("Util.Child(root, 'a/deep') == deep, Util.Peer(a.Transform, 'b') == b, b.ActiveSelf, deep.ActiveSelf"),
        "true, true, false, true");
    // FindInChildByName matches 'deep/leaf' although deep is no direct child of root, and returns
    // a Transform. Child starts at the given object itself, so 'leaf' alone finds nothing. Peer
    // has nowhere to look, as root has no parent.
    EXPECT_EQ(Show("Util.FindInChildByName(root, 'deep/leaf') == leaf.Transform, Util.FindInChildByName(root, nil), "
                   "Util.Peer(root, 'a'), Util.Child(root, 'leaf')"),
              "true, nil, nil, nil");

    // Putting root below its own descendant would close a loop. SetParent logs that and leaves
    // root without a parent instead of raising an error.
    Lua("Util.SetToFirst(b) Util.SetParent(root, leaf)");
    EXPECT_EQ(Show("root.Transform:GetChild(0).Name, root.Transform.Parent"), "b, nil");
    EXPECT_TRUE(log.Has("util.setparent error"));

    Lua("Util.ClearChild(root.Transform)");
    Step();
    // By now `a` is destroyed. ClearChild and SetParent let that pass, while SetToLast raises an
    // error that names itself.
    Lua("Util.ClearChild(a) Util.ClearChild(nil) Util.SetParent(a, root)");
    EXPECT_EQ(Show("root.Transform.ChildCount"), "0");
    EXPECT_THAT(LuaError("Util.SetToLast(a)"), ::testing::AllOf(HasSubstr("SetToLast"), HasSubstr("destroyed")));
    EXPECT_THAT(LuaError("Util.ClearChild(7)"), HasSubstr("ClearChild"));
}

TEST_F(UiUtil, AReparentedElementFillsItsAnchorsUnlessAskedToKeepItsSize) {
    SceneObject& parent = MakeRect("parent", MakeCanvas(), {100, 100, 300, 200});
    SetGlobal("parent", parent);
    for (const auto& [member, size] : {std::pair("SetUIParent", Vector2(300, 200)), {"SetUIParentNoReSet", {10, 10}}}) {
        // Without a parent the element measures its size delta, 10 by 10. Below the parent its
        // stretched anchors would add 300 by 200 to that, so both functions must adjust the delta.
        // The scale of 3 must go too, or the bounds would be three times as large.
        RectTransform& rect = SceneObject::Create().GetRectTransform();
        rect.SetAnchorMin({0, 0});
        rect.SetAnchorMax({1, 1});
        rect.SetSizeDelta({10, 10});
        rect.SetLocalScale(Vector3(3));
        Lua(std::string("Util.") + member + "(..., parent)", std::array{LuaValue(rect)});
        EXPECT_EQ(ScreenBounds(rect, nullptr).Size(), size);
        EXPECT_EQ(rect.Position(), parent.GetTransform().Position());
    }
}

TEST_F(UiUtil, AButtonGetsOneCaptionAStateAndKeepsItsColour) {
    // The first call puts one __runtimeText under normal and one under select; `plain` has neither
    // child and gets its caption directly. The icon comes in between, so the second call has to
    // move the caption behind it.
    Lua(R"(make 'button' make('normal', button) make('select', button) make('normalText', normal) make('Text', normalText)
           Util.SetRuntimeButtonLabel(button, '开始', true)
           label = Util.Child(normal, '__runtimeText'):GetComponent(Ploxa.Text)
           label.Color = Ploxa.Color(0, 1, 0, 1)
           make('icon', normal)
           Util.SetRuntimeButtonLabel(button, '继续', false)
           Util.SetRuntimeButtonLabel(make 'plain', nil, true))");
    // The old labels are hidden, not removed: normal holds normalText, icon and one caption. A
    // second caption would make four.
    EXPECT_EQ(Show("normalText.ActiveSelf, Text.ActiveSelf, button.Transform.ChildCount, normal.Transform.ChildCount, "
                   "select.Transform.ChildCount, plain.Transform.ChildCount"),
              "false, false, 2, 3, 1, 1");
    EXPECT_EQ(Show("label.Text, label.Color.r, label.SceneObject.ActiveSelf, normal.Transform:GetChild(2).Name"),
              "继续, 0.0, false, __runtimeText");

    Lua("label.FontStyle = Ploxa.FontStyle.Normal");
    EXPECT_EQ(Show("Util.GetTextWidth(label, '麻将'), Util.GetTextWidth(label, '')"), "64, 0");
}

TEST_F(UiUtil, OnlyLegacyFontsGiveWayToTheChineseOneOnceItCanBeLoaded) {
    const auto labelIn = [&](const char* fontName) -> Text& {
        Text& label = SceneObject::Create().AddComponent<Text>();
        label.SetFont(std::make_shared<Font>(Files::Read(TORVANE_SYSTEM_FONT)));
        label.GetFont()->SetName(fontName);
        return label;
    };
    const auto fontAfter = [&](Text& label) {
        Lua("Util.ApplyRuntimeChineseFont(..., '文字')", std::array{LuaValue(label)});
        return label.GetFont()->Name();
    };
    // Without the Chinese font in the bundles the old one stays. That miss must not be remembered,
    // because the font is packed below with no second Init and the next call has to find it.
    sandbox::PackBundles(folder / "sources", folder / "content");
    ResourceManager::Init();
    EXPECT_EQ(fontAfter(labelIn("arial")), "arial");

    const std::string chinese = "楷体-简_黑体_App常用精简版";
    folder.Write("sources/fonts/fonts/" + chinese + ".ttf", AsText(Files::Read(TORVANE_SYSTEM_FONT)));
    sandbox::PackBundles(folder / "sources", folder / "content");
    EXPECT_EQ(fontAfter(labelIn("arial")), chinese);
    EXPECT_EQ(fontAfter(labelIn("Arial Black")), "Arial Black");

    TextMesh& sign = SceneObject::Create().AddComponent<TextMesh>();
    Step();
    Lua("Util.ApplyRuntimeChineseFont(...) Util.ApplyRuntimeChineseFont(nil)", std::array{LuaValue(sign)});
    ASSERT_TRUE(sign.font);
    EXPECT_EQ(sign.GetComponent<MeshRenderer>()->sharedMaterial, sign.font->GetMaterial());
}

TEST_F(UiUtil, RequestsShareOneCleanUpAndTheHostCollectsAtMostEveryHalfMinute) {
    const auto counts = [&] {
        return Show("Util.MemoryCleanupRequestCount, Util.MemoryCleanupRunCount, Util.ManagedCollectionCount");
    };
    // Lua's own collector is stopped so that the finaliser runs inside the clean-up. It records
    // the running flag there and makes an eleventh request from within the run.
    Lua(R"(collectgarbage 'stop'
           setmetatable({}, {__gc = function() running = Util.IsMemoryCleanupRunning; Util.ClearMemory() end})
           for _ = 1, 10 do Util.ClearMemory() end)");
    // After 0.1 s the ten requests are counted but still waiting; the second tick runs them as
    // one. The finaliser's request brings one more run, hence 11 and 2. The host has collected
    // nothing yet, as half a minute has not passed.
    Tick(0.1f);
    EXPECT_EQ(counts(), "10, 0, 0");
    Tick(0.1f);
    EXPECT_EQ(Show("running, Util.IsMemoryCleanupRunning"), "true, false");
    for (int i = 0; i < 3; ++i) Tick(0.2f);
    EXPECT_EQ(counts(), "11, 2, 0");

    // A failing finaliser must not leave the running flag set, and the run and the host's
    // collection still count.
    Lua("setmetatable({}, {__gc = function() error 'finaliser' end}) Util.ClearMemory()");
    Tick(31);
    EXPECT_EQ(counts(), "12, 3, 1");
    EXPECT_EQ(log.TakeErrors("Memory cleanup failed"), 1);
    EXPECT_EQ(Show("Util.MemoryCleanupFailureCount, Util.IsMemoryCleanupRunning"), "1, false");
}

TEST_F(UiUtil, ThePasswordKeyIsNeitherStoredNorRead) {
    // Planted directly, to show that a script neither reads the stored value nor overwrites it.
    Preferences::SetString("qomu_passwd", "old");
    Lua("Util.SetSaveLocalData('passwd', 'new') Util.SetSaveLocalData('a', '1') "
        "Host.LocalDataManager.SaveLastLoginAccount '2'");
    EXPECT_EQ(Show("Util.GetSaveLocalData 'passwd', Util.GetSaveLocalData 'a', Util.GetSaveLocalData 'b'"), ", 1, ");
    EXPECT_EQ(Preferences::GetString("qomu_passwd") + Preferences::GetString("qomu_lastAccount"), "old2");
}

TEST_F(UiUtil, ANewMaterialKeepsTheTextureAndLeavesTheSharedOneAlone) {
    MeshRenderer& renderer = SceneObject::Create().AddComponent<MeshRenderer>();
    SetGlobal("renderer", renderer);
    EXPECT_THAT(LuaError("Util.OffsetMaterial(0, 0, 0, 0, renderer)"), HasSubstr("no material"));
    SetGlobal("texture", Texture2D::White());
    // `shared` keeps hold of the first material after the renderer has been given another, so the
    // two can be compared at the end.
    const auto shared = renderer.sharedMaterial = Eval<std::shared_ptr<Material>>("Util.SetImageMaterial(texture)");

    Lua("Util.ChangeColor1(0, 0, renderer, 1, 0, 0, 1) Util.OffsetMaterial(0.25, 0.5, 1, 0.75, renderer)");
    const Material& made = *renderer.sharedMaterial;
    EXPECT_EQ(made.GetShader()->Name(), "Legacy Shaders/Bumped Specular");
    EXPECT_EQ(made.MainTexture(), Texture2D::White());
    EXPECT_EQ(made.GetTextureOffset("_MainTex"), Vector2(0.25f, 0.5f));
    EXPECT_EQ(made.GetFloat("_Glossiness"), 0.75f);
    EXPECT_EQ(shared->GetTextureOffset("_MainTex"), Vector2(0));
}

TEST_F(UiUtil, ASoundPlaysOnANewOrReawakenedObject) {
    SetGlobal("clip", std::make_shared<AudioClip>(std::vector<float>(8000), 1, 8000));
    Lua("player = Util.PlaySound(nil, clip, true, 0, 0.5) source = player:GetComponent(Ploxa.AudioSource)");
    EXPECT_EQ(Show("source.IsPlaying, source.Loop, source.Volume"), "true, true, 0.5");
    // PlaySound has to activate the player it is given, and sets the loop flag afresh, here from
    // true to false.
    Lua("player:SetActive(false) assert(Util.PlaySound(player, clip, false, 1, 1) == player)");
    EXPECT_EQ(Show("source.IsPlaying, source.Loop"), "true, false");
    Lua("Util.StopSound(player)");
    EXPECT_EQ(Show("source.IsPlaying"), "false");
}

TEST_F(UiUtil, ScreenshotsHoldTheAskedPixelsAndNeverReplaceEachOther) {
    DrawOffscreen(320, 240);
    Canvas& canvas = MakeCanvas("CenterCanvas");
    canvas.SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas.SetWorldCamera(&SceneObject::Create("Camera", &canvas.GetTransform()).AddComponent<Camera>());
    Image& band = MakeRect("band", canvas, {0, 150, 160, 40}).AddComponent<Image>();
    band.SetColor({1, 0, 0, 1});
    SetGlobal("band", band);
    // Files are named by UTC milliseconds, so one second after the epoch gives 1000. The second
    // shot falls on the same time and moves on to 1001.
    clock.SetUtcNow(DateTime(1970, 1, 1, 0, 0, 1));
    Step(2, 0);

    const auto around = Eval<std::string>("Util.CaptureScreenshot(band.Transform)");
    // This covers x from -10 to 10 and y from 140 to 160. Pixel (15, 15) is screen point (5, 155),
    // inside the band; pixel (5, 15) lies at x = -5, off the screen, and comes out black.
    const auto corner = Eval<std::string>("Util.CaptureScreenshotRet(-10, 140, 20, 20)");
    EXPECT_EQ(around + corner, folder / "data/Image/1000.png" + (folder / "data/Image/1001.png"));

    const auto first = Texture2D::Decode(Files::Read(around));
    // The shot takes the full screen width and the element's height. Rows 1 and 38 lie just inside
    // its edges, so a shift by two rows would show.
    EXPECT_EQ(first->Size(), Vector2(320, 40));
    for (const int y : {1, 38}) EXPECT_EQ(first->GetPixel(80, y), band.GetColor());
    const auto second = Texture2D::Decode(Files::Read(corner));
    EXPECT_EQ(second->GetPixel(15, 15), band.GetColor());
    EXPECT_EQ(second->GetPixel(5, 15), Color::Black());
    EXPECT_NE(LuaError("Util.CaptureScreenshotRet(1e30, 0, 2000000, 2000000)"), "no error");
}

// Each canvas has a camera of its own, far from the others, or none at all.
TEST_F(UiUtil, AScreenshotOfAnElementFollowsTheCameraOfItsOwnCanvas) {
    DrawOffscreen(320, 240);
    Canvas& center = MakeCanvas("CenterCanvas");
    Canvas& top = MakeCanvas("TopCanvas");
    for (Canvas* canvas : {&center, &top}) {
        canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
        canvas->SetWorldCamera(&SceneObject::Create("Camera", &canvas->GetTransform()).AddComponent<Camera>());
    }
    // The camera is a child of its canvas and moves along, so neither camera sees the other's
    // canvas.
    top.GetTransform().SetPosition({0, 5000, 0});
    top.WorldCamera()->clearFlags = CameraClearFlags::Depth;
    top.WorldCamera()->depth = 1;
    Canvas& overlay = MakeCanvas("Overlay");
    const Color magenta(1, 0, 1, 1);
    MakeRect("panel", top, {100, 90, 120, 60}).AddComponent<Image>().SetColor(magenta);
    MakeRect("strip", overlay, {0, 20, 40, 10}).AddComponent<Image>().SetColor(magenta);
    Step(2, 0);

    for (const auto& [name, height, x] :
         {std::tuple("TopCanvas/panel", 60, 160), std::tuple("Overlay/strip", 10, 20)}) {
        const auto path =
            Eval<std::string>("Util.CaptureScreenshot(Ploxa.SceneObject.Find '" + std::string(name) + "')");
        const auto picture = Texture2D::Decode(Files::Read(path));
        EXPECT_EQ(picture->Size(), Vector2(320, height)) << name;
        EXPECT_EQ(picture->GetPixel(x, height / 2), magenta) << path;
    }
}

}  // namespace
}  // namespace torvane
