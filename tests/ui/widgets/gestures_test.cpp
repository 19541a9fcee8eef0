/*
 * Plays pointer gestures and tweens against the widgets that scripts use, and checks the
 * callbacks, their order and where objects end up. Each fixture builds its scene in Lua and keeps
 * the objects as globals, so the C++ side can go on with short statements. Handlers made by Note
 * leave entries that Heard returns and clears, so each check covers what happened since the one
 * before.
 */
#include <glm/geometric.hpp>

#include "engine/canvas/image.h"
#include "engine/render/sprite.h"
#include "ui/widgets/drag.h"
#include "widget_test.h"

namespace torvane {
namespace {

class DragTest : public WidgetTest {
protected:
    // While dragged, the card lies under the pointer and would catch the drop itself. The begin
    // handler therefore stops it from blocking raycasts, which lets the pile be hit, and the end
    // handler restores that. DragHandler overwrites `point`, so the last position remains.
    DragTest() {
        Lua(R"(
            card, pile = Box('card', canvas, 0, 0, 100, 100), Box('pile', canvas, 300, 0, 100, 100)
            listener = Host.DragEventTriggerListener.Get(card)
            listener.MyCanvasGroup.BlocksRaycasts = true
            listener.BeginDragHandler = function() Note('begin')(); listener.MyCanvasGroup.BlocksRaycasts = false end
            listener.DragHandler = function(x, y, z) point = table.concat({x, y, z}, ' ') end
            listener.EndDragHandler = function(x, y) Note('end')(x .. ',' .. y); listener.MyCanvasGroup.BlocksRaycasts = true end
            Host.DragEventTriggerListener.Get(pile).DragDropHandler = function(object) Note('drop')(object.Name) end
        )");
    }
};

TEST_F(DragTest, ObjectFollowsThePointerAndIsDroppedOnAnother) {
    // Switching off isCanDrug on the pile keeps it from being dragged, not from receiving a drop.
    Lua("listener.OnDragHandler = Note('never'); pile:GetComponent(Host.UIForDrag).isCanDrug = false");
    Drag("card", {288, 0});
    EXPECT_EQ(Heard(), "begin drop=card end=350.0,50.0");
    // The card is gripped at its middle, 50 from its origin, but its position becomes the
    // pointer's own: 350, not 300.
    EXPECT_EQ(Show("point, card.Transform.Position.x"), "350.0 50.0 0.0, 350.0");
    EXPECT_EQ(Show("Host.DragEventTriggerListener.Get(card) == listener, Host.DragEventTriggerListener.Get(nil)"),
              "true, nil");
}

TEST_F(DragTest, FlagsHoldTheObjectOrSilenceIt) {
    // Without selfCanMove the callbacks still run and the card stays put. Without isCanDrug there
    // are no callbacks either, so `point` keeps the value of the first drag.
    Lua("listener.MyUIForDrag.selfCanMove = false");
    Drag("card", {0, 188});
    EXPECT_EQ(Heard(), "begin end=50.0,250.0");
    Lua("listener.MyUIForDrag.selfCanMove, listener.MyUIForDrag.isCanDrug = true, false");
    Drag("card", {0, 300});
    EXPECT_EQ(Heard(), "");
    EXPECT_EQ(Show("point, card.Transform.Position.y"), "50.0 250.0 0.0, 0.0");
}

TEST_F(DragTest, EachFingerGetsAnIconOfItsOwn) {
    SceneObject& chip = MakeRect("chip", canvas, {500, 500, 100, 100});
    chip.AddComponent<Image>().SetSprite(std::make_shared<Sprite>(std::make_shared<Texture2D>(30, 40)));
    chip.AddComponent<DragComponent>().canvas = canvas;
    for (const int finger : {0, 1}) {
        PointerDown(chip, finger);
        PointerMove({700, 100.0f * static_cast<float>(finger + 1)}, finger);
    }
    // Card, pile and chip, plus one icon for each finger.
    ASSERT_EQ(canvas.GetTransform().ChildCount(), 5);
    PointerUp({700, 100}, 0);
    // The icon left is the second finger's. It has the sprite's size and is centred on (700, 200):
    // 700 - 15 = 685 and 200 - 20 = 180. Deactivating the chip in mid-drag must remove it as well.
    EXPECT_EQ(ScreenBounds(SceneObject::Find("Canvas/icon")->GetRectTransform(), nullptr), (Rect{685, 180, 30, 40}));
    chip.SetActive(false);
    Step();
    EXPECT_EQ(SceneObject::Find("Canvas/icon"), nullptr);
}

TEST_F(DragTest, DispatcherScrollsItsViewWhileAHelperKeepsTheDrag) {
    // The content hangs 800 below the view, so the rows at height 800 show side by side at its
    // bottom. Each handler notes whether it was given its own object and the image is a raycast
    // target at that moment.
    Lua(R"(view = Box('view', canvas, 500, 0, 200, 200):AddComponent(Ploxa.ScrollView)
           content = Box('content', view, 0, -800, 200, 1000).Transform
           view.Content, view.Inertia = content, false
           for i, type in ipairs {Host.DragHelper, Host.GDragEventDispatcher} do
               local object = Box('row' .. i, content, i * 100 - 100, 800, 100, 200)
               local helper, image = object:AddComponent(type), object:GetComponent(Ploxa.Image)
               for _, name in ipairs {'DragBegin', 'Drag', 'DragEnd'} do
                   helper[name] = function(own) Note(name)(own == object and image.RaycastTarget) end
               end
           end)");
    Step();
    Drag("row1", {0, 50}, 1);
    EXPECT_EQ(Heard(), "DragBegin=true Drag=true Drag=true DragEnd=true");
    EXPECT_EQ(Eval<float>("content.AnchoredPosition.y"), -800);
    Drag("row2", {0, 50}, 1);
    // The dispatcher turns the raycast target off for the drag and on again before DragEnd. It
    // also passes the drag to the view, which scrolls by 50, from -800 to -750; with the helper
    // above the content did not move.
    EXPECT_EQ(Heard(), "DragBegin=false Drag=false Drag=false DragEnd=true");
    EXPECT_EQ(Eval<float>("content.AnchoredPosition.y"), -750);
}

// Five pages, 400 wide.
class PageViewTest : public WidgetTest {
protected:
    // There are three toggles for five pages, so the last two pages have none. The Step lets the
    // new components start before a test uses them.
    PageViewTest() {
        Lua(R"(
            view = Box('view', canvas, 0, 0, 400, 200):AddComponent(Ploxa.ScrollView)
            view.Content, view.Vertical = Box('content', view, 0, 0, 0, 0).Transform, false
            dots = Box('dots', canvas, 0, 300, 0, 0)
            local group = dots:AddComponent(Ploxa.ToggleGroup)
            for i = 0, 4 do Box('page', view.Content, 400 * i, 0, 400, 200) end
            for i = 0, 2 do Box('dot', dots, 0, 0, 1, 1):AddComponent(Ploxa.Toggle).Group = group end
            pager = Host.PageViewEventTriggerListener.Get(view.SceneObject)
            pager.toggleList, pager.OnPageChanged, pager.OnChangeHanlder = dots.Transform, Note('host'), Note('page')
            function Dot(i) return dots.Transform:GetChild(i):GetComponent(Ploxa.Toggle).IsOn end
        )");
        Step();
    }

    float Position() { return Eval<float>("view.HorizontalNormalizedPosition"); }
};

TEST_F(PageViewTest, ReleaseSnapsToTheNearestPageInAQuarterOfASecond) {
    // Five pages of 400 in a view of 400 leave 1600 to scroll, so a page is 0.25. Dragging 600
    // gives 0.375, halfway between pages 1 and 2. Right after the release the view is still
    // gliding.
    Drag("view", {-600, 0});
    EXPECT_EQ(Heard(), "host=1 page=1") << "a tie goes to the lower page";
    EXPECT_GT(Position(), 0.26f);
    StepFor(0.25);
    EXPECT_EQ(Position(), 0.25f);

    Lua("pager.sensitivity = 1");
    // From page 1 this reaches (400 + 120) / 1600 = 0.325, which is nearer to page 1. The
    // sensitivity is what carries it on to page 2.
    Drag("view", {-120, 0});
    StepFor(1);
    EXPECT_EQ(Heard(), "host=2 page=2");
    EXPECT_EQ(Position(), 0.5f);
    EXPECT_EQ(Show("Dot(1), Dot(2)"), "false, true");
}

TEST_F(PageViewTest, PageToJumpsAndReportsOnlyAChange) {
    // Pages -1 and 5 are out of range and ignored. The first 0 counts as a change although the
    // view already stands there; the second 4 does not.
    Lua("for _, page in ipairs {-1, 5, 0, 4, 4} do pager:PageTo(page) end");
    EXPECT_EQ(Heard(), "host=0 page=0 host=4 page=4");
    EXPECT_EQ(Position(), 1);
    EXPECT_TRUE(Eval<bool>("Dot(0)")) << "the last page has no toggle";
}

TEST_F(PageViewTest, FailingHandlerLeavesNoPageHalfTurned) {
    // 300 / 1600 is 0.1875, nearer to page 1. The error must not stop the glide towards it.
    Lua("pager.OnChangeHanlder = function() error('boom') end");
    Drag("view", {-300, 0});
    StepFor(1);
    EXPECT_EQ(log.TakeErrors("boom"), 1);
    EXPECT_EQ(Position(), 0.25f);
}

TEST_F(WidgetTest, LongPressRepeatsWhileThePointerIsStill) {
    // The instance is nil until the first frame has run.
    Lua("canvas:AddComponent(Host.CilckEventHelper); assert(Host.CilckEventHelper.GetInstance() == nil)");
    Step();
    Lua("helper = Host.CilckEventHelper.GetInstance(); helper:StartCilck(Note('long'))");
    PointerDown({5, 5});
    StepFor(1.5);
    EXPECT_EQ(Heard(), "");

    Lua("helper.sw = true");
    StepFor(2.5);
    EXPECT_EQ(Heard(), "long long");
    // Half a second is left over from the 2.5 s, so without a restart on moving the next 0.9 s
    // would complete a second. Releasing and pressing again restarts the count too.
    PointerMove({6, 5});
    StepFor(0.9);
    PointerUp({6, 5});
    PointerDown({6, 5});
    StepFor(0.9);
    EXPECT_EQ(Heard(), "");
}

class TweenStarterTest : public WidgetTest {
protected:
    TweenStarterTest() {
        Lua(R"(Tweens, to = Host.LuaTweenManager, Ploxa.Vector3(10, 20, 30)
               parent = Box('parent', canvas, 100, 100, 0, 0))");
    }
};

TEST_F(TweenStarterTest, EachStarterReachesItsGoalAndCallsOnce) {
    // Each call is left open; the loop adds duration, callback and closing bracket. The parent
    // stands at (100, 100), so local and world goals differ, and t starts at (1, 2), so MoveX must
    // leave y at 2.
    const std::tuple<std::string, std::string, Vector3> cases[] = {
        {"MoveToByXYZ(t, 10, 20, 30", "LocalPosition", {10, 20, 30}},
        {"MoveToByVector3(t, to", "LocalPosition", {10, 20, 30}},
        {"MoveX(t, 10", "LocalPosition", {10, 2, 0}},
        {"MoveY(t, 20", "LocalPosition", {1, 20, 0}},
        {"MoveRectX(t, 10", "LocalPosition", {10, 2, 0}},
        {"MoveRectY(t, 20", "LocalPosition", {1, 20, 0}},
        {"DoLocalJump(t, to, 50", "LocalPosition", {10, 20, 30}},
        {"DoLocalMove(t, to", "LocalPosition", {10, 20, 30}},
        {"DoLocalRotation(t, to", "LocalEulerAngles", {10, 20, 30}},
        {"DoLocalScale(t, to", "LocalScale", {10, 20, 30}},
        {"DoMove(t, to", "Position", {10, 20, 30}},
    };
    for (const auto& [call, property, goal] : cases) {
        // The returned tween is dropped and collected at once, which must not end the movement.
        Lua("t = Box('t', parent, 1, 2, 9, 9).Transform; Tweens." + call + ", 0.5, Note('done')); collectgarbage()");
        StepFor(0.4);
        EXPECT_EQ(Heard(), "") << call;
        StepFor(0.4);
        EXPECT_EQ(Heard(), "done") << call;
        EXPECT_LT(glm::distance(Eval<Vector3>("t." + property), goal), 0.01f) << call;
    }
}

TEST_F(TweenStarterTest, StoppedReplacedOrOrphanedTweenCallsNothing) {
    Lua(R"(a, b, c = Box('a', parent, 0, 0, 1, 1), Box('b', parent, 0, 0, 1, 1), Box('c', parent, 0, 0, 1, 1)
           stopped = Tweens.MoveX(a.Transform, 100, 1, Note('stopped'))
           reused = Tweens.MoveX(b.Transform, 100, 1, Note('reused'))
           Tweens.MoveX(c.Transform, 100, 1, Note('orphan')))");
    StepFor(0.3);
    // All three have moved equally far, so b must stop at the same x as a when its handle starts
    // the y movement. The handle keeps its callback, which runs once, for the new movement; the
    // replaced one stays silent.
    Lua("stopped:Stop(); reused:MoveLocalY(b.Transform, 7, 1); Ploxa.SceneObject.Destroy(c); x = "
        "a.Transform.LocalPosition.x");
    StepFor(2);
    EXPECT_EQ(Heard(), "reused");
    EXPECT_EQ(
        Show("x > 0, a.Transform.LocalPosition.x == x, b.Transform.LocalPosition.x == x, b.Transform.LocalPosition.y"),
        "true, true, true, 7.0");
}

}  // namespace
}  // namespace torvane
