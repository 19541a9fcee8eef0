/*
 * Builds small user interfaces on a 320 by 240 screen and reads the pixels back. The fixture
 * supplies one canvas, and its helpers hang coloured images and labels on it by rectangles
 * relative to their parent. A test changes the scene, lets a frame pass so that the change is
 * drawn, then samples or counts pixels. Some tests also ask the event system what lies under a
 * point, to show that hits agree with the picture, or read counters to show how little work a
 * frame did.
 */
#include "engine/canvas/button.h"
#include "engine/canvas/dropdown.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/image.h"
#include "engine/canvas/input_field.h"
#include "engine/canvas/text.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "support/pixels/pixel_test.h"
#include "support/ui/ui_driver.h"

namespace torvane {
namespace {

constexpr Color Red{1, 0, 0}, Green{0, 1, 0}, Blue{0, 0, 1}, Black = Color::Black(), White = Color::White();

// 8 by 8: a red frame of 2 pixels around green.
std::shared_ptr<Texture2D> FramedTexture() {
    auto texture = std::make_shared<Texture2D>(8, 8);
    for (int i = 0; i < 64; ++i) {
        const int x = i % 8, y = i / 8;
        texture->SetPixel(x, y, x >= 2 && x < 6 && y >= 2 && y < 6 ? Green : Red);
    }
    // Any blending between texels would mix red and green along the frame's edge, and the tests
    // that count pixels of exactly one colour would come out short.
    texture->filterMode = FilterMode::Point;
    return texture;
}

class DrawingTest : public WithUi<PixelTest> {
protected:
    static Image& Box(const Component& parent, Rect area, Color color) {
        auto& image = MakeRect("box", parent, area).AddComponent<Image>();
        image.SetColor(color);
        return image;
    }

    template <class T = Text>
    static T& Label(const Component& parent, Rect area, std::string words, int size = 30) {
        auto& text = MakeRect("label", parent, area).AddComponent<T>();
        text.SetText(std::move(words));
        text.SetFontSize(size);
        return text;
    }

    Canvas& canvas = MakeCanvas();
};

TEST_F(DrawingTest, LaterSiblingsAndHigherCanvasesLieOnTop) {
    SceneObject& group = MakeRect("group", canvas, {0, 0, 320, 240});
    Image& first = Box(group.GetTransform(), {0, 0, 100, 100}, Red);
    // Overlaps the red box from 50 to 100 on both axes, so (75, 75) tells which of the two lies on
    // top.
    Box(group.GetTransform(), {50, 50, 100, 100}, Green);
    Step();
    EXPECT_THAT(PixelAt(25, 25), IsColor(Red));
    EXPECT_THAT(PixelAt(75, 75), IsColor(Green));

    first.GetTransform().SetAsLastSibling();
    Canvas& other = MakeCanvas("Other");
    // Puts the blue cover behind the first canvas, so it shows where that canvas draws nothing, as
    // at (200, 200), but not at (75, 75).
    other.SetSortingOrder(-1);
    Image& cover = Box(other, {0, 0, 320, 240}, Blue);
    Step();
    EXPECT_THAT(PixelAt(75, 75), IsColor(Red));
    EXPECT_THAT(PixelAt(200, 200), IsColor(Blue));
    EXPECT_EQ(EventSystem::Raycast({75, 75}).object, &first.GetSceneObject());

    other.SetSortingOrder(1);
    Step();
    EXPECT_THAT(PixelAt(75, 75), IsColor(Blue));
    EXPECT_EQ(EventSystem::Raycast({75, 75}).object, &cover.GetSceneObject());
}

TEST_F(DrawingTest, EveryKindOfChangeReachesTheScreen) {
    SceneObject& holder = MakeRect("holder", canvas, {0, 0, 100, 100});
    Image& box = Box(holder.GetTransform(), {0, 0, 40, 40}, Red);
    // Steps before it reads, so each change has one frame in which to arrive. The last argument
    // names the change when a check fails.
    const auto expect = [&](Vector2 place, Color color, const char* after) {
        Step();
        EXPECT_THAT(PixelAt(place), IsColor(color)) << after;
    };
    expect({20, 20}, Red, "creation");
    // A position is that of the centre here: moving the holder from x 50 to 150 carries the box
    // from 0..40 to 100..140, with its middle at (120, 20).
    holder.GetTransform().SetPosition({150, 50, 0});
    expect({120, 20}, Red, "a move of the parent");
    EXPECT_THAT(PixelAt(20, 20), IsColor(Black));
    box.SetColor(White);
    expect({120, 20}, White, "a colour");
    // Grows around the centre (120, 20) as far as x 160 and y 60, so (155, 55) is newly covered.
    box.GetRectTransform().SetSizeDelta({80, 80});
    expect({155, 55}, White, "a size");
    // At 80 pixels for 8 texels, the green middle spans x 100 to 140 and y 0 to 40. The white set
    // before leaves the texture's own colours unchanged.
    box.SetSprite(std::make_shared<Sprite>(FramedTexture()));
    expect({120, 20}, Green, "a sprite");
    holder.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    expect({120, 20}, {0, 0.5f, 0}, "a group's alpha");
    holder.SetActive(false);
    expect({120, 20}, Black, "deactivation");
    holder.SetActive(true);
    // The box keeps its place on the screen but leaves the holder's group, so its green returns
    // from half to full strength.
    box.GetTransform().SetParent(&MakeCanvas("Other").GetTransform());
    expect({120, 20}, Green, "another canvas");
    Destroy(&box);
    Step();
    expect({120, 20}, Black, "destruction");
}

TEST_F(DrawingTest, CanvasThatGetsAnotherAroundItLeavesNoGhost) {
    SceneObject& around = SceneObject::Create("around");
    canvas.GetTransform().SetParent(&around.GetTransform());
    Image& box = Box(canvas, {0, 0, 320, 240}, Red);
    Step();
    Canvas& outer = around.AddComponent<Canvas>();
    // Sorts below the order the inner canvas had by itself. If the inner one went on drawing its
    // old red mesh, that would lie over the new green and fail the checks.
    outer.SetSortingOrder(-1);
    Step();
    box.SetColor(Green);
    box.GetTransform().SetPosition({160, 120, 0});
    Step();
    EXPECT_THAT(PixelAt(240, 180), IsColor(Green));
    EXPECT_THAT(PixelAt(319, 239), IsColor(Green));

    DestroyImmediate(&outer);
    box.GetRectTransform().SetAnchoredPosition({});
    // Large enough to cover the sampled point wherever the box sits now that its canvas stands
    // alone again.
    box.GetRectTransform().SetSizeDelta({2000, 2000});
    Step();
    EXPECT_THAT(PixelAt(240, 180), IsColor(Green));
}

TEST_F(DrawingTest, OnlyWhatChangedIsRebuilt) {
    const auto atlas = FramedTexture();
    std::vector<Image*> boxes;
    for (float i = 0; i < 50; ++i) {
        boxes.push_back(&Box(canvas, {i * 6, 0, 5, 5}, White));
        // Each box has a sprite of its own, but they share one texture, which is what lets all
        // fifty go into a single draw call.
        boxes.back()->SetSprite(std::make_shared<Sprite>(atlas, Rect{0, 0, 4, 4}));
    }
    Step();
    EXPECT_EQ(Graphics::Stats().drawCalls, 1);

    // These counters run on from frame to frame, so they are compared with a copy; the graphics
    // figures are checked as those of the latest frame.
    const CanvasStatistics before = GetCanvasStatistics();
    Step();
    EXPECT_EQ(Graphics::Stats().verticesUploaded, 0);
    // Clear of the row of boxes at y 0 to 5. A mere move should upload this box's four vertices
    // again without building a mesh or a batch.
    boxes[20]->GetTransform().SetPosition({100, 100, 0});
    Step();
    EXPECT_EQ(Graphics::Stats().verticesUploaded, 4);
    EXPECT_EQ(GetCanvasStatistics().meshesBuilt, before.meshesBuilt);
    EXPECT_EQ(GetCanvasStatistics().batchesBuilt, before.batchesBuilt);
}

TEST_F(DrawingTest, SlicedBorderKeepsItsWidthAndRawImageShowsItsPart) {
    Image& frame = Box(canvas, {0, 0, 100, 100}, White);
    // With borders of 2 the green middle is 100 - 2 * 2 = 96 pixels wide. Plain stretching would
    // make it 50, as 4 of the 8 texels are green.
    frame.SetSprite(std::make_shared<Sprite>(FramedTexture(), Rect{0, 0, 8, 8}, Vector2(0.5f), Vector4(2)));
    frame.SetType(ImageType::Sliced);
    auto& raw = MakeRect("raw", canvas, {200, 0, 100, 100}).AddComponent<RawImage>();
    raw.SetTexture(FramedTexture());
    // Shows texels 0 to 3 on each axis, 25 pixels apiece. Texels 2 and 3 are green, which fills
    // the upper right quarter and leaves three quarters red.
    raw.SetUvRect({0, 0, 0.5f, 0.5f});
    Step();
    EXPECT_EQ(CountPixels({0, 0, 100, 100}, Green), 96 * 96);
    EXPECT_EQ(CountPixels({250, 50, 50, 50}, Green), 50 * 50);
    EXPECT_EQ(CountPixels({200, 0, 100, 100}, Red), 3 * 50 * 50);
}

TEST_F(DrawingTest, NestedMasksCutWhatIsDrawnAndWhatIsHit) {
    Image& outer = Box(canvas, {20, 20, 100, 100}, Blue);
    auto& outerMask = outer.GetSceneObject().AddComponent<RectMask>();
    outerMask.SetShowMaskGraphic(false);
    // Relative to the outer box at 20, this one covers 70 to 170 on the screen. The outer one ends
    // at 120, so 50 by 50 pixels remain.
    auto& inner = MakeRect("inner", outer, {50, 50, 100, 100}).AddComponent<RectMask>();
    Image& content = Box(inner, {-500, -500, 1000, 1000}, Red);
    Step();
    EXPECT_EQ(CountPixels({0, 0, 320, 240}, Red), 50 * 50);
    EXPECT_EQ(CountPixels({0, 0, 320, 240}, Blue), 0);
    EXPECT_EQ(EventSystem::Raycast({100, 100}).object, &content.GetSceneObject());
    // Inside the inner mask but outside the outer one, so a hit test that looked at the nearest
    // mask alone would wrongly find the content.
    EXPECT_EQ(EventSystem::Raycast({130, 130}).object, nullptr);

    outerMask.SetEnabled(false);
    Step();
    EXPECT_EQ(CountPixels({0, 0, 320, 240}, Red), 100 * 100);
}

TEST_F(DrawingTest, ScaledCanvasFillsItsCameraWhereverThatHangs) {
    // The width decides the scale here: 320 / 640 = 0.5, which makes the canvas 240 / 0.5 = 480
    // units high. The box then takes the right half and lower half of the screen.
    canvas.GetSceneObject().AddComponent<CanvasScaler>().SetReferenceResolution({640, 360});
    Image& box = Box(canvas, {320, 0, 320, 240}, Red);
    canvas.SetRenderMode(RenderMode::ScreenSpaceCamera);
    // First an orthographic camera that hangs below the very canvas placed in front of it, then a
    // turned one with perspective outside it.
    for (const bool isChild : {true, false}) {
        auto& camera = SceneObject::Create("Camera", isChild ? &canvas.GetTransform() : nullptr).AddComponent<Camera>();
        camera.orthographic = isChild;
        if (!isChild) camera.GetTransform().SetLocalEulerAngles({20, 45, 0});
        canvas.SetWorldCamera(&camera);
        // Leaves time to settle. If canvas and camera kept moving each other, the last of these
        // frames would still upload vertices.
        Step(3);
        EXPECT_EQ(canvas.GetRectTransform().GetRect().Size(), Vector2(640, 480));
        EXPECT_EQ(CountPixels({160, 0, 160, 120}, Red), 160 * 120);
        EXPECT_EQ(CountPixels({0, 0, 320, 240}, Red), 160 * 120);
        EXPECT_EQ(Graphics::Stats().verticesUploaded, 0) << "the canvas and its camera chase each other";
        EXPECT_EQ(EventSystem::Raycast({170, 110}).object, &box.GetSceneObject());
        EXPECT_EQ(EventSystem::Raycast({150, 110}).object, nullptr);
        DestroyImmediate(&camera.GetSceneObject());
    }
}

TEST_F(DrawingTest, TextIsDrawnWithItsTagsOutlineAndSprites) {
    Label(canvas, {0, 190, 320, 50}, "<color=red>国国</color>      <color=#00f><b>国国</b></color>");
    Text& outlined = Label(canvas, {0, 140, 320, 50}, "Outline 麻将");
    outlined.SetAlignment(TextAnchor::MiddleRight);
    auto& outline = outlined.GetSceneObject().AddComponent<Outline>();
    outline.SetEffectColor(Green);
    outline.SetEffectDistance({2, -2});
    // Sprite 0 exists and is drawn; number 7 is beyond the list of one and must be reported in the
    // log.
    auto& sprites = Label<SpriteText>(canvas, {0, 90, 320, 50}, "a<sprite=0>b<sprite=7>c");
    sprites.SetSprites({std::make_shared<Sprite>(FramedTexture())});
    Label(canvas, {0, 0, 320, 90}, "Wrapped <i>words</i> and 汉字，在一起排版。<size=12>small</size> end", 22);
    Step();
    SaveScreenshot("text");

    // Two characters of size 30 take about 60 pixels, so this strip ends before the spaces and the
    // blue pair.
    EXPECT_GT(CountPixels({0, 190, 62, 50}, Red), 200);
    EXPECT_GT(CountPixels({62, 190, 258, 50}, Blue), CountPixels({0, 190, 62, 50}, Red));
    EXPECT_GT(CountPixels({140, 140, 180, 50}, White), 200);
    EXPECT_GT(CountPixels({140, 140, 180, 50}, Green), 200);
    EXPECT_EQ(CountPixels({0, 140, 120, 50}, Black), 120 * 50);
    // Half of the sprite's width and height is green, so a middle of 17 pixels means a sprite of
    // about 34. The margin allows for rounding at its edges.
    EXPECT_NEAR(CountPixels({0, 90, 320, 50}, Green), 17 * 17, 40);
    EXPECT_TRUE(log.Has("has no sprite 7"));
}

TEST_F(DrawingTest, TextSurvivesAnotherTextGrowingTheAtlas) {
    Label(canvas, {0, 0, 100, 50}, "Keep");
    Step();
    const Picture before = Graphics::ReadScreen(0, 0, 100, 50);
    const uint32_t version = Font::Builtin()->AtlasVersion();
    Label(canvas, {0, 100, 2000, 140}, "东南西北中发白一二三四五六七八九万", 100);
    Step();
    // Unless the atlas really changed, the comparison below would prove nothing, so the test stops
    // here.
    ASSERT_NE(Font::Builtin()->AtlasVersion(), version);
    EXPECT_TRUE(std::ranges::equal(Graphics::ReadScreen(0, 0, 100, 50).Pixels(), before.Pixels()));
}

TEST_F(DrawingTest, ControlsShowTheirState) {
    Image& face = Box(canvas, {10, 10, 100, 40}, White);
    auto& button = face.GetSceneObject().AddComponent<Button>();
    PointerDown(face);
    EXPECT_THAT(PixelAt(50, 30), IsColor({0.78f, 0.78f, 0.78f}));
    // Released away from the button, which must drop the pressed colour all the same.
    PointerUp({300, 10});
    EXPECT_THAT(PixelAt(50, 30), IsColor(White));
    button.SetInteractable(false);
    Step();
    EXPECT_THAT(PixelAt(50, 30), IsColor({0.39f, 0.39f, 0.39f}));

    auto& field = Box(canvas, {10, 190, 140, 40}, Blue).GetSceneObject().AddComponent<InputField>();
    field.SetTextComponent(&Label(field, {5, 0, 130, 40}, ""));
    // The text is empty, so the only red inside the field can come from the caret.
    field.TextComponent()->SetColor(Red);
    Click(field);
    EXPECT_GT(CountPixels({10, 190, 140, 40}, Red), 40) << "the caret";
    StepFor(0.6);
    EXPECT_EQ(CountPixels({10, 190, 140, 40}, Red), 0) << "blinks";

    auto& dropdown = Box(canvas, {170, 190, 140, 40}, White).GetSceneObject().AddComponent<Dropdown>();
    dropdown.SetCaptionText(&Label(dropdown, {10, 0, 130, 40}, "", 24));
    dropdown.CaptionText()->SetColor(Black);
    dropdown.SetOptions({"东风", "南风", "西风"});
    // The field still has the focus and takes these letters. They and the selection are there for
    // the screenshot.
    Type("Some long text");
    field.SetSelectionAnchorPosition(10);
    dropdown.Show();
    Step();
    SaveScreenshot("controls");
    // Three rows of 40 hang below the dropdown, from y 190 down to 70: y 90 is inside the list and
    // y 60 beneath it.
    EXPECT_THAT(PixelAt(300, 90), IsColor(White));
    EXPECT_THAT(PixelAt(300, 60), IsColor(Black));
}

}  // namespace
}  // namespace torvane
