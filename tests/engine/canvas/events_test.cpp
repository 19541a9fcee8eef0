/*
 * Plays pointer, wheel and key input against controls that Lua scripts build, and checks which
 * events the listeners hear and in what order. Listeners made with Note write a name, and a value
 * if there is one, to a record; Heard returns that record as one line and starts it afresh, so
 * each check covers what happened since the last one. Controls are kept in Lua globals, through
 * which later snippets and Eval reach them. The tests go from raw events over buttons, toggles,
 * sliders and dropdowns to text fields, scroll views and clones.
 */
#include "support/ui/scripted_ui.h"

namespace torvane {
namespace {

class EventsTest : public WithScriptedUi<LuaTest> {
protected:
    // Defines the script helpers before each test body runs. MakeField and MakeView assign globals
    // such as field, label, view and content on purpose, as the tests read them afterwards. The
    // content is 1000 high in a view of 200 and starts at -800, which lines up the two top edges.
    EventsTest() {
        Lua(R"(
            function Listen(object, ...)
                local trigger = object:AddComponent(Ploxa.EventTrigger)
                for _, name in ipairs {...} do trigger:On(Ploxa.EventType[name]):AddListener(Note(object.Name .. name)) end
                return trigger
            end
            function MakeField(width, height)
                field = Box('field', canvas, 0, 0, width, height):AddComponent(Ploxa.InputField)
                label = Box('label', field, 0, 0, width, height, Ploxa.Text):GetComponent(Ploxa.Text)
                label.FontSize = 20
                field.TextComponent = label
                field.Placeholder = Box('hint', field, 0, 0, width, height, Ploxa.Text):GetComponent(Ploxa.Text)
                field.OnValueChanged:AddListener(Note('changed'))
                field.OnEndEdit:AddListener(Note('end'))
            end
            function MakeView()
                view = Box('view', canvas, 100, 100, 200, 200):AddComponent(Ploxa.ScrollView)
                view.SceneObject:AddComponent(Ploxa.RectMask)
                content = Box('content', view, 0, -800, 200, 1000).Transform
                view.Content, view.Horizontal = content, false
            end
        )");
    }

    // Runs from -800, with the top of the content in view, to 0, with its bottom in view.
    float ContentY() { return Eval<float>("content.AnchoredPosition.y"); }
};

TEST_F(EventsTest, PointerEventsComeInOrder) {
    Lua(R"(Listen(Box('a', canvas, 0, 0, 100, 100), 'PointerEnter', 'PointerExit', 'PointerDown', 'PointerUp', 'PointerClick',
                  'BeginDrag', 'Drag', 'EndDrag', 'Select', 'Deselect', 'Submit', 'Scroll')
           Listen(Box('b', canvas, 200, 0, 100, 100), 'Drop', 'PointerClick'))");
    PointerDown({50, 50}, 0);
    // Three pixels are too few to begin a drag, so the release still counts as a click.
    PointerMove({53, 50}, 0);
    PointerUp({53, 50}, 0);
    EXPECT_EQ(Heard(), "aPointerEnter aSelect aPointerDown aPointerUp aPointerClick aPointerExit");

    Press(KeyCode::Return);
    Scroll("a", {0, 1});
    // Goes from the centre of a at x 50 to x 230, inside b. The drop reaches b before a hears the
    // end of its drag, and b gets no click, as the press began elsewhere.
    Drag("a", {180, 0}, 1);
    EXPECT_EQ(
        Heard(),
        "aSubmit aPointerEnter aScroll aPointerDown aBeginDrag aDrag aPointerExit aDrag aPointerUp bDrop aEndDrag");

    // Hits nothing, which takes the selection away from a.
    Click({500, 500});
    EXPECT_EQ(Heard(), "aDeselect");
}

TEST_F(EventsTest, TwoFingersPressTwoButtonsAndAClickWithinOneFrameCounts) {
    // The captions cover the buttons, so a press lands on a child first and has to find its way up
    // to the button.
    Lua(R"(for i, name in ipairs {'a', 'b'} do
               local button = Box(name, canvas, i * 100, 0, 90, 90):AddComponent(Ploxa.Button)
               Box('caption', button, 0, 0, 90, 90, Ploxa.Text)
               button.OnClick:AddListener(Note(name))
           end)");
    PointerDown("a", 0);
    PointerDown("b", 1);
    PointerUp("b", 1);
    PointerUp("a", 0);
    // Posted directly, without the frame that the helper would let pass, so press and release
    // arrive together in the next one.
    Input::Post(Input::PointerEvent{Input::PointerEvent::Kind::Down, Spot("b").pixels});
    PointerUp("b");
    EXPECT_EQ(Heard(), "b a b");
}

TEST_F(EventsTest, WhatIsSwitchedOffHearsNoClick) {
    Lua(R"(panel = Box('panel', canvas, 0, 0, 300, 300)
           group = panel:AddComponent(Ploxa.CanvasGroup)
           button = Box('button', panel, 0, 0, 100, 100):AddComponent(Ploxa.Button)
           button.OnClick:AddListener(Note('click'))
           cover = Box('cover', canvas, 0, 0, 300, 300):GetComponent(Ploxa.Image)
           cover.RaycastTarget = false
           system = Ploxa.EventSystem.Current)");
    for (const std::string flag : {"button.Interactable", "button.Enabled", "group.Interactable",
                                   "group.BlocksRaycasts", "cover.RaycastTarget", "system.Enabled"}) {
        for (const char* expected : {"", "click"}) {
            // The first pass flips the flag and must silence the button; the second flips it back,
            // which also restores the scene for the next flag. RaycastTarget starts as false, so
            // its first flip makes the cover catch the click.
            Lua(flag + " = not " + flag);
            Click("button");
            EXPECT_EQ(Heard(), expected) << flag;
        }
    }
}

TEST_F(EventsTest, HandlerThatFailsOrDestroysItsObjectDoesNoHarm) {
    for (const std::string type :
         {"PointerEnter", "Select", "PointerDown", "BeginDrag", "Drag", "PointerUp", "PointerClick"}) {
        // Destroys either the object being handled or the event system itself, in the middle of
        // the dispatch, and then raises an error as well.
        for (const std::string victim : {"object", "Ploxa.EventSystem.Current"}) {
            Lua("object = Box('a', canvas, 0, 0, 100, 100); Listen(object):On(Ploxa.EventType." + type +
                "):AddListener(function() Ploxa.SceneObject.DestroyImmediate(" + victim + "); error('boom') end)");
            // Ten pixels suffice to begin a drag yet end on the same object, so this one gesture
            // produces all seven event types.
            Drag("a", {10, 0});
            EXPECT_EQ(log.TakeErrors("boom"), 1) << type;
            // Whichever victim was chosen, the next round needs an empty canvas and a working
            // event system.
            Lua(R"(Ploxa.SceneObject.DestroyImmediate(object)
                   if not Ploxa.EventSystem.Current then canvas:AddComponent(Ploxa.EventSystem) end)");
        }
    }
    Lua("Listen(Box('b', canvas, 0, 0, 100, 100), 'PointerClick')");
    Click("b");
    EXPECT_EQ(Heard(), "bPointerClick");
}

TEST_F(EventsTest, DragEndsWhenTheEventSystemComesBack) {
    Lua("Listen(Box('a', canvas, 0, 0, 100, 100), 'EndDrag', 'PointerClick'); system = Ploxa.EventSystem.Current");
    PointerDown({10, 10});
    PointerMove({50, 50});
    Lua("system.Enabled = false");
    // Nobody listens at this moment. Once enabled again, the system must notice that the pointer
    // is up and end the drag, without making up a click.
    PointerUp({50, 50});
    Lua("system.Enabled = true");
    Step();
    EXPECT_EQ(Heard(), "aEndDrag");
}

TEST_F(EventsTest, TogglesOfAGroupTakeTurns) {
    Lua(R"(local group = canvas:AddComponent(Ploxa.ToggleGroup)
           for i, name in ipairs {'a', 'b', 'alone'} do
               local toggle = Box(name, canvas, i * 100, 0, 90, 90):AddComponent(Ploxa.Toggle)
               if i < 3 then toggle.Group = group end
               toggle.OnValueChanged:AddListener(Note(name))
           end)");
    // The second click on b is silent because the group keeps its active toggle on. The toggle
    // called alone has no group and can be switched off.
    for (const char* name : {"a", "b", "b", "alone", "alone"}) Click(name);
    EXPECT_EQ(Heard(), "a=true a=false b=true alone=true alone=false");
}

TEST_F(EventsTest, SliderFollowsThePointerWithinItsRange) {
    Lua(R"(slider = Box('slider', canvas, 100, 0, 200, 20):AddComponent(Ploxa.Slider)
           fill = Box('fill', slider, 0, 0, 0, 0).Transform
           slider.FillRect, slider.MaxValue, slider.WholeNumbers = fill, 10, true
           slider.OnValueChanged:AddListener(Note('value')))");
    // (163 - 100) / 200 * 10 = 3.15, which becomes 3 as a whole number, and the fill takes 3 / 10
    // of 200 = 60.
    PointerDown({163, 10});
    EXPECT_EQ(Eval<float>("math.floor(fill.Rect.width + 0.5)"), 60);
    PointerMove({900, 300});
    PointerUp({900, 300});
    Lua("slider.Direction = Ploxa.SliderDirection.RightToLeft");
    // 40 of 200 from the left is 0.2, and counted from the right 0.8, hence 8.
    Click({140, 10});
    EXPECT_EQ(Heard(), "value=3.0 value=10.0 value=8.0");
}

TEST_F(EventsTest, DropdownOpensWhereThereIsRoomAndClosesOnAnyClick) {
    Lua(R"(dropdown = Box('dropdown', canvas, 0, 0, 200, 40):AddComponent(Ploxa.Dropdown)
           dropdown.CaptionText = Box('caption', dropdown, 0, 0, 200, 40, Ploxa.Text):GetComponent(Ploxa.Text)
           dropdown.Options = {'east', 'south', 'west'}
           dropdown.OnValueChanged:AddListener(Note('chose')))");
    Click("dropdown");
    // There is no room below, so the rows of 40 stand on top of the dropdown. The last covers y 40
    // to 80, with its centre at 60.
    EXPECT_EQ(Spot("Item2").pixels, Vector2(100, 60));
    Click("Item2");
    EXPECT_EQ(Show("dropdown.IsExpanded, dropdown.CaptionText.Text"), "false, west");
    Click("dropdown");
    Click({900, 600});
    EXPECT_EQ(SceneObject::Find("DropdownList"), nullptr);
    // The chosen index 2 no longer exists, so the value falls back to 0 and listeners are told.
    Lua("dropdown.Options = {'only'}");
    EXPECT_EQ(Heard(), "chose=2 chose=0");
}

TEST_F(EventsTest, InputFieldEditsWholeCharacters) {
    Lua("MakeField(400, 30); field.CharacterLimit = 5");
    Type("unheard");
    Click("field");
    // Counts as 1 + 2 + 1 = 4 units of the limit of 5, since the emoji takes two.
    Type("a😀中");
    EXPECT_FALSE(Eval<bool>("field.Placeholder.Enabled"));
    Press(KeyCode::LeftArrow);
    Type("😀");  // two units, and there is room for one
    // Removes the whole emoji, not one of its two halves.
    Press(KeyCode::Backspace);
    // The field holds 2 units, so the three of the tag fill it up; the line break and the letters
    // after it are dropped. The label shows the tag as plain characters.
    Type("<b>\nxy");
    Press(KeyCode::Home);
    Press(KeyCode::Delete);
    EXPECT_EQ(Eval<std::string>("label.Text"), "<b>中");
    Lua("field.SelectionAnchorPosition, field.SelectionFocusPosition = 0, 3");
    Type("z");
    Press(KeyCode::Return);
    Type("unheard");
    EXPECT_EQ(Heard(), "changed=a😀中 changed=a中 changed=a<b>中 changed=<b>中 changed=z中 end=z中");

    Lua("field.InputType = Ploxa.InputType.Password");
    EXPECT_EQ(Eval<std::string>("label.Text"), "**");
    Click({1, 15});
    Type("x");
    // Puts back the text from before this edit, which is heard as one more change ahead of the
    // end.
    Press(KeyCode::Escape);
    EXPECT_EQ(Heard(), "changed=xz中 changed=z中 end=z中");
}

TEST_F(EventsTest, InputFieldShowsThePartAroundTheCaret) {
    Lua("MakeField(60, 50); field:ActivateInputField()");
    // Three characters of 20 fit into the width of 60, so the caret at the end leaves the last
    // three in view.
    Type("一二三四五六七八");
    EXPECT_EQ(Eval<std::string>("label.Text"), "六七八");
    // The caret is now at 4, left of the visible part that began at 5. The view moves just far
    // enough to include it.
    for (int i = 0; i < 4; ++i) Press(KeyCode::LeftArrow);
    EXPECT_EQ(Eval<std::string>("label.Text"), "五六七");

    Lua("field.LineType = Ploxa.LineType.MultiLineNewline");
    Press(KeyCode::End);
    Press(KeyCode::Return);
    EXPECT_EQ(Eval<std::string>("label.Text"), "七八\n");
    // From the empty fourth line over 七八 to the start of 四五六, which is position 3. Two lines fit,
    // so the second and third are shown.
    for (int i = 0; i < 2; ++i) Press(KeyCode::UpArrow);
    EXPECT_EQ(Show("label.Text, field.SelectionFocusPosition"), "四五六七八\n, 3");
    Click({900, 600});
    EXPECT_EQ(Show("label.Text, field.IsFocused"), "一二三四五六, false");
}

TEST_F(EventsTest, ScrollViewTakesADragFromAButtonAndGlidesOn) {
    Lua(R"(MakeView()
           Box('row', content, 0, 800, 200, 200):AddComponent(Ploxa.Button).OnClick:AddListener(Note('click'))
           view.OnValueChanged:AddListener(function(position) reported = position.y end))");
    Drag("row", {0, 80});
    const float released = ContentY();
    // The content follows the pointer up by 80, from -800 to -720, and may already have glided
    // further.
    EXPECT_GE(released, -720);
    StepFor(5);
    EXPECT_GT(ContentY(), released + 100);
    EXPECT_EQ(Show("view.Velocity.y, content.AnchoredPosition.x"), "0.0, 0.0");
    // The position is 1 at the top, where y is -800, and 0 at the bottom.
    EXPECT_NEAR(Eval<float>("reported"), -ContentY() / 800, 1e-4);
    EXPECT_EQ(Heard(), "");

    Lua("view.Inertia, view.VerticalNormalizedPosition = false, 1");
    // Without inertia the content stops exactly where the drag leaves it.
    Drag("row", {0, 80});
    StepFor(1);
    EXPECT_EQ(ContentY(), -720);
    Scroll("view", {0, 5});
    EXPECT_EQ(ContentY(), -800);
}

TEST_F(EventsTest, ElasticContentSpringsBackAndClampedNeverLeaves) {
    Lua("MakeView()");
    for (const bool elastic : {true, false}) {
        if (!elastic) Lua("view.MovementType = Ploxa.MovementType.Clamped");
        PointerDown({200, 280});
        PointerMove({200, 260});
        PointerMove({200, 160});
        // The pointer went down by 120, but elastic content gives way by just 40 beyond its end.
        // Clamped content does not move at all.
        EXPECT_EQ(ContentY(), elastic ? -840 : -800);
        PointerUp({200, 160});
        StepFor(2);
        EXPECT_EQ(ContentY(), -800);
    }
}

TEST_F(EventsTest, CloneOfAControlWorksOnItsOwnParts) {
    Lua(R"(MakeField(200, 30); field.Text = 'kept'
           copy = Ploxa.SceneObject.Instantiate(field.SceneObject, canvas.Transform):GetComponent(Ploxa.InputField))");
    // Copy and original lie in the same place, and the later sibling gets the click. Right of the
    // text, it puts the caret at the end.
    Click({190, 15});
    Type("!");
    EXPECT_EQ(Show("copy.TextComponent.Text, copy.TextComponent.FontSize, label.Text"), "kept!, 20, kept");
}

}  // namespace
}  // namespace torvane
