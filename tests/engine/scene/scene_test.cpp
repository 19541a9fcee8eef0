/*
 * Drives an engine frame by frame and checks what scripts would notice: callback order, lifetimes,
 * transforms, cloning, routines, input and stored preferences. Probes and routines append words to
 * one shared string; a test steps the engine, then takes and empties that string to compare it. A
 * take covers what was written since the one before, so the order of steps and takes within a test
 * matters.
 */
#include "base/files.h"
#include "engine/scene/fields.h"
#include "engine/scene/input.h"
#include "engine/scene/preferences.h"
#include "engine/scene/scene_object.h"
#include "support/engine_test.h"

namespace torvane {
namespace {

std::string& Trace() { return Slot<std::string>(); }
std::string TakeTrace() { return std::exchange(Trace(), ""); }

// Writes each callback to the trace, then does what the test asks of it.
struct Probe : Component {
    // The event is written before the hook runs, so it stays on record even when the hook throws
    // or destroys this component.
    void Note(const std::string& event) {
        Trace() += Name() + "." + event + " ";
        if (on) on(event);
    }
    void Awake() override { Note("awake"); }
    void OnEnable() override { Note("enable"); }
    void Start() override { Note("start"); }
    void FixedUpdate() override { Note("fixed"); }
    void Update() override { Note("update"); }
    void LateUpdate() override { Note("late"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
    void OnApplicationQuit() override { Note("quit"); }

    std::function<void(const std::string&)> on;
};

Probe& AddProbe(const std::string& name, Transform* parent = nullptr) {
    return SceneObject::Create(name, parent).AddComponent<Probe>();
}

// Compares component by component with a tolerance of 0.001, since rotations rarely come back bit
// for bit.
MATCHER_P(IsNear, expected, "") {
    for (int i = 0; i < expected.length(); ++i) {
        *result_listener << arg[i] << " ";
        if (std::abs(arg[i] - expected[i]) > 1e-3f) return false;
    }
    return true;
}

using SceneTest = EngineTest;

TEST_F(SceneTest, FrameRunsInItsOrderAndSurvivesAFailingComponent) {
    engine->On(Phase::Events, [] { Trace() += "events "; });
    engine->On(Phase::Render, [] { Trace() += "render "; });
    Probe& a = AddProbe("a");
    Probe& b = AddProbe("b");
    // Destroying b only marks it here: b still gets its update and late update, and goes after the
    // render phase. The exception ends a's update alone, so a.late still follows.
    a.on = [&](const std::string& event) {
        if (event != "update") return;
        Destroy(&b.GetSceneObject());
        throw InvalidOperationException("broken update");
    };
    EXPECT_EQ(TakeTrace(), "a.awake a.enable b.awake b.enable ");
    Step(1, 0.025);
    EXPECT_EQ(TakeTrace(),
              "events a.start b.start a.fixed b.fixed a.update b.update a.late b.late render b.disable b.destroy ");
    EXPECT_EQ(log.TakeErrors("broken update"), 1);
    engine->Stop();
    EXPECT_EQ(TakeTrace(), "a.quit a.disable a.destroy ");
}

TEST_F(SceneTest, InactiveComponentWakesOnlyWhenItsWholeLineIsActive) {
    SceneObject& parent = SceneObject::Create("parent");
    parent.SetActive(false);
    Probe& child = AddProbe("child", &parent.GetTransform());
    Step();
    EXPECT_EQ(TakeTrace(), "");
    EXPECT_EQ(SceneObject::Find("parent/child"), nullptr);

    // For "awake" the comparison is false, so the child disables itself while waking. Neither
    // enable nor start may follow, which leaves "child.awake " as the whole trace.
    child.on = [&](const std::string& event) { child.SetEnabled(event != "awake"); };
    parent.SetActive(true);
    Step();
    EXPECT_EQ(TakeTrace(), "child.awake ");
    EXPECT_EQ(SceneObject::Find("parent/child"), &child.GetSceneObject());
    EXPECT_EQ(SceneObject::Find("/child"), nullptr);
}

TEST_F(SceneTest, HandleStaysDeadWhenItsPlaceIsReused) {
    const Ref<SceneObject> old = SceneObject::Create("old");
    Destroy(old.Get(), 0.1f);
    Step(2);
    EXPECT_TRUE(old);
    Step(2);
    // Several newcomers, so that one of them may take the freed place; the old handle must not
    // lead to it.
    for (int i = 0; i < 4; ++i) SceneObject::Create("new");
    EXPECT_FALSE(old);
    EXPECT_THROW(old->Name(), InvalidOperationException);
}

TEST_F(SceneTest, CallbacksMayDestroyAnythingDuringADestruction) {
    Probe& top = AddProbe("top");
    Probe& middle = AddProbe("middle", &top.GetTransform());
    Probe& leaf = AddProbe("leaf", &middle.GetTransform());
    // Destroying leaf from its own disable raises leaf.destroy, which enters this hook again while
    // the first call is still open. The repeated calls meet objects already on their way out, and
    // each callback must still show up just once.
    leaf.on = [&](const std::string&) {
        DestroyImmediate(&leaf);
        DestroyImmediate(&top.GetSceneObject());
        EXPECT_THROW(SceneObject::Create("late", &middle.GetTransform()), InvalidOperationException);
    };
    TakeTrace();
    DestroyImmediate(&middle.GetSceneObject());
    Step();
    EXPECT_EQ(TakeTrace(), "middle.disable leaf.disable leaf.destroy top.disable top.destroy middle.destroy ");
    EXPECT_TRUE(SceneObject::Roots().empty());
}

// Removals leave holes that are closed later; what a script sees of the order must not show it.
TEST_F(SceneTest, SiblingsKeepTheirOrderAndIndexesThroughRemovalsAndMoves) {
    Transform& parent = SceneObject::Create("parent").GetTransform();
    std::vector<SceneObject*> children;
    for (char name = 'a'; name <= 'h'; ++name) children.push_back(&SceneObject::Create(std::string(1, name), &parent));
    const auto order = [&] {
        std::string names;
        for (int i = 0; i < parent.ChildCount(); ++i) {
            names += parent.GetChild(i).Name();
            EXPECT_EQ(parent.GetChild(i).SiblingIndex(), i);
        }
        return names;
    };

    // Starting from abcdefgh, the loss of a, d and h leaves bcefg. Moving g to the front gives
    // gbcef, removing b gives gcef, moving c to index 3 gives gefc, and the new i joins at the
    // end.
    DestroyImmediate(children[0]);
    DestroyImmediate(children[3]);
    children[7]->GetTransform().SetParent(nullptr);
    EXPECT_EQ(parent.ChildCount(), 5);
    children[6]->GetTransform().SetAsFirstSibling();
    DestroyImmediate(children[1]);
    children[2]->GetTransform().SetSiblingIndex(3);
    SceneObject::Create("i", &parent);
    EXPECT_EQ(order(), "gefci");
    EXPECT_EQ(parent.Find("f"), &children[5]->GetTransform());

    // Oldest first, as many scripts destroy a list.
    for (int i = 4; i <= 6; ++i) Destroy(children[i]);
    Step();
    EXPECT_EQ(order(), "ci");
    EXPECT_EQ(SceneObject::Roots().back()->Name(), "h");
}

TEST_F(SceneTest, ReparentingKeepsTheWorldPlaceAndRefusesLoops) {
    Transform& parent = SceneObject::Create().GetTransform();
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalEulerAngles({0, 0, 90});
    parent.SetLocalScale(Vector3(2));
    Transform& child = SceneObject::Create().GetTransform();
    child.SetLocalPosition({10, 4, 0});
    child.SetLocalEulerAngles({20, 30, 40});

    // In the world the child is 4 above the parent along y. Undoing the parent's quarter turn
    // about z makes that 4 along x, and undoing its scale of 2 leaves 2, hence the local (2, 0,
    // 0).
    child.SetParent(&parent);
    EXPECT_THAT(child.LocalPosition(), IsNear(Vector3(2, 0, 0)));
    EXPECT_THAT(child.EulerAngles(), IsNear(Vector3(20, 30, 40)));
    EXPECT_THAT(child.LocalScale(), IsNear(Vector3(0.5f)));
    parent.SetLocalPosition({});
    EXPECT_THAT(child.Position(), IsNear(Vector3(0, 4, 0)));

    EXPECT_THROW(parent.SetParent(&child), ArgumentException);
    Transform* deepest = &child;
    // The loop has no end of its own: Create must refuse a parent that lies too deep, and that
    // exception is the way out.
    EXPECT_RAISES(
        [&] {
            for (;;) deepest = &SceneObject::Create("", deepest).GetTransform();
        }(),
        ArgumentException, "deep");
}

TEST_F(SceneTest, RectangleFollowsItsAnchors) {
    RectTransform& panel = SceneObject::Create().GetRectTransform();
    SceneObject& bar = SceneObject::Create("bar", &panel);
    EXPECT_EQ(bar.GetComponent<RectTransform>(), nullptr);
    RectTransform& rect = bar.AddComponent<RectTransform>();
    rect.SetAnchorMin({0, 1});
    rect.SetAnchorMax({1, 1});
    rect.SetPivot({0, 1});
    rect.SetOffsetMin({10, -30});
    rect.SetOffsetMax({-10, 0});

    // Sized after the bar was set up, so the bar has to follow. The panel spans -200 to 200 and
    // -100 to 100: the offsets bring the left edge to -190, the right to 190 and the bottom to 100
    // - 30 = 70.
    panel.SetSizeDelta({400, 200});
    EXPECT_THAT(rect.WorldCorners()[0], IsNear(Vector3(-190, 70, 0)));
    EXPECT_THAT(rect.WorldCorners()[2], IsNear(Vector3(190, 100, 0)));
    // The anchor point for this pivot is the panel's top left corner, (-200, 100), so the panel's
    // middle lies (200, -100) away from it.
    rect.SetLocalPosition({0, 0, 0});
    EXPECT_THAT(rect.AnchoredPosition(), IsNear(Vector2(200, -100)));
    rect.SetParent(nullptr);
    EXPECT_THAT(rect.GetRect().Size(), IsNear(Vector2(380, 30)));
}

struct Seat : Component {
    // Lists the fields that a clone receives. chipsAtAwake is left out, so in a copy it tells what
    // that copy's own Awake saw.
    void Describe(Fields& fields) override {
        fields("chips", chips);
        fields("partner", partner);
        fields("dealer", dealer);
    }
    void Awake() override { chipsAtAwake = chips.size(); }

    std::vector<int> chips;
    Ref<Seat> partner;
    Ref<SceneObject> dealer;
    size_t chipsAtAwake = 0;
};

TEST_F(SceneTest, CloneRemapsItsReferencesAndWakesComplete) {
    SceneObject& dealer = SceneObject::Create("dealer");
    SceneObject& original = SceneObject::CreateTemplate("table");
    Seat& north = original.AddComponent<Seat>();
    north.chips = {5, 25};
    // The partner lies inside the template and the dealer outside it, so the copy has to point to
    // its own south but to the same dealer.
    north.partner = SceneObject::Create("south", &original.GetTransform()).AddComponent<Seat>();
    north.partner->GetRectTransform().SetSizeDelta({30, 40});
    north.dealer = dealer;

    SceneObject& copy = Instantiate(original, &dealer.GetTransform());
    const Seat& seat = *copy.GetComponent<Seat>();
    EXPECT_EQ(north.chipsAtAwake, 0);
    EXPECT_EQ(seat.chipsAtAwake, 2);
    EXPECT_EQ(seat.dealer.Get(), &dealer);
    EXPECT_EQ(&seat.partner->GetSceneObject(), SceneObject::Find("dealer/table/south"));
    EXPECT_THAT(seat.partner->GetRectTransform().GetRect().Size(), IsNear(Vector2(30, 40)));

    // Clones the dealer into its own descendant. The clone must take the tree as it was before:
    // two seats plus two cloned ones make 4, without copying itself endlessly.
    Instantiate(dealer, &copy.GetTransform());
    EXPECT_EQ(dealer.GetComponentsInChildren<Seat>().size(), 4);
}

// Its destructor marks the moment when a coroutine's locals are destroyed, whether by return,
// exception or stop.
struct Unwound {
    ~Unwound() { Trace() += "unwound "; }
};

Task<int> Draw(bool fail) {
    const Unwound note;
    co_await WaitForSeconds(1);
    if (fail) throw InvalidOperationException("empty deck");
    co_return 7;
}

Routine Play(bool fail) {
    Trace() += "begin ";
    const int card = co_await Draw(fail);
    Trace() += std::to_string(card) + " ";
    co_await WaitForEndOfFrame();
    Trace() += "end ";
}

Task<int> One() { co_return 1; }

// One has its result without waiting. If each such await nested another call on the stack, a high
// count could exhaust it.
Routine CountWithoutWaiting(int times) {
    int sum = 0;
    while (sum < times) sum += co_await One();
    Trace() += std::to_string(sum);
}

// Takes a Ref because the owner is destroyed halfway through. The body runs on to its next wait
// and is unwound there, so "too far" must not appear.
Routine StopOwnOwner(Ref<Component> owner) {
    const Unwound note;
    co_await NextFrame();
    DestroyImmediate(owner.Get());
    Trace() += "still here ";
    co_await NextFrame();
    Trace() += "too far ";
}

TEST_F(SceneTest, RoutineWaitsInGameTimeAndReportsItsFailure) {
    Component& owner = SceneObject::Create().AddComponent<Seat>();
    Time::SetTimeScale(0.5f);
    const RoutineHandle play = owner.StartRoutine(Play(false));
    // At half speed seven steps of 0.25 make 0.875 seconds of game time, short of the one second
    // that Draw waits; the eighth makes it exactly 1.
    Step(7, 0.25);
    EXPECT_EQ(TakeTrace(), "begin ");
    Step(1, 0.25);
    EXPECT_EQ(TakeTrace(), "unwound 7 end ");
    EXPECT_TRUE(play.IsDone());

    owner.StartRoutine(Play(true));
    // A handler given here takes the failure instead of the log: two routines fail, but one error
    // is logged.
    owner.StartRoutine(Play(true), [](const std::exception& error) { Trace() += error.what(); });
    StepFor(2.1);
    EXPECT_EQ(TakeTrace(), "begin begin unwound unwound empty deck");
    EXPECT_EQ(log.TakeErrors("empty deck"), 1);

    owner.StartRoutine(CountWithoutWaiting(200000));
    EXPECT_EQ(TakeTrace(), "200000");
}

TEST_F(SceneTest, StoppedRoutineIsUnwoundAndNeverResumed) {
    Component& owner = SceneObject::Create().AddComponent<Seat>();
    owner.StartRoutine(Play(false)).Stop();
    owner.StartRoutine(Play(false));
    owner.GetSceneObject().SetActive(false);
    EXPECT_THROW(owner.StartRoutine(Play(false)), InvalidOperationException);
    owner.GetSceneObject().SetActive(true);
    owner.StartRoutine(StopOwnOwner(owner));
    StepFor(2);
    EXPECT_EQ(TakeTrace(), "begin unwound begin unwound still here unwound ");
}

TEST_F(SceneTest, FirstFingerActsAsTheMouseAndAQuickTapIsNotLost) {
    using Kind = Input::PointerEvent::Kind;
    // Finger 0 goes down and up before a single frame runs. That frame must report both the press
    // and the release, with the button no longer held.
    Input::Post(Input::PointerEvent{Kind::Down, {10, 10}, 0});
    Input::Post(Input::PointerEvent{Kind::Down, {90, 90}, 1});
    Input::Post(Input::PointerEvent{Kind::Up, {12, 10}, 0});
    Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0) && Input::GetMouseButtonUp(0) && !Input::GetMouseButton(0));
    EXPECT_THAT(Input::MousePosition(), IsNear(Vector2(12, 10)));
    Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(SceneTest, PreferencesSurviveARestartAndADamagedFileIsKept) {
    Preferences::SetInt("floor", 7);
    Preferences::SetFloat("volume", 1);
    Preferences::SetString("name", "雀\n神");
    Restart();
    EXPECT_EQ(Preferences::GetInt("floor"), 7);
    EXPECT_EQ(Preferences::GetFloat("volume"), 1);
    EXPECT_EQ(Preferences::GetString("name"), "雀\n神");
    EXPECT_EQ(Preferences::GetString("floor", "other kind"), "other kind");

    // Lacks its closing brace. The next start must come up without the key, log one error and keep
    // the text under another name.
    const std::string file = folder.Write("data/preferences.json", "{\"floor\": 7");
    Restart();
    EXPECT_FALSE(Preferences::HasKey("floor"));
    EXPECT_EQ(log.TakeErrors("damaged"), 1);
    EXPECT_EQ(Files::ReadText(file + ".damaged"), "{\"floor\": 7");
}

TEST_F(SceneTest, GoingToTheBackgroundRunsItsPhaseAndThenSavesThePreferences) {
    // An iPhone tells of the background by the loss of the focus; the others by a pause.
    for (const auto platform : {RuntimePlatform::Desktop, RuntimePlatform::Android, RuntimePlatform::IPhone}) {
        Restart(platform);
        const bool iPhone = platform == RuntimePlatform::IPhone;
        const std::string file = folder / "data/preferences.json";
        if (Files::Exists(file)) Files::Delete(file);
        int runs = 0;
        bool savedFirst = false;
        // Looks at the file on the first run only: on an iPhone the second run rightly finds what
        // the first one saved.
        engine->On(Phase::Background, [&] { savedFirst = savedFirst || (runs++ == 0 && Files::Exists(file)); });
        Preferences::SetInt("leaving", 1);

        engine->SetFocused(false);
        EXPECT_EQ(runs, iPhone ? 1 : 0);
        EXPECT_EQ(Files::Exists(file), iPhone);
        // A repeated pause counts once. Desktop and Android reach 1 run here, while the iPhone
        // adds the pause to the loss of focus and reaches 2.
        engine->SetPaused(true);
        engine->SetPaused(true);
        engine->SetPaused(false);
        engine->SetFocused(true);
        EXPECT_EQ(runs, iPhone ? 2 : 1);
        EXPECT_FALSE(savedFirst);
        EXPECT_TRUE(Files::Exists(file));
    }
}

}  // namespace
}  // namespace torvane
