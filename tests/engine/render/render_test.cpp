/*
 * Draws small scenes and reads pixels back from the finished frame. A test sets up cameras,
 * squares and an overlay, calls Step to draw, and then compares colours at known places, with y
 * counted upwards. The overlay draws in screen pixels and AddCamera makes a world unit a pixel
 * too, so positions can be written as plain numbers. Graphics::Stats tells what the latest frame
 * cost, and a second fixture measures time and memory over many frames. The font tests look at the
 * glyph atlas directly.
 */
#include <limits>

#include "base/files.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "support/pixels/pixel_test.h"

namespace torvane {
namespace {

constexpr Color Red{1, 0, 0}, Green{0, 1, 0}, Blue{0, 0, 1}, Black = Color::Black(), White = Color::White();

// Draws in screen pixels, as a canvas does.
struct Overlay : Component, Drawable {
    // Registration follows the enabled state, so the renderer does not keep a component that was
    // disabled.
    void OnEnable() override { Graphics::Add(*this); }
    void OnDisable() override { Graphics::Remove(*this); }
    Placement GetPlacement() const override { return {.overlay = true}; }
    void Draw(DrawTarget& target) override { target.Draw(call); }

    // Replaces the whole mesh with one quad for each rectangle. A corner is Min plus uv times
    // Size: {110, 90, 20, 20} runs from (110, 90) to (130, 110). The same uv is the texture
    // coordinate, so a texture spans each rectangle once.
    void Show(const std::vector<Rect>& rects) {
        std::vector<Vertex> corners;
        for (const Rect& rect : rects) {
            for (const Vector2& uv : QuadCorners)
                corners.push_back({.position = {rect.Min() + uv * rect.Size(), 0}, .uv0 = uv});
        }
        mesh->SetQuads(corners);
    }

    // Must stand before call, which takes the raw pointer as it is built and does not own the
    // mesh.
    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();
    DrawCall call{mesh.get()};
};

class Render : public PixelTest {
protected:
    // A unit of the world is a pixel of the screen.
    static Camera& AddCamera(Color background) {
        auto& camera = SceneObject::Create().AddComponent<Camera>();
        // The screen is 320 by 240. The camera looks at its middle, and orthographicSize is half
        // the height, so world (0, 0) falls on the lower left corner.
        camera.GetTransform().SetPosition({160, 120, -100});
        camera.orthographic = true;
        camera.orthographicSize = 120;
        camera.backgroundColor = background;
        return camera;
    }

    static MeshRenderer& AddSquare(Vector3 center, Color color, std::string_view shader = "UI/Default") {
        auto& object = SceneObject::Create();
        object.GetTransform().SetPosition(center);
        object.GetTransform().SetLocalScale(Vector3(40));
        object.AddComponent<MeshFilter>().mesh = Mesh::Quad();
        auto& renderer = object.AddComponent<MeshRenderer>();
        // A material for each square, so recolouring one leaves the others alone.
        renderer.SetMaterial(Material::Create(shader));
        renderer.sharedMaterial->SetColor("_Color", color);
        return renderer;
    }

    Overlay& overlay = SceneObject::Create().AddComponent<Overlay>();
};

TEST_F(Render, SortingOrderBeatsDistanceAndOverlaysComeLast) {
    AddCamera(Black);
    AddSquare({100, 100, 0}, Red);
    auto& far = AddSquare({100, 100, 5}, Green);
    overlay.Show({{110, 90, 20, 20}});
    Step();
    // With equal sorting orders the nearer square is on top: the camera is at z -100, so 0 is
    // nearer than 5.
    EXPECT_THAT(PixelAt(100, 100), IsColor(Red));

    far.sortingOrder = 1;
    far.sharedMaterial->SetColor("_Color", {0, 1, 0, 0.5f});
    Step();
    // The farther square is now drawn last, and half green over red gives half of both.
    EXPECT_THAT(PixelAt(100, 100), IsColor({0.5f, 0.5f, 0}));
    EXPECT_THAT(PixelAt(115, 100), IsColor(White));

    // A solid thing hides what lies behind it, whatever the order.
    AddSquare({100, 100, -5}, Blue, "Legacy Shaders/Bumped Specular");
    Step();
    // The shader is lit, so the colour is only near to pure blue.
    EXPECT_THAT(PixelAt(100, 100), IsColor(Blue, 20));
}

TEST_F(Render, CamerasKeepToTheirDepthViewportAndLayers) {
    Camera& inset = AddCamera(Green);
    inset.depth = 1;
    // Reaches past the right edge and is cut to the right half, from x 160.
    inset.rect = {0.5f, 0, 1, 1};
    inset.cullingMask = 1 << LayerMask::NameToLayer("uieffect");
    AddCamera(Blue).cullingMask = 1;
    AddSquare({160, 60, 0}, Red).GetSceneObject().SetLayer(10);
    AddSquare({160, 180, 0}, White);
    Step();
    EXPECT_THAT(PixelAt(159, 60), IsColor(Blue));
    EXPECT_THAT(PixelAt(159, 180), IsColor(White));
    EXPECT_THAT(PixelAt(160, 180), IsColor(Green));
    // The inset centres world x 160 in its own half, at screen x 240, so the red square appears
    // there. The blue camera draws layer 0 only and does not show it at x 159.
    EXPECT_THAT(PixelAt(240, 60), IsColor(Red));
    EXPECT_THAT(PixelAt(240, 180), IsColor(Green));
}

TEST_F(Render, ScreenPointsAndRaysAgreeWithWhatAPerspectiveCameraDraws) {
    Camera& camera = AddCamera(Black);
    camera.orthographic = false;
    // An offset viewport and a turn about three axes, so that an error in one of them is not
    // hidden.
    camera.rect = {0.25f, 0, 0.75f, 1};
    camera.GetTransform().SetEulerAngles({10, -15, 20});
    const Vector3 place(90, 150, 300);
    AddSquare(place, Red).GetTransform().SetLocalScale(Vector3(10));
    Step();
    const Vector3 seen = camera.WorldToScreenPoint(place);
    EXPECT_THAT(PixelAt(seen), IsColor(Red));
    // seen carries the depth in z, without which the way back to a world point would not be
    // unique.
    EXPECT_LT(glm::distance(camera.ScreenToWorldPoint(seen), place), 0.01f);
    const Ray ray = camera.ScreenPointToRay(seen);
    // Lands on the place only if the direction has length 1.
    EXPECT_LT(glm::distance(ray.origin + ray.direction * glm::distance(ray.origin, place), place), 0.01f);
}

TEST_F(Render, ARenderTextureShowsInTheSameFrameUprightAndWithItsTransparency) {
    AddCamera(Blue).cullingMask = 0;
    for (const int samples : {1, 4}) {
        Camera& camera = AddCamera(Color::Clear());
        // Drawn after the blue camera, yet its texture must be ready when the overlay shows it in
        // the same frame.
        camera.depth = 9;
        camera.targetTexture = std::make_shared<RenderTexture>(320, 240, 24, samples);
        auto& square = AddSquare({40, 200, 0}, {1, 0, 0, 0.5f});
        overlay.Show({{0, 0, 320, 240}});
        overlay.call.texture = camera.targetTexture.get();
        Step();
        // Half red and half blue: the transparency counts once, not again when the texture is
        // shown.
        EXPECT_THAT(PixelAt(40, 200), IsColor({0.5f, 0, 0.5f})) << samples;
        // 200 mirrored in a height of 240 is 40, so red here would mean an upside-down picture.
        EXPECT_THAT(PixelAt(40, 40), IsColor(Blue)) << samples;
        Destroy(&square.GetSceneObject());
        Step();
    }
}

TEST_F(Render, OnlyChangedVerticesAreSentAndTheyShow) {
    overlay.Show({{0, 0, 10, 10}, {20, 0, 10, 10}, {40, 0, 10, 10}});
    // The first frame sends the new vertices, the second has nothing left to send.
    Step(2);
    EXPECT_EQ(Graphics::Stats().verticesUploaded, 0);

    // Vertices 4 to 7 are the second square. A quad takes six indices, so starting at index 6
    // skips the first square.
    for (Vertex& vertex : overlay.mesh->EditVertices(4, 4)) vertex.color = ToColor32(Red);
    overlay.call.firstIndex = 6;
    overlay.call.clip = Rect{0, 0, 45, 100};
    Step();
    EXPECT_EQ(Graphics::Stats().verticesUploaded, 4);
    EXPECT_EQ(CountPixels({0, 0, 60, 20}, Red), 100);
    // The clip ends at x 45 and leaves 5 of the third square's 10 columns: 5 times 10 is 50.
    EXPECT_EQ(CountPixels({0, 0, 60, 20}, White), 50);

    // One square more than before, so the mesh outgrows what was sent earlier. The clip and first
    // index still apply and leave the fourth square visible.
    overlay.Show({{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, {10, 10, 10, 10}});
    Step();
    EXPECT_THAT(PixelAt(15, 15), IsColor(White));
}

TEST_F(Render, AnOpaquePictureCoversWhatLiesBehindAndWhatTurnsTranslucentBlendsAgain) {
    AddCamera(Blue);
    const auto texture = std::make_shared<Texture2D>(Picture(2, 2, ToColor32(Red)));
    // Point filtering keeps neighbouring texels from mixing at the places tested.
    texture->filterMode = FilterMode::Point;
    overlay.Show({{0, 0, 100, 100}});
    overlay.call.texture = texture.get();
    overlay.call.clip = Rect{0, 0, 50, 100};
    Step();
    EXPECT_THAT(PixelAt(25, 25), IsColor(Red));
    // Outside the clip the opaque picture covers nothing, so the background must still be drawn
    // there.
    EXPECT_THAT(PixelAt(75, 25), IsColor(Blue));

    overlay.call.clip.reset();
    for (Vertex& vertex : overlay.mesh->EditVertices(0, 4)) vertex.color.a = 128;
    Step();
    EXPECT_THAT(PixelAt(25, 25), IsColor({0.5f, 0, 0.5f}));

    for (Vertex& vertex : overlay.mesh->EditVertices(0, 4)) vertex.color.a = 255;
    // Texel (1, 0) fills x 50 to 100 and y 0 to 50. The vertices are opaque again, so this texel
    // alone makes the right side blend.
    texture->SetPixel(1, 0, Color{0, 1, 0, 0.5f});
    Step();
    EXPECT_THAT(PixelAt(25, 25), IsColor(Red));
    EXPECT_THAT(PixelAt(75, 25), IsColor({0, 0.5f, 0.5f}));
}

TEST_F(Render, TexturesFollowTheirPixelsAndDrawWhiteOnceDestroyed) {
    const auto texture = std::make_shared<Texture2D>(Picture(2, 2, ToColor32(Red)));
    texture->filterMode = FilterMode::Point;
    overlay.Show({{0, 0, 100, 100}});
    overlay.call.texture = texture.get();
    Step();
    texture->SetPixel(0, 1, Green);
    Step();
    EXPECT_THAT(PixelAt(25, 75), IsColor(Green));
    EXPECT_THAT(PixelAt(25, 25), IsColor(Red));

    EXPECT_FALSE(texture->LoadImage(AsBytes("no picture")));
    // The new picture is 5 by 3, so the texture changes its size as well as its pixels.
    ASSERT_TRUE(texture->LoadImage(EncodePng(Picture(5, 3, ToColor32(Blue)))));
    Step();
    EXPECT_THAT(PixelAt(25, 75), IsColor(Blue));

    // The shared pointer keeps the object in memory, so the pointer in the draw call stays valid
    // though the texture is destroyed.
    DestroyImmediate(texture.get());
    Step();
    EXPECT_THAT(PixelAt(25, 75), IsColor(White));
}

TEST_F(Render, ReadingBeyondTheScreenGivesBlack) {
    AddCamera(Red);
    Step();
    const auto shot = std::make_shared<Texture2D>(20, 20, TextureFormat::RGB24);
    // The texture takes 20 by 20 pixels from (-10, 230). Its pixel (10, 9) is screen (0, 239), the
    // last row; one step left or up is outside.
    shot->ReadPixels({-10, 230, 500, 500});
    EXPECT_EQ(shot->GetPixel(10, 9), Red);
    EXPECT_EQ(shot->GetPixel(9, 9), Black);
    EXPECT_EQ(shot->GetPixel(10, 10), Black);

    // None of these fits an int, and converting them unchecked is undefined. The pixel was red
    // before, so black also shows that it was written anew.
    for (const float wild : {1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN()}) {
        shot->ReadPixels({wild, wild, 20, 20});
        EXPECT_EQ(shot->GetPixel(10, 9), Black);
    }
    // Adding the width to this x would overflow an int.
    EXPECT_THAT(Graphics::ReadScreen(std::numeric_limits<int>::max(), 0, 4, 4).At(0, 0), IsColor(Black));
}

TEST_F(Render, ACameraHandlerSeesItsOwnDrawingAndMayDestroyLaterCameras) {
    Camera& first = AddCamera(Red);
    Camera& second = AddCamera(Green);
    Color32 seen;
    first.onPostRender += [&] {
        // Runs before the second camera and the overlay have drawn; either would change this
        // pixel.
        seen = PixelAt(5, 5);
        DestroyImmediate(&second.GetSceneObject());
    };
    overlay.Show({{0, 0, 10, 10}});
    Step();
    EXPECT_THAT(seen, IsColor(Red));
    EXPECT_THAT(PixelAt(50, 50), IsColor(Red));
}

TEST_F(Render, AScreenshotIsOfTheFrameThatFollowsTheRequest) {
    Camera& camera = AddCamera(Red);
    Step();
    ScreenCapture::CaptureScreenshot("shot.png");
    // Changed after the request, so a red picture would be the frame before it.
    camera.backgroundColor = Green;
    const std::string path = settings.persistentDataPath + "/shot.png";
    ASSERT_TRUE(StepUntil([&] { return Files::Exists(path); }));
    EXPECT_THAT(DecodePicture(Files::Read(path)).At(319, 239), IsColor(Green));
}

TEST_F(Render, ALabelKeepsItsChineseGlyphsWhenTheAtlasGrows) {
    AddCamera(Black);
    auto& label = SceneObject::Create().AddComponent<TextMesh>();
    label.GetTransform().SetPosition({160, 120, 0});
    label.text = "一二三\nTorvane 麻将";
    label.characterSize = 10;
    label.color = Green;
    Step();
    SaveScreenshot("label");
    const Picture before = Graphics::ReadScreen();
    EXPECT_GT(CountPixels({112, 120, 96, 40}, Green, 100), 200);
    // So wide a tolerance counts even faint green: the area left of the label must be empty.
    EXPECT_EQ(CountPixels({0, 120, 110, 120}, Green, 250), 0);

    Font& font = *Font::Builtin();
    // Asks for new glyphs until the atlas version leaves 0. The label's glyphs may then lie
    // elsewhere in the atlas, yet the picture must be the same to the pixel.
    for (char32_t character = U'牌'; font.AtlasVersion() == 0; ++character)
        font.GetGlyph(character, 60, FontStyle::Bold);
    Step();
    EXPECT_TRUE(std::ranges::equal(Graphics::ReadScreen().Pixels(), before.Pixels()));
}

using Fonts = EngineTest;

TEST_F(Fonts, AFullAtlasStartsAgainInsteadOfGrowingWithoutEnd) {
    Font& font = *Font::Builtin();
    int side = 0;
    // side is the width before a round, and a round asks for glyphs until the version changes. A
    // new version with the same width means that the atlas started again, which ends the loop.
    for (char32_t character = U'牌'; side != font.Atlas()->Width();) {
        side = font.Atlas()->Width();
        for (const uint32_t version = font.AtlasVersion(); font.AtlasVersion() == version;)
            font.GetGlyph(character++, Font::MaxSize);
    }
    const Glyph bar = font.GetGlyph(U'一', 100);
    const Vector2 middle = bar.uv.Center() * static_cast<float>(side);
    // The character is a single bar, so the middle of its box is solid if it was drawn properly
    // into the restarted atlas.
    EXPECT_EQ(font.Atlas()->GetPixel(middle.x, middle.y).a, 1);
    EXPECT_EQ(bar.advance, 100);
}

TEST_F(Fonts, WhatIsNoFontIsRefused) {
    // The second begins with the tag of a font collection, so a check of the first four bytes
    // alone would accept it.
    for (const std::string_view file : {"", "ttcf, and nothing that should follow"}) {
        EXPECT_THROW(Font{ToBytes(file)}, InvalidDataException);
    }
}

}  // namespace
}  // namespace torvane

namespace torvane {
namespace {

TEST_F(Render, AStillFrameClearsTheScreenOnceWhateverItsCamerasAsk) {
    // The cameras of a table: a sky that clears the screen, three canvases that clear depth, and the overlays.
    Camera& sky = AddCamera(Blue);
    for (int i = 1; i <= 3; ++i) {
        auto& canvas = SceneObject::Create().AddComponent<Camera>();
        canvas.clearFlags = CameraClearFlags::Depth;
        canvas.cullingMask = 1 << LayerMask::NameToLayer("UI");
        canvas.depth = static_cast<float>(i);
    }
    overlay.Show({{10, 10, 20, 20}});
    Step(2);
    const Graphics::FrameStats stats = Graphics::Stats();
    // The canvases draw nothing solid, so the depth they ask to clear is still untouched and only
    // the sky's clear is carried out.
    EXPECT_EQ(stats.fullClears, 1);
    EXPECT_EQ(stats.partialClears, 0);
    EXPECT_EQ(stats.screenCopies, 0);
    EXPECT_THAT(PixelAt(50, 50), IsColor(Blue));
    EXPECT_THAT(PixelAt(15, 15), IsColor(White));

    // What a solid thing leaves in the depth buffer is cleared for the next camera that draws something solid, and
    // only then.
    AddSquare({100, 100, 0}, Red, "Legacy Shaders/Bumped Specular");
    Step(2);
    EXPECT_EQ(Graphics::Stats().fullClears, 1);
    EXPECT_THAT(PixelAt(100, 100), IsColor(Red, 40));

    // A solid square behind the red one, seen by a camera that comes after the canvases; a corner is cleared as a
    // corner.
    constexpr int Behind = 10;
    // The sky leaves out the green square, so that only the later camera draws it. It lies behind
    // the red one and shows only if the depth was cleared in between.
    sky.cullingMask = ~(1 << Behind);
    auto& later = AddCamera(Blue);
    later.clearFlags = CameraClearFlags::Depth;
    later.cullingMask = 1 << Behind;
    later.depth = 5;
    AddSquare({100, 100, 5}, Green, "Legacy Shaders/Bumped Specular").GetSceneObject().SetLayer(Behind);
    auto& corner = AddCamera(Green);
    corner.depth = 9;
    // A quarter of each side, 80 by 60 pixels, counted as a partial clear. The two full ones are
    // the sky's and the later camera's.
    corner.rect = {0, 0, 0.25f, 0.25f};
    Step(2);
    EXPECT_EQ(Graphics::Stats().fullClears, 2);
    EXPECT_EQ(Graphics::Stats().partialClears, 1);
    EXPECT_THAT(PixelAt(100, 100), IsColor(Green, 40));
    EXPECT_THAT(PixelAt(10, 40), IsColor(Green));
    EXPECT_THAT(PixelAt(300, 200), IsColor(Blue));
}

class Headless : public WithPixels<EngineTest, 640, 360> {
protected:
    // Layers of a whole screen, as a busy loading screen has.
    Headless() {
        // The members below are already built when this body runs.
        overlay.Show(std::vector<Rect>(10, Rect{0, 0, 640, 360}));
        overlay.call.texture = texture.get();
    }

    // A change to the texture waits for the frames that sampled it before.
    double CostOfAChangedTexture() {
        texture->SetPixel(0, 0, Color{1, 0, 0, 1});
        const double start = ProcessSeconds();
        Step();
        return ProcessSeconds() - start;
    }

    // An alpha of 0.1 keeps the layers translucent, so none hides another and ten have to be
    // blended.
    std::shared_ptr<Texture2D> texture = std::make_shared<Texture2D>(Picture(8, 8, ToColor32(Color{0, 0, 1, 0.1f})));
    Overlay& overlay = SceneObject::Create().AddComponent<Overlay>();
};

TEST_F(Headless, FramesAreDrawnAsTheyComeAndHoldNoMemory) {
    Step(10);
    // The measure for the end: if frames piled up undrawn, the change after 400 more would wait
    // far longer than this one.
    const double afterFew = CostOfAChangedTexture();
    const int64_t heap = HeapBytes();
    Step(400);
    // 16 MiB over 400 frames is about 42 KB a frame, so a larger steady leak fails.
    EXPECT_LT(HeapBytes() - heap, 16 << 20);
    // With 0.01 seconds at first the limit is 0.1; the constant absorbs noise when the first cost
    // is tiny.
    EXPECT_LT(CostOfAChangedTexture(), 5 * afterFew + 0.05);
}

}  // namespace
}  // namespace torvane
