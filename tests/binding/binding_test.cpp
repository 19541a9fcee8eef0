#include <limits>
#include <thread>

#include "base/scope_exit.h"
#include "binding/surface.h"
#include "engine/scene/scene_object.h"
#include "support/lua/lua_test.h"

namespace torvane {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

enum class Suit { Hearts = 1, Spades = 4 };

struct Padding {
    virtual ~Padding() = default;
    int64_t unused = 0;
};

struct Pile {
    virtual ~Pile() = default;
    int Count() const { return count; }
    int count = 0;
    std::string label;
};

// Its bound base does not lie at its own address.
struct Deck : Padding, Pile {
    explicit Deck(int cards) { count = cards; }
};

struct Dealer : Component {
    Routine Deal(int cards) {
        for (dealt = 0; dealt < cards; ++dealt) co_await NextFrame();
    }
    int dealt = 0;
    Action<int> onDealt;
    Action<SceneObject&> onSeated;
};

struct UnboundDealer : Dealer {};

struct Kept {
    LuaFunctionHandle function;
    std::shared_ptr<Pile> pile;
    int unwound = 0;
    int score = 0;
};

void BindCards(ScriptSurface& surface) {
    const auto host = surface.Host();
    host.Enum<Suit>("Suit", {{"Hearts", Suit::Hearts}, {"Spades", Suit::Spades}});
    host.Class<Deck, Pile>("Deck").Constructor<int>();
    host.Class<Pile>("Pile").Method("Count", &Pile::Count).Field("label", &Pile::label);
    host.Class<Dealer, Component>("Dealer")
        .Method("Deal", &Dealer::Deal)
        .ReadOnlyField("dealt", &Dealer::dealt)
        .Field("onDealt", &Dealer::onDealt)
        .Event("OnSeated", &Dealer::onSeated);
    host.Statics("T")
        .Static("Int", [](int value) { return value; })
        .Static("Long", [](int64_t value) { return value; })
        .Static("Float", [](float value) { return value; })
        .Static("Text", [](const std::string& value) { return value; })
        .Static("Raw", [](Bytes value) { return value; })
        .Static("Suit", [](Suit value) { return value; })
        .Static("List", [](std::vector<int> value) { return value; })
        .Static("Pick", [](int) { return "integer"; })
        .Static("Pick", [](float) { return "number"; })
        .Static("Pick", [](Pile&, std::optional<bool>) { return "pile"; })
        .Static("Out", [](int value) { return std::tuple(value > 0, std::optional<int>(), "last"); })
        .Static("Fail", [] { throw InvalidOperationException("100% 失败"); })
        .Static("Keep", [](LuaFunctionHandle function) { Slot<Kept>().function = std::move(function); })
        .Static("Held", [] { return Slot<Kept>().pile; })
        .Static("Hold", [](std::shared_ptr<Pile> pile) { return Slot<Kept>().pile = std::move(pile); })
        .Static("Around",
                [](const std::function<int(int)>& inner) {
                    const ScopeExit count([] { ++Slot<Kept>().unwound; });
                    return inner(20) + 1;
                })
        .StaticField("score", []() -> int& { return Slot<Kept>().score; });
}

struct BindingTest : LuaTest {
    BindingTest() : LuaTest({BindCards}) { Lua("T = Host.T"); }
    LuaFunctionHandle& kept = Slot<Kept>().function;
};

TEST_F(BindingTest, ValuesCrossUnharmed) {
    EXPECT_EQ(Show("T.Int(3.0), T.Long(math.mininteger), T.Float(0.5), T.Text('牌\\0') == '牌\\0', #T.Raw('\\xff\\0')"),
              "3, -9223372036854775808, 0.5, true, 2");
    EXPECT_EQ(Show("T.Suit(Host.Suit.Spades), table.unpack(T.List{7, 8})"), "4, 7, 8");
    EXPECT_EQ(Show("T.Out(1)"), "true, nil, last");
    EXPECT_EQ(Show("T.Pick(1), T.Pick(1.5), T.Pick(Host.Deck(1))"), "integer, number, pile");
    Lua("T.score = 5 assert(T.score == 5) print('score', T.score)");
    EXPECT_TRUE(log.Has("score\t5"));
    EXPECT_EQ(Show("-Ploxa.Vector2(1, 2) * 2, Ploxa.Vector3(1, 2) == Ploxa.Vector3(1, 2, 0), Ploxa.Color.Black == "
                   "Ploxa.Vector2.One"),
              "(-2, -4), true, false");
}

TEST_F(BindingTest, BadInputNamesTheMemberAndTheArgument) {
    Lua("deck = Host.Deck(52) dead = Ploxa.SceneObject('dead') Ploxa.Object.DestroyImmediate(dead)");
    const std::pair<const char*, const char*> cases[] = {
        {"T.Int('1')", "T.Int: argument 1: expected an integer, got a string"},
        {"T.Int()", "T.Int: argument 1: expected an integer, got nil"},
        {"T.Int(1, 2)", "T.Int: too many arguments"},
        {"T.Int(1.5)", "got 1.5"},
        {"T.Int(1 << 31)", "from -2147483648 to 2147483647, got 2147483648"},
        {"T.Float(0/0)", "T.Float: argument 1: expected a finite number"},
        {"T.Float(1e39)", "expected a finite number"},
        {"T.Text('\\xff')", "T.Text: argument 1: the text is not valid UTF-8"},
        {"T.Suit(2)", "2 is no Suit"},
        {"T.List{1, 'x'}", "T.List: argument 1: in an item: expected an integer"},
        {"T.Pick(deck, 1)", "T.Pick: argument 2: expected a boolean"},
        {"T.Hold(io.stdout)", "expected a Pile, got a userdata"},
        {"T.Hold(Ploxa.Vector2.One)", "expected a Pile, got a Vector2"},
        {"T.score = {}", "T.score: expected an integer, got a table"},
        {"deck.Count()", "Pile.Count: expected a Pile, got nil (call a method with a colon)"},
        {"deck.lable = 'x'", "Deck has no property 'lable'"},
        {"Host.Pile()", "Pile cannot be constructed"},
        {"return dead.Name", "Object.Name: the SceneObject has been destroyed"},
        {"Ploxa.SceneObject():AddComponent(Host.Deck)", "expected the class of a component, got the class Deck"},
        {"Ploxa.Time.DeltaTime = 1", "Time.DeltaTime cannot be set"},
        {"return Ploxa.Vector2.One / 0", "not finite"},
        {"require 'io.missing'", "no script module 'io.missing'"},
    };
    for (const auto& [code, message] : cases) EXPECT_THAT(LuaError(code), HasSubstr(message)) << code;
    EXPECT_EQ(LuaError("T.Fail()"), "test:1: 100% 失败");
}

// A log that keeps one line of an error still has the script's file and line.
TEST_F(BindingTest, ErrorsOfBoundMembersStartWithTheCallersPosition) {
    const std::pair<const char*, const char*> cases[] = {
        {"local x = 1\n T.Int({})", "test:2: T.Int: argument 1: expected an integer, got a table"},
        {"\n\n T.score = {}", "test:3: T.score: expected an integer, got a table"},
        {"\n T.Fail()", "test:2: 100% 失败"},
        {"\n Ploxa.Time.DeltaTime = 1", "test:2: Time.DeltaTime cannot be set"},
    };
    for (const auto& [code, message] : cases) EXPECT_EQ(LuaError(code), message) << code;
    EXPECT_EQ(Show("select(2, pcall(T.Int, '1'))"), "T.Int: argument 1: expected an integer, got a string");
    // An error of a script that a bound member called already says where it was raised.
    EXPECT_THAT(LuaError("\n T.Around(function()\n\n error('deep') end)"), StartsWith("test:4: deep\n"));
}

TEST_F(BindingTest, OneObjectIsOneValueOfItsMostDerivedClass) {
    Lua(R"(local deck = Host.Deck(52)
           deck.label = "blue"
           assert(rawequal(T.Hold(deck), deck) and deck:Count() == 52))");
    lua->CollectGarbage();
    EXPECT_EQ(Slot<Kept>().pile->label, "blue");
    EXPECT_EQ(Slot<Kept>().pile.use_count(), 1);

    SetGlobal("dealer", SceneObject::Create("table").AddComponent<UnboundDealer>());
    EXPECT_EQ(Show("dealer, rawequal(dealer, Ploxa.SceneObject.Find('table'):GetComponent(Host.Dealer))"),
              "table (Dealer), true");
}

TEST_F(BindingTest, LuaErrorRunsDestructorsAndCarriesItsTraceback) {
    EXPECT_EQ(Eval<int>("T.Around(function(n) return n * 2 end)"), 41);
    EXPECT_THAT([&] { Lua("T.Around(function()\n error('deep') end)"); },
                ::testing::ThrowsMessage<LuaException>(HasSubstr("test:2: deep\nstack traceback:")));
    EXPECT_EQ(Slot<Kept>().unwound, 2);
    EXPECT_THAT(LuaError("local function again() return T.Around(again) + 1 end again()"), HasSubstr("stack overflow"));
}

TEST_F(BindingTest, CallbackOutlivesTheCoroutineThatHandedItOver) {
    Lua("coroutine.wrap(function() T.Keep(function(text, n) return text .. n end) end)()");
    lua->CollectGarbage();
    EXPECT_EQ(kept("hand ", 7).at(0).AsString(), "hand 7");
}

TEST_F(BindingTest, ActionsMixHostAndLuaHandlers) {
    auto& dealer = SceneObject::Create("table").AddComponent<Dealer>();
    int hostSum = 0;
    dealer.onDealt = [&](int cards) { hostSum += cards; };
    SetGlobal("dealer", dealer);
    Lua(R"(sum = 0
           function add(cards) sum = sum + cards end
           dealer.onDealt = dealer.onDealt + add + add - add
           dealer.onDealt(2))");
    dealer.onDealt.WithoutScriptHandlers()(10);
    EXPECT_EQ(hostSum, 12);
    EXPECT_EQ(Eval<int>("sum"), 2);

    Lua(R"(seated = dealer.OnSeated
           local function once(who) names = (names or "") .. who.Name seated:RemoveListener(once) end
           seated:AddListener(once)
           seated:Invoke(dealer.SceneObject))");
    dealer.onSeated(dealer.GetSceneObject());
    EXPECT_EQ(Show("names"), "table");
    DestroyImmediate(&dealer);
    EXPECT_THAT(LuaError("seated:RemoveAllListeners()"), HasSubstr("destroyed"));
}

TEST_F(BindingTest, RoutineFromAScriptEndsWithTheComponentThatMadeIt) {
    Lua(R"(dealer = Ploxa.SceneObject():AddComponent(Host.Dealer)
           other = Ploxa.SceneObject():AddComponent(Host.Dealer)
           deal, spare = dealer:Deal(100), dealer:Deal(1)
           running = other:StartRoutine(deal))");
    Step(3);
    EXPECT_EQ(Show("dealer.dealt, running.IsDone"), "3, false");
    EXPECT_THAT(LuaError("other:StartRoutine(deal)"), HasSubstr("started before"));
    Lua("Ploxa.Object.Destroy(dealer)");
    Step(2);
    EXPECT_TRUE(Eval<bool>("running.IsDone"));
    EXPECT_THAT(LuaError("other:StartRoutine(spare)"), HasSubstr("destroyed"));
}

TEST_F(BindingTest, HeldFunctionReturnsEveryResultOfAnyKindAndNumber) {
    Lua(R"(kinds = {7, 0.5, true, 'long enough to leave the small-string buffer', {}, Host.Deck(3), false, nil, -1}
           T.Keep(function(count, extra) return extra, table.unpack(kinds, 1, count) end))");
    // With and without an argument that needs the protected path, for as many results as fit in place and more.
    for (const LuaValue& extra : {LuaValue(), LuaValue("x")}) {
        for (int count : {0, 3, 4, 9}) {
            SCOPED_TRACE(count);
            LuaResults results = kept(count, extra);
            ASSERT_EQ(results.size(), static_cast<size_t>(count) + 1);
            EXPECT_EQ(results[0].AsString(), extra.AsString());
            const LuaResults copy = results;
            const LuaResults moved = std::move(results);
            // Copied out of kept results, and moved out of a passing one.
            for (const LuaValues& values : {LuaValues(copy), LuaValues(moved), LuaValues(LuaResults(copy))}) {
                ASSERT_EQ(values.size(), static_cast<size_t>(count) + 1);
                for (int i = 1; i <= count; ++i) {
                    const auto same = Lua("return rawequal(kinds[...], select(2, ...))", LuaValues{i, values[i]});
                    EXPECT_EQ(same.at(0).AsBoolean(), true) << i;
                }
            }
            EXPECT_THROW(static_cast<void>(moved.at(count + 1)), std::out_of_range);
        }
    }
}

TEST_F(BindingTest, CallForItsEffectLeavesNothingBehindNestedOrFailed) {
    SetGlobal("again", Action<int>([&](int depth) { kept.Send(depth); }));
    Lua("T.Keep(function(depth) if depth > 0 then again(depth - 1) end T.score = T.score + 1 return depth, 'x' end)");
    kept.Send(2);
    EXPECT_EQ(Slot<Kept>().score, 3);
    EXPECT_RAISES(kept.Invoke(), LuaException, "compare");
    const LuaResults results = kept(1);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].AsInteger(), 1);
}

TEST_F(BindingTest, PlainArgumentsArriveAsAnyValueOfThemWould) {
    Lua(R"(T.Keep(function(...)
               local kinds = {}
               for i = 1, select('#', ...) do
                   local value = select(i, ...)
                   kinds[i] = (math.type(value) or type(value)) .. ' ' .. tostring(value)
               end
               sent = table.concat(kinds, ', ')
               return sent
           end))");
    constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
    const std::string expected =
        "boolean false, integer 255, integer 4, integer 65, float 0.5, integer -9223372036854775808, float 2.0";
    const LuaValues values{false, uint8_t{255}, Suit::Spades, 'A', 0.5f, lowest, 2.0};
    EXPECT_EQ(kept.Call(values).at(0).AsString(), expected);
    EXPECT_EQ(kept(false, uint8_t{255}, Suit::Spades, 'A', 0.5f, lowest, 2.0).at(0).AsString(), expected);
    Lua("sent = nil");
    kept.Send(false, uint8_t{255}, Suit::Spades, 'A', 0.5f, lowest, 2.0);
    EXPECT_EQ(Eval<std::string>("sent"), expected);

    std::thread([&] {
        EXPECT_RAISES(kept(1, 2), InvalidOperationException, "thread");
        EXPECT_RAISES(kept.Send(true), InvalidOperationException, "thread");
    }).join();
}

TEST_F(BindingTest, ArgumentsOfEveryKindArriveAsValuesOfThemWould) {
    Lua("runs = {} T.Keep(function(...) runs[#runs + 1] = table.pack(...) return #runs end)");
    SceneObject& card = SceneObject::Create("card");
    SceneObject* none = nullptr;
    const auto deck = std::make_shared<Deck>(3);
    const LuaFunctionHandle function = Lua("return print").at(0).AsFunction();
    const std::string text = "a text longer than fits in place";
    const Bytes bytes{0, 255};
    // Each call runs while the others' values are kept, so each object stays one Lua value.
    const LuaValues values{text,        std::string_view("view"),
                           "literal",   bytes,
                           nullptr,     card,
                           none,        &card,
                           deck,        function,
                           LuaValue(7), Suit::Hearts};
    EXPECT_EQ(kept.Call(values).at(0).AsInteger(), 1);
    EXPECT_EQ(kept(text, std::string_view("view"), "literal", bytes, nullptr, card, none, &card, deck, function,
                   LuaValue(7), Suit::Hearts)
                  .at(0)
                  .AsInteger(),
              2);
    kept.Send(text, std::string_view("view"), "literal", bytes, nullptr, card, none, &card, deck, function, LuaValue(7),
              Suit::Hearts);
    Lua(R"(function Compare()
               local first, kinds = runs[1], {}
               for i = 1, first.n do
                   kinds[i] = type(first[i])
                   for run = 2, 3 do
                       if not rawequal(first[i], runs[run][i]) then kinds[i] = 'different in ' .. run end
                   end
               end
               return #runs, runs[2].n, runs[3].n, table.concat(kinds, ' '), first[1], #first[4], first[6] == first[8],
                      first[6].Name, first[9]:Count(), first[10] == print
           end)");
    EXPECT_EQ(Show("Compare()"),
              "3, 12, 12, string string string string nil userdata nil userdata userdata function number number, " +
                  text + ", 2, true, card, 3, true");
}

TEST_F(BindingTest, ScriptMayCloseItsOwnMachine) {
    SetGlobal("close", Action<>([&] { lua.reset(); }));
    Lua("T.Keep(function() close() T.Keep(print) T.score = #string.rep('x', 9) end)");
    kept();
    EXPECT_EQ(Slot<Kept>().score, 9);
    EXPECT_FALSE(kept);
    // Whatever it is given, and on whichever thread.
    const auto callAll = [&] {
        EXPECT_TRUE(kept().empty());
        EXPECT_TRUE(kept("text", 1).empty());
        EXPECT_TRUE(kept.Call(LuaValues{"text", 1}).empty());
        kept.Send(2, true);
        kept.Send(std::string("text"));
        kept.Invoke(LuaValues{"text"});
    };
    callAll();
    std::thread(callAll).join();
}

TEST_F(BindingTest, FinalizerThatRaisesOrResurrectsDoesNoHarm) {
    Lua(R"(do
               local holder = setmetatable({}, {__gc = function(self) ghost = self.deck end})
               holder.deck = Host.Deck(1)
           end
           collectgarbage()
           T.Keep(function() end)
           setmetatable({}, {__gc = function() error("in finalizer") end}))");
    const auto pushUntilCollected = [&] {
        for (int i = 0; i < 1000; ++i) kept(std::string(10000, 'x'));
    };
    EXPECT_RAISES(pushUntilCollected(), LuaException, "in finalizer");
    EXPECT_THAT(LuaError("ghost:Count()"), HasSubstr("the Deck has been destroyed"));
}

TEST_F(BindingTest, WhatAFinalizerObtainsWhileTheMachineClosesIsReleased) {
    const auto deck = std::make_shared<Deck>(1);
    Slot<Kept>().pile = deck;
    Lua("last = setmetatable({}, {__gc = function() T.score = T.Held():Count() end})");
    lua.reset();
    EXPECT_EQ(Slot<Kept>().score, 1);
    Slot<Kept>().pile = nullptr;
    EXPECT_EQ(deck.use_count(), 1);
}

TEST_F(BindingTest, HandleDroppedOnAnotherThreadIsReleasedByTheTick) {
    Lua("local upvalue = {} weak = setmetatable({upvalue}, {__mode = 'v'}) T.Keep(function() return upvalue end)");
    std::jthread worker([function = std::exchange(kept, nullptr)]() mutable {
        EXPECT_RAISES(function(), InvalidOperationException, "thread");
        function = nullptr;
    });
    lua->CollectGarbage();
    worker.join();
    lua->Tick();
    lua->CollectGarbage();
    EXPECT_EQ(Show("weak[1]"), "nil");
}

}  // namespace
}  // namespace torvane
