/*
 * Drives interface events from C++ and Lua and checks which Lua handlers run, in what order and
 * with what argument. Handlers made by `note` append to the Lua global `trace`, which the tests
 * read and empty through TakeTrace, so each comparison covers only what happened since the last
 * one. Later tests add a LuaBehaviour to the same card and count the callbacks still registered,
 * to show that handlers are released with their owners.
 */
#include "engine/canvas/button.h"
#include "engine/canvas/image.h"
#include "support/host/host_test.h"
#include "support/ui/ui_driver.h"
#include "ui/bindings.h"
#include "ui/event_trigger_listener.h"

namespace torvane {
namespace {

using ::testing::HasSubstr;

// A canvas with one object, `card`, that takes the pointer. `note(word)` makes a handler that adds the word and its
// argument to `trace`.
class Listeners : public WithUi<HostTest> {
protected:
    Listeners() : WithUi({BindUi}) {
        card.AddComponent<Image>();
        SetGlobal("card", card);
        // The card itself is written as '@', nil as nothing, and other values after a colon, so
        // `note 'option'` called with 1 adds "option:1".
        Lua(R"(trace = {}
               function note(word)
                   return function(value)
                       local argument = value == card and '@' or value == nil and '' or ':' .. tostring(value)
                       trace[#trace + 1] = word .. argument
                   end
               end)");
    }
    std::string TakeTrace() {
        return Lua("local t = table.concat(trace, ' '); trace = {}; return t").at(0).As<std::string>();
    }

    // Member initialisers run before the constructor's body, which can therefore already add to
    // the card and hand it to Lua.
    SceneObject& card = MakeRect("card", MakeCanvas(), {100, 100, 200, 200});
};

TEST_F(Listeners, RealInputReachesEachActionAndThenItsLuaFunction) {
    // Each handler is noted under its own field name without the leading "on" and without
    // "Handler", so onLuaDragBeginHandler shows up as "LuaDragBegin".
    Lua(R"(listener = Host.EventTriggerListener.Get(card)
           assert(listener == Host.EventTriggerListener.Get(card) and Host.EventTriggerListener.Get(nil) == nil)
           for name in ([[onClick onLuaClick onDown onLuaDown onUp onLuaUp onEnter onExit onSelect onScroll onDragHandler
                          onDragBeginHandler onLuaDragBeginHandler onDragEndHandler onLuaDragEndHandler
                          onSubmitHandler]]):gmatch '%a+' do
               listener[name] = note(name:sub(3):gsub('Handler', ''))
           end)");
    Click(card);
    EXPECT_EQ(TakeTrace(), "Enter@ Select@ Down@ LuaDown@ Up@ LuaUp@ Click@ LuaClick@");
    // The click above has selected the card, which is why the key press arrives there as a submit.
    Press(KeyCode::Return);
    Scroll(card, {0, 1});
    EXPECT_EQ(TakeTrace(), "Submit@ Scroll@");

    // A single nil clears all four fields, since Lua fills missing values with nil. The drag below
    // therefore leaves no Down or Up in the trace, and its release outside the card gives no
    // Click.
    Lua("listener.onDown, listener.onLuaDown, listener.onUp, listener.onLuaUp = nil");
    PointerDown(card);
    PointerMove({600, 600});
    PointerUp({600, 600});
    EXPECT_EQ(TakeTrace(), "Exit@ DragBegin@ LuaDragBegin Drag@ DragEnd@ LuaDragEnd");

    Lua("listener.onUpdateSelect = note 'tick'; listener.onClick = listener.onClick + note 'more'");
    Step();
    // A direct call without event data must still pass the card to the handlers, including the one
    // joined on with `+`.
    Lua("listener:OnPointerClick(nil)");
    EXPECT_EQ(TakeTrace(), "tick@ Click@ more@ LuaClick@");
}

TEST_F(Listeners, AHandlerThatFailsOrDestroysItsObjectEndsTheEventAndDoesNoHarm) {
    // The second handler must stay silent when the first one raises an error. The empty trace
    // further down proves this for both failing clicks and for the one that destroys the card.
    Lua(R"(listener = Host.EventTriggerListener.Get(card)
           listener.onClick, listener.onLuaClick = function() error 'refused' end, note 'late')");
    Click(card);
    Click(card);
    EXPECT_EQ(log.TakeErrors("refused"), 2);

    // The handler receives the card as its argument, so the object is destroyed in the middle of
    // its own event. Afterwards the listener must have dropped its handlers, and setting a new one
    // must raise an error.
    Lua("listener.onClick = Ploxa.SceneObject.DestroyImmediate");
    Click(card);
    EXPECT_EQ(TakeTrace(), "");
    EXPECT_EQ(Show("listener.onClick, listener.onLuaClick"), "nil, nil");
    EXPECT_EQ(host->CallbackLifetime().Count(), 0);
    EXPECT_THAT(LuaError("listener.onLuaClick = print"), HasSubstr("destroyed"));
}

TEST_F(Listeners, ValueListenersForwardTheirControlsEvents) {
    // `make` returns the control and its listener; the two names differ for ScrollView, whose
    // listener is named after ScrollRect. The last line attaches a slider listener to the card,
    // which was given no slider, and that must do no harm.
    Lua(R"(local function make(control, entry)
               local object = Ploxa.SceneObject(control)
               return object:AddComponent(Ploxa[control]), Host[entry .. 'EventTriggerListener'].Get(object)
           end
           field, onField = make('InputField', 'InputField')
           onField.OnValueChangedHandler = note 'text'
           dropdown, onDropdown = make('Dropdown', 'Dropdown')
           onDropdown.OnValueChangedHandler = note 'option'
           slider, onSlider = make('Slider', 'Slider')
           onSlider.LuaCallBack = note 'slid'
           view, onView = make('ScrollView', 'ScrollRect')
           onView.OnValueChangedHandler = function(position) note 'scrolled' (position.y) end

           local onButton = Host.ButtonEventTriggerListener.Get(card)
           onButton.OnClickHandler, onButton.OnReturnGoHandler = note 'name', note 'object'
           Host.SliderEventTriggerListener.Get(card).LuaCallBack = error)");
    Step();
    Click(card);
    // The slider's listener is destroyed before the value goes to 1, so only 0.5 may appear in the
    // trace.
    Lua(R"(field.Text = '你好'
           dropdown.Options = {'a', 'b'}
           dropdown.Value = 1
           slider.Value = 0.5
           view.OnValueChanged:Invoke(Ploxa.Vector2(0, 0.25))
           Ploxa.SceneObject.DestroyImmediate(onSlider)
           slider.Value = 1)");
    EXPECT_EQ(TakeTrace(), "name:card object@ text:你好 option:1 slid:0.5 scrolled:0.25");
}

class Behaviour : public Listeners {
protected:
    Behaviour() {
        // The table carries the object's name, which is how the component finds it, and it is set
        // before the component is added.
        Lua(R"(Panel = {Awake = function(object) note 'awake' (object.Name) end, Start = note 'start', OnClick = note 'click'}
               behaviour = Ploxa.SceneObject('Panel'):AddComponent(Host.LuaBehaviour))");
    }
};

TEST_F(Behaviour, CallsTheModuleOfItsObjectsName) {
    Step();
    // Both calls end in the module's OnClick: the first passes nothing and the second passes the
    // card, hence "click click@".
    Lua("behaviour:OnClick() behaviour:OnClickEvent(card) Ploxa.SceneObject.DestroyImmediate(behaviour)");
    EXPECT_EQ(TakeTrace(), "awake:Panel start click click@");
    EXPECT_EQ(Show("Host.Util.MemoryCleanupRequestCount"), "1");
}

TEST_F(Behaviour, KeepsOneClickHandlerAButtonForAsLongAsAllItsOwnersLive) {
    EXPECT_THAT(LuaError("behaviour:AddClick(card, print)"), HasSubstr("Click target requires a Button"));
    const Button& button = card.AddComponent<Button>();
    Step();
    TakeTrace();

    // A later handler replaces the earlier one, while nil leaves the current one in place, so one
    // click gives just "new@".
    Lua("behaviour:AddClick(card, note 'old') behaviour:AddClick(card, note 'new') behaviour:AddClick(card, nil)");
    Click(card);
    // The handler removes itself while it is running; it still finishes and notes "last", but the
    // next click finds nothing to call.
    Lua("behaviour:AddClick(card, function() behaviour:RemoveClick(card) note 'last' () end)");
    Click(card);
    Click(card);
    EXPECT_EQ(TakeTrace(), "new@ last");

    for (const char* end : {"behaviour:ClearClick()", "Ploxa.SceneObject.Destroy(behaviour)",
                            "Host.LuaManager.Instance.CallbackLifetime:Dispose()"}) {
        Lua("behaviour = Ploxa.SceneObject('Other'):AddComponent(Host.LuaBehaviour) behaviour:AddClick(card, error)");
        EXPECT_EQ(button.onClick.Count(), 1u);
        Lua(end);
        // Destroy takes effect only as the frame runs, so the counts are read after a step. They
        // are unsigned, so a sum of zero means that both are zero.
        Step();
        EXPECT_EQ(button.onClick.Count() + host->CallbackLifetime().Count(), 0u) << end;
    }
}

TEST_F(Behaviour, LetsGoOfTheHandlerOfADestroyedButton) {
    card.AddComponent<Button>();
    // Here the button goes and the behaviour stays, so the callback must be released without its
    // owner being cleared or destroyed.
    Lua("behaviour:AddClick(card, print) Ploxa.SceneObject.Destroy(card)");
    Step(2);
    EXPECT_EQ(host->CallbackLifetime().Count(), 0);
}

}  // namespace
}  // namespace torvane
