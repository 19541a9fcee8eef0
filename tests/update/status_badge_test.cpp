/*
 * Calls the button status function from Lua against a small offscreen canvas, then checks the
 * badge by child count, text and pixels. The order of steps matters: the first call with a real
 * button runs while the scene has no Text, so it must add nothing. The two calls after a label
 * exists must leave one child between them.
 */
#include "engine/canvas/image.h"
#include "engine/canvas/text.h"
#include "support/lua/lua_test.h"
#include "support/pixels/pixel_test.h"
#include "support/ui/ui_driver.h"
#include "update/bindings.h"

namespace torvane {
namespace {

class StatusBadge : public WithUi<LuaTest> {
protected:
    StatusBadge() : WithUi({BindUpdate}, RuntimePlatform::Android) { DrawOffscreen(320, 240); }
};

TEST_F(StatusBadge, IsBuiltOnceAlongTheFootOfItsButtonAndLetsClicksThrough) {
    Canvas& canvas = MakeCanvas();
    SceneObject& button = MakeRect("button", canvas, {60, 60, 200, 100});
    button.AddComponent<Image>();
    const char* show = "Host.ElectronicGameResources.ShowButtonStatus(Ploxa.SceneObject.Find('button'), 'chess')";
    Lua("Host.ElectronicGameResources.ShowButtonStatus(nil, nil)");
    Lua(show);
    EXPECT_EQ(button.GetTransform().ChildCount(), 0) << "there is no font to borrow";

    // The label is inactive, yet its font must still be found.
    MakeRect("hidden label", canvas, {}).AddComponent<Text>().GetSceneObject().SetActive(false);
    Lua(show);
    Lua(show);
    Step();
    SaveScreenshot("status_badge");
    ASSERT_EQ(button.GetTransform().ChildCount(), 1);
    EXPECT_EQ(button.GetComponentInChildren<Text>()->GetText(), "资源目录未就绪");
    // The button spans y 60 to 160 and the badge its lowest 30 pixels, so y 88 is grey while y 92
    // still shows the button's white.
    EXPECT_THAT(PixelAt(62, 88), IsColor({0.25f, 0.25f, 0.25f}));
    EXPECT_THAT(PixelAt(62, 92), IsColor(Color::White()));
    EXPECT_GT(CountPixels({60, 60, 200, 30}, Color::White(), 60), 100);
    // The one raycast target is the button's own Image; a badge graphic that also took raycasts
    // would raise the count.
    EXPECT_EQ(std::ranges::count_if(button.GetComponentsInChildren<Graphic>(), &Graphic::RaycastTarget), 1);
}

}  // namespace
}  // namespace torvane
