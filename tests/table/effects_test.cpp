/*
 * Tests the table's effects in a running engine: particles, animation, layers, rotators, effects
 * in the UI, materials, gradients, physics callbacks and dice. A test builds objects from JSON
 * templates or on the canvas, drives them from Lua or C++, steps frames of a chosen length, and
 * then checks components, pixels or the log. Expected scales and pixel positions rest on the
 * fixture's screen of 320 by 240.
 */
#include "base/json.h"
#include "engine/bundles/resources.h"
#include "engine/bundles/scene_document.h"
#include "engine/canvas/event_system.h"
#include "engine/motion/components.h"
#include "engine/motion/physics.h"
#include "engine/render/sprite.h"
#include "support/host/host_test.h"
#include "support/pixels/pixel_test.h"
#include "support/ui/ui_driver.h"
#include "table/animation.h"
#include "table/bindings.h"
#include "table/image_effects.h"
#include "table/particle_scaling.h"
#include "table/ui_3d_effect.h"

namespace torvane {
namespace {

class Effects : public WithUi<HostTest> {
protected:
    Effects() : WithUi({BindTable}) {
        Screen::Resize(320, 240);
        // Templates name their components by type, so the types have to be in the catalog before a
        // test builds its first template.
        auto& catalog = Slot<ComponentCatalog>();
        for (const auto add :
             {RegisterRenderComponents, RegisterCanvasComponents, RegisterMotionComponents, RegisterTableComponents})
            add(catalog);
    }

    // Gives the template itself, not an instance, so that a test can still change it, as the test
    // of effects in the UI does with the colour.
    static SceneObject& Template(std::string_view json) {
        return BuildTemplate(ParseJson(json), "thing", Resources::Store());
    }
    // The scripts know it as `thing`.
    SceneObject& Make(std::string_view json, Transform* parent = nullptr) {
        SceneObject& object = Instantiate(Template(json), parent);
        // The next Make takes the name over, so a script that needs an earlier object must have
        // kept it under another name.
        SetGlobal("thing", &object);
        return object;
    }
    template <class T>
    T& AddToCanvas(Rect area) {
        return MakeRect("graphic", canvas, area).template AddComponent<T>();
    }

    // As a member it is made before the constructor's body runs, so the canvas already exists when
    // the screen is resized.
    Canvas& canvas = MakeCanvas();
};

// The sizes 2, 3, 4 and 5 all differ, so that a mix-up shows in the comparison. The smoke has the
// longer duration but does not emit, and the spare has the longest but is inactive; neither may
// count towards the helper's duration.
constexpr std::string_view Fireworks = R"({"children": [
    {"name": "rocket", "transform": {"localScale": [2, 2, 2]}, "components": [
        {"type": "ParticleSystem", "startDelay": 1, "duration": 2, "startLifetime": 3, "startSize": 2},
        {"type": "ParticleSystemRenderer", "lengthScale": 3, "velocityScale": 4}]},
    {"name": "smoke", "components": [{"type": "ParticleSystem", "duration": 9, "emissionEnabled": false, "startSize": 5}]},
    {"name": "spare", "active": false, "components": [{"type": "ParticleSystem", "duration": 30}]}]})";

// Of the rocket, its renderer, the smoke and the spare.
std::vector<float> SizesOf(const SceneObject& fireworks) {
    // `true` includes inactive children, which makes the spare the third system.
    const auto systems = fireworks.GetComponentsInChildren<ParticleSystem>(true);
    const auto* renderer = fireworks.GetComponentInChildren<ParticleSystemRenderer>();
    return {systems[0]->startSize, renderer->lengthScale, renderer->velocityScale, systems[1]->startSize,
            systems[2]->startSize};
}
// The spare's size is expected to stay 1 whatever the factor, because it is inactive.
auto AreScaledBy(float f) { return testing::Pointwise(testing::FloatNear(1e-3f), {2 * f, 3 * f, 4 * f, 5 * f, 1.0f}); }

TEST_F(Effects, TheParticleHelperScalesFromTheFirstSizesByTheRootOfThree) {
    SceneObject& fireworks = Make(Fireworks);
    Lua("helper = Host.ParticleHelperManager.GetParticleHelper()");
    EXPECT_THAT(LuaError("helper.Scale = 2"), testing::HasSubstr("call Init first"));
    // The second Init and the second Scale must both go back to the first sizes. The rocket's 2
    // becomes 2 x 2 x 1.7321 = 6.93, with no trace of the 7.
    Lua("helper:Init(thing) helper.Scale = 7 helper:Init(thing) helper.Scale = 2 helper.Rotation = 0.5");
    // The duration of 4 equals the rocket's delay of 1 plus its lifetime of 3, which is longer
    // than its emission of 2.
    EXPECT_EQ(Show("helper.Duration, helper.scale, thing.Transform.LocalScale.z"), "4.0, 2.0, 2.0");
    EXPECT_THAT(SizesOf(fireworks), AreScaledBy(3.4641f));
    EXPECT_EQ(fireworks.GetComponentInChildren<ParticleSystem>()->startRotation, 0.5f);

    // The helper must bear that a system it was set up with is gone. The new Init then finds just
    // the smoke, which does not emit, and the inactive spare, so the duration is 0.
    Lua(R"(Ploxa.Object.DestroyImmediate(thing.Transform:Find("rocket").SceneObject)
           helper.Scale = 1 helper:Destroy() helper:Init(thing))");
    EXPECT_EQ(Eval<float>("helper.Duration"), 0);
}

TEST_F(Effects, TheScalersShrinkOnlyOnScreensNarrowerThanTheDesign) {
    SceneObject& fireworks = Make(Fireworks);
    fireworks.AddComponent<UIParticleScale>();
    Lua("scaler = Host.ParticleScaleListener.Get(thing) assert(scaler == Host.ParticleScaleListener.Get(thing))");
    Step();
    // Both values are 0.75 of the scales in the template, 2 for the rocket and 1 for the spare, so
    // this scaler reaches inactive children too.
    EXPECT_FLOAT_EQ(fireworks.GetTransform().Find("rocket")->LocalScale().y, 1.5f);
    EXPECT_FLOAT_EQ(fireworks.GetTransform().Find("spare")->LocalScale().y, 0.75f);
    EXPECT_THAT(SizesOf(fireworks), AreScaledBy(1));

    // The screen is 4:3 and the design 8:3, which gives a factor of 0.5. The second round must end
    // at 0.5 again and not at 0.25, so the sizes may not shrink from their already scaled values.
    for (int again = 0; again < 2; ++again) {
        Lua("scaler.designScreenWidth, scaler.designScreenHeight = 8, 3 scaler:CacheParticleScale() "
            "scaler:ResetScale()");
        Step();
        EXPECT_THAT(SizesOf(fireworks), AreScaledBy(0.5f));
    }
}

TEST_F(Effects, EverySwitchOfAnimationDoublesTheSpeedAndClipEventsArrive) {
    SceneObject& hand = Make(R"({"components": [{"type": "MJAnimatorController"}], "children": [{"components": [
        {"type": "AnimationClipEventHandler"},
        {"type": "Animator", "clips": [{"name": "rest", "parameter": "animation"}, {"name": "draw", "parameter": "animation1"},
            {"name": "discard", "parameter": "animation2", "events": [{"time": 0.2, "name": "translateevent"},
                {"time": 0.5, "name": "hitevent"}, {"time": 1, "name": "endevent"}]}]}]}]})");
    std::string heard;
    auto& events = *hand.GetComponentInChildren<AnimationClipEventHandler>();
    // No handler is set for the translate event at 0.2, so it leaves nothing in `heard`.
    events.hitHandler = [&] { heard += "hit "; };
    events.endHandler = [&] { heard += "end"; };
    Step();
    Lua(R"(hand, animator = thing:GetComponent(Host.MJAnimatorController), thing:GetComponentInChildren(Ploxa.Animator)
           hand:SetSpeed(0.5) hand:ChangeAnimation(Host.AnimationType.Animation1))");
    EXPECT_EQ(Show("animator.CurrentClipName, animator.Speed"), "draw, 0.5");
    Lua("hand:ChangeAnimation(Host.AnimationType.Animation2)");
    Step(2, 0.25);
    EXPECT_EQ(heard, "hit end");

    // This controller has no animator to drive. Both calls must still go through, and the name it
    // reports is not the one it was asked for.
    Lua("alone = Ploxa.SceneObject():AddComponent(Host.MJAnimatorController) alone:SetSpeed(1) "
        "alone:ChangeAnimation('x')");
    EXPECT_EQ(Show("alone:GetCurrentAnimationName()"), "animation");
}

TEST_F(Effects, LayersAndSortingOrdersReachActiveObjectsOnly) {
    SceneObject& tiles = Make(R"({"components": [{"type": "ParticalDepth", "order": 7}], "children": [
        {"components": [{"type": "MeshRenderer"}]}, {"active": false, "components": [{"type": "MeshRenderer"}]}]})");
    Lua("Host.Layers.ChangeLayer(thing.Transform, Host.Layers.UIEffect)");
    std::vector<int> found;
    // The inactive renderer is listed as well, and its layer and order are both expected to be 0
    // still. The active one has the new layer 10 and the order 7 of the component above it.
    for (const Renderer* tile : tiles.GetComponentsInChildren<Renderer>(true)) {
        found.insert(found.end(), {tile->GetSceneObject().Layer(), tile->sortingOrder});
    }
    EXPECT_THAT(found, testing::ElementsAre(10, 7, 0, 0));
    EXPECT_EQ(Show("thing.Layer, Host.Layers.NameToLayer('none')"), "10, -1");
    EXPECT_THAT(LuaError("Host.Layers.ChangeLayer(thing.Transform, 'none')"),
                testing::HasSubstr("no layer named none"));
}

TEST_F(Effects, ADelayedHierarchyComesBackAndRotatorsTurnAboutTheirAxes) {
    SceneObject& late = Make(R"({"components": [{"type": "Delay"}], "children": [{"name": "child"}]})");
    const Transform& wheel =
        Make(R"({"transform": {"localRotation": [0, 90, 0]}, "components": [{"type": "xuanzhuan"}]})").GetTransform();
    const Transform& top =
        Make(R"({"transform": {"localRotation": [30, 10, 0]}, "components": [{"type": "Rotate"}]})").GetTransform();
    Step(3, 0.25);
    EXPECT_FALSE(late.ActiveSelf() || late.GetTransform().GetChild(0).GetSceneObject().ActiveSelf());
    // Three frames of 0.25 make 0.75 seconds. The wheel turns 90 degrees a second, which gives
    // 67.5, and the top 100 a second, from 10 to 85.
    EXPECT_LT(glm::distance(wheel.EulerAngles(), Vector3(67.5f, 90, 0)), 0.01f);
    EXPECT_LT(glm::distance(top.EulerAngles(), Vector3(30, 85, 0)), 0.01f);
    Step(2, 0.25);
    // By now 1.25 seconds have passed. The lookup by name finds active objects, so the child and
    // the parent above it must both be back.
    EXPECT_TRUE(SceneObject::Find("child"));
}

TEST_F(Effects, EachEffectInTheUiShowsItsOwnObjectAndLeavesNothingBehind) {
    DrawOffscreen(320, 240);
    // Counted before the effects exist, so that whatever they put at the top of the scene shows up
    // as a difference once they are switched off.
    const size_t roots = SceneObject::Roots().size();
    auto& root = MakeRect("effects", canvas, {0, 0, 320, 240});
    // Kept inactive while it is filled, so that the effects start in the loop below, when their
    // prefabs are set.
    root.SetActive(false);
    const Color colors[] = {{1, 0, 0}, {0, 1, 0}};
    for (const int i : {0, 1}) {
        SceneObject& square = Template(R"({"active": false, "layer": 10, "transform": {"localPosition": [0, 0, 2]},
            "components": [{"type": "MeshFilter", "mesh": "builtin:Quad"}, {"type": "MeshRenderer"}]})");
        square.GetComponent<MeshRenderer>()->GetMaterial()->SetColor("_Color", colors[i]);
        MakeRect("effect", root.GetTransform(), {100.0f * i, 0, 100, 100}).AddComponent<UI3DEffect>().effectPrefab =
            square;
    }
    MakeRect("empty", root.GetTransform(), {200, 0, 100, 100}).AddComponent<UI3DEffect>();
    // This prefab contains the effect itself and would nest without end. It has to be refused with
    // an error, like the missing prefab before it.
    MakeRect("endless", root.GetTransform(), {200, 0, 100, 100}).AddComponent<UI3DEffect>().effectPrefab = root;

    // The second round shows that the effects can be set up again after they were taken down.
    for (int round = 0; round < 2; ++round) {
        root.SetActive(true);
        Step();
        EXPECT_EQ(log.TakeErrors("EffectPrefab can't be null"), 1);
        EXPECT_EQ(log.TakeErrors("EffectPrefab can't hold a UI3DEffect"), 1);
        EXPECT_THAT(PixelAt(50, 50), IsColor(colors[0]));
        EXPECT_THAT(PixelAt(150, 50), IsColor(colors[1]));
        // The area is 120 by 100, so 12000 means that every pixel is black: the two refused
        // effects draw nothing, and neither does the second square in the last 20 columns of its
        // rectangle.
        EXPECT_EQ(CountPixels({180, 0, 120, 100}, Color::Black()), 12000);
        // The reference does not keep the texture alive, so it turns empty when the effect lets
        // the texture go.
        const Ref<Texture> texture = root.GetComponentInChildren<RawImage>()->GetTexture().get();
        root.SetActive(false);
        Step();
        EXPECT_FALSE(texture);
        EXPECT_EQ(SceneObject::Roots().size(), roots);
    }
}

TEST_F(Effects, TheLightSweepsAcrossTheSpritesOwnPartOfItsAtlas) {
    DrawOffscreen(320, 240);
    auto& image = AddToCanvas<Image>({0, 0, 200, 40});
    image.GetSceneObject().AddComponent<Flowlight>().power = 1;
    Step();
    const auto atlas = std::make_shared<Texture2D>(Picture(64, 64, {0, 0, 0, 255}));
    // The sprite is a small part of the atlas. Were the light laid over the whole atlas, the
    // streak would not cross the image at the places expected below.
    image.SetSprite(std::make_shared<Sprite>(atlas, Rect{32, 16, 16, 8}));
    image.SetMaterial(Material::Create("UI/Flowlight"));
    // The streak moves 1.35 widths a second, from 0.6 widths before the sprite.
    for (const auto& [frames, x] : {std::pair(6, 42), std::pair(4, 150)}) {
        // After 0.6 seconds the streak is at 0.6 x 1.35 - 0.6 = 0.21 widths, pixel 42 of 200;
        // after a full second it is at 0.75 widths, pixel 150.
        Step(frames, 0.1);
        EXPECT_THAT(PixelAt(x, 20), IsColor(ToColor({255, 235, 4}), 6));
        EXPECT_THAT(PixelAt(x + 15, 20), IsColor(Color::Black()));
    }
}

TEST_F(Effects, TheScrollingValueRunsDownLightsTheGraphicAndStartsOver) {
    DrawOffscreen(320, 240);
    auto& image = AddToCanvas<Image>({0, 0, 200, 40});
    image.SetColor(Color::Black());
    image.SetMaterial(Material::Create("UI/FlowTexture"));
    image.GetSceneObject().AddComponent<SetFlowTexMaterial>();
    Step(1, 0.1);
    EXPECT_THAT(PixelAt(100, 20), IsColor(Color::Black()));
    Step(6, 0.25);
    EXPECT_THAT(PixelAt(100, 20), IsColor({0.5f, 0.5f, 0.5f}));
    Step(7, 0.25);
    // Compared exactly, just after the value has started over, so the frame counts and lengths
    // above cannot be changed freely.
    EXPECT_EQ(image.GetMaterial()->GetFloat("_slider"), 3.2f);
}

TEST_F(Effects, ThePointerPassesThroughClearPixels) {
    Picture picture(4, 2, Color32::White());
    // The sprite shows the right half of the picture, 2 by 2 pixels on 100 by 100, so a pixel
    // covers 50 units. These two are its upper row, with alphas just below and just above the
    // default threshold.
    picture.At(2, 1).a = 12;
    picture.At(3, 1).a = 13;
    auto& image = AddToCanvas<Image>({0, 0, 100, 100});
    image.SetSprite(std::make_shared<Sprite>(std::make_shared<Texture2D>(picture), Rect{2, 0, 2, 2}));
    auto& target = image.GetSceneObject().AddComponent<SpriteAlphaHitTarget>();
    Step();
    EXPECT_FALSE(EventSystem::Raycast({25, 75}).object);
    EXPECT_TRUE(EventSystem::Raycast({75, 75}).object);
    // No alpha reaches 1.5, yet a fully opaque pixel must still be hit, so the threshold may not
    // count for more than 1.
    target.Configure(1.5f);
    EXPECT_FALSE(EventSystem::Raycast({75, 75}).object);
    EXPECT_TRUE(EventSystem::Raycast({25, 25}).object);
}

TEST_F(Effects, AGradientRunsFromTheLowestVertexToTheHighest) {
    auto& image = AddToCanvas<Image>({0, 0, 40, 40});
    // Borders of 20 on a sprite of 40 leave no middle part, so the vertices lie at heights -20, 0
    // and 20, and the expected levels are 0, 127 and 255.
    image.SetSprite(
        std::make_shared<Sprite>(std::make_shared<Texture2D>(40, 40), Rect{0, 0, 40, 40}, Vector2(), Vector4(20)));
    image.SetType(ImageType::Sliced);
    Step();
    image.GetSceneObject().AddComponent<Gradient>().bottomColor = {1, 0, 0};
    Step();
    for (const UIVertex& vertex : image.GetMesh().vertices) {
        const uint8_t level = vertex.position.y < 0 ? 0 : vertex.position.y > 0 ? 255 : 127;
        EXPECT_EQ(ToColor32(vertex.color), (Color32{255, level, level, 255}));
    }
}

TEST_F(Effects, TheColoursOfATextMoveOnOneVertexAFrame) {
    auto& text = AddToCanvas<Text>({0, 0, 300, 100});
    text.SetText("abcdefg");
    text.SetColor({0.5f, 0.5f, 0.5f});
    auto& effect = text.GetSceneObject().AddComponent<GradientEffect>();
    // Seven letters of four vertices each make 28, so vertex 25 belongs to the last letter.
    const auto red = [&](size_t vertex) { return text.GetMesh().vertices.at(vertex).color.r; };
    Step();
    // The gradient's own red at this vertex falls by 0.05 a frame: 0.25, 0.2, 0.15, 0.1. It is
    // shown as it is at first; Add then gives 0.5 + 0.15 and Multiply 0.5 x 0.1, where 0.5 is the
    // text's colour.
    EXPECT_FLOAT_EQ(red(25), 0.25f);
    Step();
    EXPECT_FLOAT_EQ(red(25), 0.2f);
    effect.BlendMode = GradientEffect::Blend::Add;
    Step();
    EXPECT_FLOAT_EQ(red(25), 0.65f);
    effect.BlendMode = GradientEffect::Blend::Multiply;
    Step();
    EXPECT_FLOAT_EQ(red(25), 0.05f);

    effect._club = 0;
    Step(30);
    EXPECT_EQ(red(25), 0);
    // Multiply is still on, and a default gradient must leave the text's own 0.5 unchanged.
    effect.EffectGradient = {};
    Step();
    EXPECT_EQ(red(25), 0.5f);
}

TEST_F(Effects, ACardGridOfLessThanTwoByTwoIsOneCell) {
    SceneObject& card = Make(R"({"components": [{"type": "CreatCard", "sizeX": 1, "sizeY": -4}]})");
    Step();
    // The last vertex is the far corner of a single cell of 10 by 10; neither the 1 nor the -4 may
    // lead to an empty mesh.
    EXPECT_EQ(card.GetComponent<MeshFilter>()->mesh->Vertices().back().position, Vector3(10, 0, 10));
}

TEST_F(Effects, AScriptHearsOfTriggersAndCollisionsEvenWhenItFails) {
    // The colliders stand in one column, so the chip falls from 4 through the hoop at 2, a
    // trigger, onto the floor at 0. Place returns the object and its collider, and select takes
    // the collider. The handler notes the name before it fails, so `met` shows that it is called
    // again after an error.
    Lua(R"(
        local function Place(name, y)
            local object = Ploxa.SceneObject(name)
            object.Transform.Position = Ploxa.Vector3(0, y, 0)
            return object, object:AddComponent(Ploxa.BoxCollider2D)
        end
        Place("floor", 0)
        select(2, Place("hoop", 2)).IsTrigger = true
        chip, met = Place("chip", 4), {}
        chip:AddComponent(Ploxa.Rigidbody2D)
        chip:AddComponent(Host.ColiderCheackHandler).luaFunction = function(other)
            met[#met + 1] = other.Name
            error("clumsy")
        end)");
    StepFor(1.5);
    // Takes the chip off the floor, since the end of the collision is logged when the contact is
    // lost.
    Lua("chip.Transform.Position = Ploxa.Vector3(9, 0, 0)");
    Step(2);
    EXPECT_EQ(Show("table.unpack(met)"), "hoop, floor");
    EXPECT_EQ(log.TakeErrors("clumsy"), 2);
    // The trigger's beginning and the collision's beginning and end come once each, while the line
    // for a lasting collision repeats as long as the chip lies on the floor.
    for (const char* line : {"开始接触", "-------开始碰撞------------", "------结束碰撞-------------"})
        EXPECT_EQ(log.Count(line), 1) << line;
    EXPECT_GT(log.Count("------正在碰撞-------------"), 10);
}

TEST_F(Effects, ADieIsFoundByRaysAndThrownByTheSpaceKey) {
    Make(R"({"components": [{"type": "Camera"}, {"type": "RayBehaviour"}]})");
    SceneObject& die = Make(R"({"name": "red die", "transform": {"localPosition": [0, 0, 5]},
        "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}, {"type": "shaiziMove"}]})");
    // The corner misses the die and the centre of the screen, straight ahead of the camera, hits
    // it, hence one line in the log.
    Click({10, 10});
    Click({160, 120});
    EXPECT_EQ(log.Count("red die"), 1);

    Lua(R"(function Cast(z) return Host.LuaPhysicsCompatibility.RaycastWithHit(Ploxa.Ray(Ploxa.Vector3(0, 0, 0), Ploxa.Vector3(0, 0, z))) end
           found, hit = Cast(1))");
    // The die is a unit cube at 5, so its near face is at 4.5. The extra parentheses cut the
    // second cast down to its first result.
    EXPECT_EQ(Show("found, hit.Point.z, hit.Collider.Name, (Cast(-1))"), "true, 4.5, red die, false");

    Press(KeyCode::Space);
    const Vector3 velocity = die.GetComponent<Rigidbody>()->velocity;
    // The test leaves the direction of the throw open, as long as it is level and not zero.
    EXPECT_NE(velocity, Vector3());
    EXPECT_EQ(velocity.y, 0);
}

TEST_F(Effects, TheTaggedCoinFadesAndReturnsWhite) {
    auto& coin = AddToCanvas<Image>({0, 0, 10, 10});
    // Yellow, so that the white at the end proves that the colour was set and not just the alpha
    // restored.
    coin.SetColor({1, 1, 0});
    coin.GetSceneObject().SetTag("1");
    // The effect sits on an object of its own and has to find the coin by its tag.
    Make(R"({"components": [{"type": "TestFlyCoin"}]})");
    Step(7, 0.25);
    EXPECT_LT(coin.GetColor().a, 0.2f);
    Step(2, 0.25);
    EXPECT_EQ(coin.GetColor(), Color::White());
}

}  // namespace
}  // namespace torvane
