/*
 * Draws a card on a 640 by 480 offscreen screen, drags it with a simulated pointer and judges the
 * result by the colour of small patches read back. A shared base holds the camera and a Lua
 * counter that the card's finish handler raises. One fixture builds a flat card from UI images,
 * the other a mesh card seen from above, and each turns a direction and a fraction into a screen
 * position. Tests drag, step the clock, then look, so the time stepped after a release decides
 * which stage of the turn is seen.
 */
#include "engine/bundles/resources.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "support/host/host_test.h"
#include "support/pixels/pixel_test.h"
#include "support/ui/ui_driver.h"
#include "table/bindings.h"
#include "table/creat_card.h"
#include "ui/bindings.h"

namespace torvane {
namespace {

enum class Seen { Table, Back, Face };

// Felt is green and a back mostly blue; a face is grey or red all over.
Seen Look(Vector2 place) {
    // The patch is centred on the place and holds 64 pixels, hence the division by 64 that makes
    // the sum an average.
    const Picture patch = Graphics::ReadScreen(place.x - 4, place.y - 4, 8, 8);
    Vector3 sum;
    for (const Color32 pixel : patch.Pixels()) sum += Vector3(pixel.r, pixel.g, pixel.b) / 64.0f;
    // The felt is about (13, 102, 51), so its blue also exceeds its red by more than 30; only the
    // comparison with green keeps it from counting as a back. Face is what remains when neither
    // test holds, as for grey, where all channels are alike.
    return sum.b > sum.r + 30 && sum.b > sum.g ? Seen::Back : sum.g > sum.r + 30 ? Seen::Table : Seen::Face;
}

struct Direction {
    const char* name;
    Vector2 way;  // of the drag, which starts at the opposite edge
};
const Direction Directions[] = {
    {"leftwards", {-1, 0}}, {"rightwards", {1, 0}}, {"downwards", {0, -1}}, {"upwards", {0, 1}}};

const Vector2 Center(320, 240);

class Reveal : public WithUi<HostTest> {
protected:
    Reveal() : WithUi({BindUi, BindTable}) {
        // Center and the Place functions count on this size.
        DrawOffscreen(640, 480);
        camera.backgroundColor = {0.05f, 0.4f, 0.2f};
        // Finish counts instead of setting a flag, so a handler called twice is noticed.
        Lua("finished = 0 function Finish() finished = finished + 1 end");
    }

    int Finished() { return Eval<int>("finished"); }

    Camera& camera = SceneObject::Create("Camera").AddComponent<Camera>();
};

// A card of 200 by 300 in the middle of the screen, built and wired as a script would.
class Peel : public Reveal {
protected:
    // The canvas and the three sprites must exist before the script runs, because it looks up the
    // one and reads the others as globals.
    Peel() {
        MakeCanvas();
        SetGlobal("back", Resources::Load<Sprite>("pk/bigBack1"));
        SetGlobal("face", Resources::Load<Sprite>("pk/qsz20"));
        SetGlobal("index", Resources::Load<Sprite>("pk/num20"));
        // Only the four clear spots take the pointer; every other image has its raycast turned
        // off, so it can't swallow a press. The spots are 60 wide and centred on the card's edges.
        // The images keep the names of the fields they fill, since Reset reports a child it can't
        // find by name, and Reset comes last, when all fields are set.
        Lua(R"(
            local function Image(name, parent, width, height, x, y)
                local image = Ploxa.SceneObject(name):AddComponent(Ploxa.Image)
                image.Transform:SetParent(parent.Transform, false)
                image.Transform.SizeDelta = Ploxa.Vector2(width or 200, height or 300)
                image.Transform.AnchoredPosition = Ploxa.Vector2(x or 0, y or 0)
                image.RaycastTarget = false
                return image
            end
            seat = Image("seat", Ploxa.SceneObject.Find("Canvas"))
            local panel = Image("panel", seat)
            seat.Enabled, panel.Enabled = false, false
            poker = panel.SceneObject:AddComponent(Host.Poker)
            poker.PokerPanel, poker.pokerBack, poker.onLuaFinishHandler = panel.Transform, back, Finish
            for _, name in ipairs { "NextPageClip", "ClippingPlane", "Shadow", "Left", "Right", "RightNext" } do
                poker[name] = Image(name, panel)
            end
            for _, mask in ipairs { poker.NextPageClip, poker.ClippingPlane } do
                mask.SceneObject:AddComponent(Ploxa.RectMask).ShowMaskGraphic = false
            end
            poker.Right.Color = Ploxa.Color.Clear
            local picture = Image("face", seat)
            picture.Sprite, poker.pokerFace = face, picture.SceneObject
            poker.Num1, poker.Num2 = Image("Num1", picture, 38, 69, -75, 110), Image("Num2", picture, 38, 69, 75, -110)
            poker.Num1.Sprite, poker.Num2.Sprite = index, index
            poker.Num2.Transform.LocalEulerAngles = Ploxa.Vector3(0, 0, 180)
            for edge, place in pairs { Right = { 100, 0 }, Left = { -100, 0 }, Top = { 0, 150 }, Bottom = { 0, -150 } } do
                local spot = Image(edge .. "Spot", seat, 60, 60, table.unpack(place))
                spot.Color, spot.RaycastTarget = Ploxa.Color.Clear, true
                local listener = Host.EventTriggerListener.Get(spot.SceneObject)
                listener.onLuaDown = function() poker["OnMouseDrag" .. edge .. "Page"](poker) end
                listener.onLuaUp = function() poker:OnMouseRelease() end
            end
            flips = 0
            poker.OnFlip:AddListener(function() flips = flips + 1 end)
            poker:Reset())");
        Step();
    }

    // `along` runs from -1 at the edge where the drag starts to 1 at the other.
    static Vector2 Place(Vector2 way, float along) { return Center + way * Vector2(100, 150) * along; }

    // Holds the lifted edge at `along`. From the right it runs ahead of the pointer, half as far again from the middle.
    void Lift(Vector2 way, float along) {
        // At -0.95 the press falls inside a spot: from the right it is at x = 415, and that spot
        // reaches from 390 to 450.
        PointerDown(Place(way, -0.95f));
        // For `along` 0.2 from the right the pointer goes to 0.133, or x = 307, and the edge to
        // 300.
        PointerMove(Place(way, way.x < 0 ? along / 1.5f : along));
        Step(1, 0.1);
    }
    // Lets go where the pointer already is, so the release itself drags nothing.
    void Release() { PointerUp(Input::MousePosition()); }

    // Looks near all four edges, so a fold left open on one side is found.
    void ExpectFlatOnItsBack() {
        for (const Direction& direction : Directions)
            EXPECT_EQ(Look(Place(direction.way, 0.75f)), Seen::Back) << direction.name;
    }
};

// The fold lies halfway between the edge's old and new place. Lifted to 0.2 it is at (-1 + 0.2) /
// 2 = -0.4: the table shows before it, the face from there to 0.2, and the back beyond. The four
// looks stand just either side of these borders.
TEST_F(Peel, FromEachEdgeTheFaceShowsWhereItIsLiftedAndTheCardFinishesOnce) {
    SaveScreenshot("peel-rest");
    int finished = 0;
    for (const auto& [name, way] : Directions) {
        SCOPED_TRACE(name);
        Lua("poker:Reset()");
        Lift(way, 0.2f);
        SaveScreenshot(std::string("peel-") + name);
        EXPECT_EQ(Look(Place(way, -0.47f)), Seen::Table);
        EXPECT_EQ(Look(Place(way, -0.33f)), Seen::Face);
        EXPECT_EQ(Look(Place(way, 0.13f)), Seen::Face);
        EXPECT_EQ(Look(Place(way, 0.27f)), Seen::Back);

        // Each earlier direction has flipped once, so `finished` is also the number of flips so
        // far. An upright drag adds its flip at the release.
        Release();
        // Sideways the card first glides to the far edge.
        EXPECT_EQ(Eval<int>("flips"), finished + (way.x == 0));
        // The handler must run later than 0.4 seconds after the release but within 0.9, by which
        // time the second number is fully opaque.
        StepFor(0.4);
        EXPECT_EQ(Finished(), finished);
        StepFor(0.5);
        EXPECT_EQ(Finished(), ++finished);
        EXPECT_EQ(Eval<float>("poker.Num2.Color.a"), 1);

        // There is no Reset before this drag: a card that has finished must ignore it and stay
        // face up.
        Lift(way, 0.5f);
        Release();
        StepFor(1);
        EXPECT_EQ(Finished(), finished);
        for (const float along : {-0.9f, 0.0f, 0.9f}) EXPECT_EQ(Look(Place(way, along)), Seen::Face);
    }
    SaveScreenshot("peel-finished");
}

TEST_F(Peel, AShortPeelOrAMereTapSpringsBack) {
    for (const auto& [name, way] : Directions) {
        SCOPED_TRACE(name);
        // Posts both events with no step between them, the shortest tap there can be.
        for (const auto kind : {Input::PointerEvent::Kind::Down, Input::PointerEvent::Kind::Up}) {
            Input::Post(Input::PointerEvent{kind, Place(way, -0.95f)});
        }
        StepFor(0.3);
        // At -0.2 the edge hasn't reached the middle, and letting go returns the card; at 0.2 in
        // the test above it turns. The tests leave the exact limit open between the two.
        Lift(way, -0.2f);
        Release();
        StepFor(0.3);
        ExpectFlatOnItsBack();
    }
    EXPECT_EQ(Show("flips, poker.interactable"), "0, true");
}

TEST_F(Peel, ACardCaughtWhileItSpringsBackStaysInTheHand) {
    Lift({1, 0}, -0.2f);
    Release();
    Lift({1, 0}, 0.2f);
    // With the edge held at 0.2 the middle shows the face. Had the spring back gone on during this
    // half second, the back would be there again.
    StepFor(0.5);
    EXPECT_EQ(Look(Center), Seen::Face);
    Release();
    StepFor(1);
    EXPECT_EQ(Finished(), 1);
}

TEST_F(Peel, ARevealThatIsCalledOffAtAnyStageNeverFinishes) {
    for (const char* interruption : {"poker:Reset()", "poker.Enabled = false poker.Enabled = true",
                                     "seat.SceneObject:SetActive(false) seat.SceneObject:SetActive(true)"}) {
        // While held, while gliding, while the numbers fade in.
        for (const int frames : {0, 2, 12}) {
            SCOPED_TRACE(interruption + std::to_string(frames));
            Lift({-1, 0}, 0.5f);
            // With 0 frames the card is still held when the interruption comes, and the release
            // follows it.
            if (frames) Release();
            Step(frames);
            Lua(interruption);
            Release();
            Step(8, 0.1);
            ExpectFlatOnItsBack();
        }
    }
    // This is how the message about a missing child begins, so switching the card off and on must
    // not lose its children.
    EXPECT_FALSE(log.Has("=============================T"));

    Lift({0, 1}, 0.5f);
    // Stops the routines while the edge is held, then waits longer than a turn takes.
    Lua("poker:StopCorout()");
    StepFor(1);
    Lua("poker:Reset()");
    Lift({1, 0}, 0.5f);
    Release();
    Lua("Ploxa.Object.Destroy(seat.SceneObject)");
    StepFor(1);
    // The counter isn't cleared between the rounds, so a late finish from any of them would show
    // here.
    EXPECT_EQ(Finished(), 0);
    EXPECT_EQ(SceneObject::Find("Canvas")->GetTransform().ChildCount(), 0);
}

TEST_F(Peel, TheFoldIsClampedAndEachDirectionPlacesItsMasks) {
    // Each answer gives the offsets of ClippingPlane, Right and NextPageClip. In RTL(-80, 0) the
    // lifted edge is at -80 * 1.5 = -120 and the middle of Right 100 further, at -20. Points far
    // outside stop at the card's own 200 or 300.
    const std::pair<const char*, const char*> cases[] = {
        {"RTL(80, 0)", "0 200 200"},     {"RTL(-80, 0)", "-110 -20 90"},  {"RTL(-999, 0)", "-200 -200 0"},
        {"LTR(999, 0)", "200 200 0"},    {"TTB(0, 50)", "-50 200 250"},   {"TTB(0, -999)", "-300 -300 0"},
        {"BTT(0, -50)", "50 -200 -125"}, {"BTT(0, -999)", "0 -300 -150"},
    };
    // Adding x and y gives one number per image, and rounding keeps float noise out of the
    // compared text. The functions become globals so that each case is a plain Lua call.
    Lua(R"(
        local function Offset(image)
            local place = poker.PokerPanel:InverseTransformPoint(image.Transform.Position)
            return math.floor(place.x + place.y + 0.5)
        end
        for _, mode in ipairs { "RTL", "LTR", "TTB", "BTT" } do
            _G[mode] = function(x, y)
                poker["UpdateBook" .. mode .. "ToPoint"](poker, Ploxa.Vector3(x, y, 0))
                return Offset(poker.ClippingPlane) .. " " .. Offset(poker.Right) .. " " .. Offset(poker.NextPageClip)
            end
        end)");
    for (const auto& [call, places] : cases) EXPECT_EQ(Show(call), places) << call;
}

TEST_F(Peel, ATweenShorterThanAStepArrivesAndABrokenScreenIsLogged) {
    Lua("poker:StartRoutine(poker:TweenTo(Ploxa.Vector3(-20, 0, 0), 0, Finish))");
    Step(2);
    EXPECT_EQ(Finished(), 1);
    // -20 * 1.5 + 100 = 70, as in the RTL cases.
    EXPECT_FLOAT_EQ(Eval<float>("poker.Right.Transform.Position.x"), Center.x + 70);

    Lua("poker.Right.Name = 'Wrong' poker:Reset()");
    EXPECT_TRUE(log.Has("=============================The card has no child named Right"));
}

// The card lies in the middle of the screen, seen from above at about 30 pixels to a unit.
class Rub : public Reveal {
protected:
    // At a distance of 30 with a 30 degree view, the 480 pixels cover about 16.1 units. The
    // camera's 5 and 3.456 then become the 150 and 103 pixels used by Place.
    Rub() {
        camera.GetTransform().SetPosition({5, 30, 3.456f});
        camera.GetTransform().SetEulerAngles({90, 0, 0});
        camera.fieldOfView = 30;
        Lua(R"(
            card = Ploxa.SceneObject("card"):AddComponent(Host.CreatCard)
            card:SetPuke("", "pk/qsz20", "pk/20")
            card.onLuaFinishHandler = Finish)");
        Step();
    }

    static Vector2 Place(Vector2 way, float along) { return Center + way * Vector2(150, 103) * along; }

    // Holds the pointer that share of the screen from where it went down.
    void Hold(Vector2 way, float share) {
        // Only the first call presses; later ones measure from the same start, so shares don't add
        // up. A rightward drag starts at x = 64, and a share of 0.4 takes it to 320.
        if (!Input::GetMouseButton(0)) PointerDown(start = Center - way * Screen::Size() * 0.4f);
        PointerMove(start + way * Screen::Size() * share);
    }
    void Release() { PointerUp(Input::MousePosition()); }

    static Material& CardMaterial() { return *SceneObject::Find("card")->GetComponent<MeshRenderer>()->sharedMaterial; }
    // Hundredths as whole numbers, so that vectors can be compared exactly: a bend of 3 reads 300.
    static Vector4 Bends() {
        const Material& m = CardMaterial();
        return glm::round(
            Vector4(m.GetFloat("_PosX"), m.GetFloat("_Pos_X"), m.GetFloat("_PosZ"), m.GetFloat("_Pos_Z")) * 100.0f);
    }

    Vector2 start;
};

TEST_F(Rub, FromEachEdgeTheFaceShowsWhereItIsBentAndTheCardFinishesOnce) {
    SaveScreenshot("rub-rest");
    EXPECT_EQ(Graphics::Stats().triangles, 6164);
    int finished = 0;
    for (const auto& [name, way] : Directions) {
        SCOPED_TRACE(name);
        Lua("card:Begin()");
        Hold(way, 0.4f);
        SaveScreenshot(std::string("rub-") + name);
        // Bending must only change material values; the mesh isn't sent again.
        EXPECT_EQ(Graphics::Stats().verticesUploaded, 0);
        EXPECT_EQ(Look(Place(way, -0.6f)), Seen::Table);
        EXPECT_EQ(Look(Place(way, -0.15f)), Seen::Face);
        EXPECT_EQ(Look(Place(way, 0.6f)), Seen::Back);

        // The turn starts between these shares: 358 and 371 pixels sideways, 305 and 314 upright.
        // Until then `_Lerp` stays 0.
        Hold(way, way.x ? 0.56f : 0.635f);
        EXPECT_EQ(CardMaterial().GetFloat("_Lerp"), 0);
        Hold(way, way.x ? 0.58f : 0.655f);
        Release();
        Step(2);
        SaveScreenshot("rub-turning");
        StepFor(0.7);
        EXPECT_EQ(Finished(), finished);
        StepFor(0.3);
        EXPECT_EQ(Finished(), ++finished);

        Hold(way, 0.8f);
        Release();
        Step(6, 0.25);
        EXPECT_EQ(Finished(), finished);
        for (const float along : {-0.9f, 0.0f, 0.9f}) EXPECT_EQ(Look(Place(way, along)), Seen::Face);
    }
    SaveScreenshot("rub-finished");
    EXPECT_EQ(CardMaterial().GetTexture("_SecTex"), Resources::Load<Texture2D>("pk/20"));
}

TEST_F(Rub, OnlyTheDominantAxisBendsAndLettingGoFlattens) {
    Hold({1, 0.2f}, 0.3f);
    EXPECT_EQ(Bends(), Vector4(300, 0, 0, 0));
    // The pointer is still down, so the sideways bend must go back to 0 when the upright one takes
    // over.
    Hold({0.2f, 1}, 0.3f);
    EXPECT_EQ(Bends(), Vector4(0, 0, 200, 0));
    Release();
    EXPECT_EQ(Bends(), Vector4());
}

TEST_F(Rub, ARevealThatIsCalledOffWhileTurningOrRestingNeverFinishes) {
    for (const char* interruption : {"card:Begin()", "card:SetPuke('a', 'pk/qsz1', 'no such card')",
                                     "card.Enabled = false card.Enabled = true assert(not card.onLuaFinishHandler)"}) {
        // After 0.2 seconds the card is still turning; after 0.7 it rests before the finish.
        for (const int tenths : {2, 7}) {
            // Disabling the card drops its handler, so each round sets it anew.
            Lua("card.onLuaFinishHandler = Finish");
            Hold({1, 0}, 0.7f);
            Release();
            Step(tenths, 0.1);
            Lua(interruption);
            Step(6, 0.25);
            EXPECT_EQ(Look(Center + 50.0f), Seen::Back) << interruption;
        }
    }
    EXPECT_TRUE(log.Has("SetPukeapk/qsz1no such card"));

    Lua("card.onLuaFinishHandler = Finish");
    Hold({1, 0}, 0.7f);
    // The reference turns false once the material is gone, which shows that it goes with the card.
    const Ref<Material> material = CardMaterial();
    Lua("Ploxa.Object.Destroy(card)");
    Step(6, 0.25);
    EXPECT_EQ(Finished(), 0);
    EXPECT_FALSE(material);
    EXPECT_EQ(Look(Center), Seen::Table);
}

}  // namespace
}  // namespace torvane
