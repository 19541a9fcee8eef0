/*
 * Registers the interactive side of the canvas for scripts: event data and dispatch, the
 * Selectable controls, text input and scrolling. BindPloxaControls runs four local helpers in
 * turn, all adding to the same Ploxa space. Button, Toggle, Dropdown, Slider and InputField derive
 * from Selectable, which gives them Interactable, TargetGraphic and Select. State is reached
 * through properties, while changes and clicks come back to scripts through members bound with
 * Event. EventTrigger differs: its handlers are looked up by event type, so it returns a script
 * event built on demand.
 */
#include "binding/ploxa/ploxa.h"
#include "binding/surface.h"
#include "engine/canvas/button.h"
#include "engine/canvas/dropdown.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/input_field.h"
#include "engine/canvas/scroll_view.h"
#include "engine/canvas/slider.h"
#include "engine/canvas/toggle.h"
#include "engine/render/camera.h"

namespace torvane {
namespace {

using Space = const ScriptSurface::Space&;

// Registers the event types first: the data of one pointer event, the system that tracks the
// selection, and the trigger that lets scripts subscribe by type.
void BindEvents(Space ploxa) {
    // A value type with a constructor that takes no arguments: a script creates a default
    // EventData and then fills in the fields it needs. The fields are bound as writable, unlike
    // those of RaycastHit in motion.cpp.
    ploxa.Value<EventData>("EventData")
        .Constructor([] { return EventData(); })
        .Field("PointerId", &EventData::pointerId)
        .Field("Position", &EventData::position)
        .Field("Delta", &EventData::delta)
        .Field("PressPosition", &EventData::pressPosition)
        .Field("ScrollDelta", &EventData::scrollDelta)
        .Field("Hovered", &EventData::hovered)
        .Field("Pressed", &EventData::pressed)
        .Field("Dragged", &EventData::dragged)
        .Field("PressCamera", &EventData::pressCamera)
        .Field("Dragging", &EventData::dragging);
    // Current is a static property, so scripts read it from the class without holding an instance.
    // Raycast passes on just the object of the C++ result; its other details do not reach scripts.
    // Selected can be assigned as well as read, which lets a script move the selection.
    ploxa.Class<EventSystem, Component>("EventSystem")
        .StaticProperty("Current", &EventSystem::Current)
        .Static("Raycast", [](Vector2 screenPoint) { return EventSystem::Raycast(screenPoint).object; },
                {"screenPoint"})
        .Property("Selected", &EventSystem::Selected, &EventSystem::SetSelected);

    // These names are the values a script passes to EventTrigger.On. An event type missing from
    // the table cannot be subscribed to from scripts by name.
    ploxa.Enum<EventType>("EventType", {{"PointerEnter", EventType::PointerEnter},
                                        {"PointerExit", EventType::PointerExit},
                                        {"PointerDown", EventType::PointerDown},
                                        {"PointerUp", EventType::PointerUp},
                                        {"PointerClick", EventType::PointerClick},
                                        {"BeginDrag", EventType::BeginDrag},
                                        {"Drag", EventType::Drag},
                                        {"EndDrag", EventType::EndDrag},
                                        {"Drop", EventType::Drop},
                                        {"Scroll", EventType::Scroll},
                                        {"Select", EventType::Select},
                                        {"Deselect", EventType::Deselect},
                                        {"UpdateSelected", EventType::UpdateSelected},
                                        {"Submit", EventType::Submit}});
    // On takes an EventType and returns an event object in place of a fixed property per type, so
    // one method covers the whole enum. For example, On(EventType.PointerClick) gives the event
    // for clicks and On(EventType.Drop) the one for drops.
    ploxa.Class<EventTrigger, Component>("EventTrigger")
        .Method("On",
                [](EventTrigger& self, EventType type) {
                    // The lambda may run after this call has returned, so it captures a Ref to the
                    // trigger and a copy of the type, not the reference self. It calls
                    // owner->On(type) each time it runs and so keeps no reference to a Handler
                    // between uses. The explicit return type matters: without the ampersand the
                    // lambda would return a copy, and subscribing would change that copy instead
                    // of the trigger's own handler.
                    return ScriptEvent::Of(
                        [owner = Ref(self), type]() -> EventTrigger::Handler& { return owner->On(type); });
                },
                {"type"});
}

// Registers Selectable before the controls that name it as their base. BindInputField depends on
// this as well.
void BindChoices(Space ploxa) {
    ploxa.Class<Selectable, Component>("Selectable")
        .Property("Interactable", &Selectable::Interactable, &Selectable::SetInteractable)
        .Property("TargetGraphic", &Selectable::TargetGraphic, &Selectable::SetTargetGraphic)
        .Method("Select", &Selectable::Select);
    // Event is given the onClick member itself, so the script event works on the same member that
    // the engine's Button owns.
    ploxa.Class<Button, Selectable>("Button").Event("OnClick", &Button::onClick);
    // Adds no members of its own. The type is registered so that scripts can name it and work with
    // it as a Component; a toggle is tied to its group through Toggle.Group.
    ploxa.Class<ToggleGroup, Component>("ToggleGroup");
    ploxa.Class<Toggle, Selectable>("Toggle")
        .Property("IsOn", &Toggle::IsOn, &Toggle::SetIsOn)
        .Property("Checkmark", &Toggle::Checkmark, &Toggle::SetCheckmark)
        .Property("Group", &Toggle::Group, &Toggle::SetGroup)
        .Event("OnValueChanged", &Toggle::onValueChanged);
    // IsExpanded has no setter; a script opens and closes the list with Show and Hide. Value and
    // Options are separate properties, so replacing the options and choosing an entry are two
    // assignments, each with its own setter call.
    ploxa.Class<Dropdown, Selectable>("Dropdown")
        .Property("Options", &Dropdown::Options, &Dropdown::SetOptions)
        .Property("Value", &Dropdown::Value, &Dropdown::SetValue)
        .Property("CaptionText", &Dropdown::CaptionText, &Dropdown::SetCaptionText)
        .Property("IsExpanded", &Dropdown::IsExpanded)
        .Method("Show", &Dropdown::Show)
        .Method("Hide", &Dropdown::Hide)
        .Event("OnValueChanged", &Dropdown::onValueChanged);

    ploxa.Enum<SliderDirection>("SliderDirection", {{"LeftToRight", SliderDirection::LeftToRight},
                                                    {"RightToLeft", SliderDirection::RightToLeft},
                                                    {"BottomToTop", SliderDirection::BottomToTop},
                                                    {"TopToBottom", SliderDirection::TopToBottom}});
    // NormalizedValue is bound with a getter alone, so scripts move the slider through Value, in
    // the units of MinValue and MaxValue.
    ploxa.Class<Slider, Selectable>("Slider")
        .Property("Value", &Slider::Value, &Slider::SetValue)
        .Property("NormalizedValue", &Slider::NormalizedValue)
        .Property("MinValue", &Slider::MinValue, &Slider::SetMinValue)
        .Property("MaxValue", &Slider::MaxValue, &Slider::SetMaxValue)
        .Property("WholeNumbers", &Slider::WholeNumbers, &Slider::SetWholeNumbers)
        .Property("Direction", &Slider::Direction, &Slider::SetDirection)
        .Property("FillRect", &Slider::FillRect, &Slider::SetFillRect)
        .Property("HandleRect", &Slider::HandleRect, &Slider::SetHandleRect)
        .Event("OnValueChanged", &Slider::onValueChanged);
}

// Registers the three input enums and then InputField. Its base, Selectable, comes from
// BindChoices, which must have run before.
void BindInputField(Space ploxa) {
    ploxa.Enum<LineType>("LineType", {{"SingleLine", LineType::SingleLine},
                                      {"MultiLineSubmit", LineType::MultiLineSubmit},
                                      {"MultiLineNewline", LineType::MultiLineNewline}});
    ploxa.Enum<InputType>("InputType", {{"Standard", InputType::Standard},
                                        {"AutoCorrect", InputType::AutoCorrect},
                                        {"Password", InputType::Password}});
    // The table holds one entry for each keyboard a script can request; the name on the left is
    // what scripts write, so renaming it breaks existing scripts even though the C++ still
    // compiles.
    ploxa.Enum<KeyboardType>("KeyboardType", {{"Default", KeyboardType::Default},
                                              {"ASCIICapable", KeyboardType::ASCIICapable},
                                              {"NumbersAndPunctuation", KeyboardType::NumbersAndPunctuation},
                                              {"URL", KeyboardType::URL},
                                              {"NumberPad", KeyboardType::NumberPad},
                                              {"PhonePad", KeyboardType::PhonePad},
                                              {"NamePhonePad", KeyboardType::NamePhonePad},
                                              {"EmailAddress", KeyboardType::EmailAddress}});
    // LineType, InputType and KeyboardType are each both an enum in the Ploxa space and a property
    // here. The C++ getters carry a Get prefix because a member function named like its own return
    // type would hide that type inside the class. The selection is exposed as two ends, anchor and
    // focus, each with its own setter, and IsFocused has none: focus is changed with
    // ActivateInputField and DeactivateInputField.
    ploxa.Class<InputField, Selectable>("InputField")
        .Property("Text", &InputField::GetText, &InputField::SetText)
        .Property("TextComponent", &InputField::TextComponent, &InputField::SetTextComponent)
        .Property("Placeholder", &InputField::Placeholder, &InputField::SetPlaceholder)
        .Property("CharacterLimit", &InputField::CharacterLimit, &InputField::SetCharacterLimit)
        .Property("LineType", &InputField::GetLineType, &InputField::SetLineType)
        .Property("InputType", &InputField::GetInputType, &InputField::SetInputType)
        .Property("KeyboardType", &InputField::GetKeyboardType, &InputField::SetKeyboardType)
        .Property("IsFocused", &InputField::IsFocused)
        .Property("SelectionAnchorPosition", &InputField::SelectionAnchorPosition,
                  &InputField::SetSelectionAnchorPosition)
        .Property("SelectionFocusPosition", &InputField::SelectionFocusPosition, &InputField::SetSelectionFocusPosition)
        .Method("ActivateInputField", &InputField::ActivateInputField)
        .Method("DeactivateInputField", &InputField::DeactivateInputField)
        .Event("OnValueChanged", &InputField::onValueChanged)
        .Event("OnEndEdit", &InputField::onEndEdit);
}

// ScrollView derives from Component and not from Selectable, so it has no Interactable and does
// not depend on BindChoices.
void BindScrollView(Space ploxa) {
    ploxa.Enum<MovementType>("MovementType", {{"Elastic", MovementType::Elastic}, {"Clamped", MovementType::Clamped}});
    // The scroll position can be set as a whole through NormalizedPosition or per axis through the
    // horizontal and vertical variants, each bound to its own setter. Velocity is writable too, so
    // a script can start a movement as well as end one with StopMovement.
    ploxa.Class<ScrollView, Component>("ScrollView")
        .Property("Content", &ScrollView::Content, &ScrollView::SetContent)
        .Property("Viewport", &ScrollView::Viewport, &ScrollView::SetViewport)
        .Property("Horizontal", &ScrollView::Horizontal, &ScrollView::SetHorizontal)
        .Property("Vertical", &ScrollView::Vertical, &ScrollView::SetVertical)
        .Property("MovementType", &ScrollView::GetMovementType, &ScrollView::SetMovementType)
        .Property("Inertia", &ScrollView::Inertia, &ScrollView::SetInertia)
        .Property("Velocity", &ScrollView::Velocity, &ScrollView::SetVelocity)
        .Property("NormalizedPosition", &ScrollView::NormalizedPosition, &ScrollView::SetNormalizedPosition)
        .Property("HorizontalNormalizedPosition", &ScrollView::HorizontalNormalizedPosition,
                  &ScrollView::SetHorizontalNormalizedPosition)
        .Property("VerticalNormalizedPosition", &ScrollView::VerticalNormalizedPosition,
                  &ScrollView::SetVerticalNormalizedPosition)
        .Method("StopMovement", &ScrollView::StopMovement)
        .Event("OnValueChanged", &ScrollView::onValueChanged);
}

}  // namespace

// BindChoices must stay ahead of BindInputField, because it registers the Selectable base of
// InputField.
void BindPloxaControls(ScriptSurface& surface) {
    BindEvents(surface.Ploxa());
    BindChoices(surface.Ploxa());
    BindInputField(surface.Ploxa());
    BindScrollView(surface.Ploxa());
}

}  // namespace torvane
