/*
 * Connects the listeners to the events of the controls beside them, once, in `Start`. Four of the
 * five go through `Forward`, which pairs an event of the control with a handler field of the
 * listener; the button's listener subscribes by itself, since it sends two messages for one click.
 * Each subscription holds a `Ref` to the listener and tests it before sending.
 */
#include "ui/value_listeners.h"

#include "binding/marshal.h"
#include "engine/canvas/button.h"
#include "engine/canvas/dropdown.h"
#include "engine/canvas/input_field.h"
#include "engine/canvas/scroll_view.h"
#include "engine/canvas/slider.h"

namespace torvane {
namespace {

// From now on, and while the listener lives, the event of its control calls whatever `handler` then holds.
template <class Listener, class Control, class Value>
void Forward(Listener& listener, Action<Value> Control::* event, LuaFunctionHandle Listener::* handler) {
    Control* control = listener.template GetComponent<Control>();
    // A control added after this moment is not connected.
    if (!control) return;
    control->*event += [self = Ref(listener), handler](Value value) {
        if (self) ((*self).*handler).Send(value);
    };
}

}  // namespace

void InputFieldEventListener::Start() {
    Forward(*this, &InputField::onValueChanged, &InputFieldEventListener::OnValueChangedHandler);
    Forward(*this, &InputField::onEndEdit, &InputFieldEventListener::OnEndEditHandler);
}

void ButtonEventListener::Start() {
    GetSceneObject().GetOrAddComponent<Button>().onClick += [self = Ref(this)] {
        if (self) self->OnClickHandler.Send(self->Name());
        // The first handler may have destroyed this object, so the reference is tested again.
        if (self) self->OnReturnGoHandler.Send(self->GetSceneObject());
    };
}

void ScrollRectEventListener::Start() {
    Forward(*this, &ScrollView::onValueChanged, &ScrollRectEventListener::OnValueChangedHandler);
}

void DropdownEventListener::Start() {
    Forward(*this, &Dropdown::onValueChanged, &DropdownEventListener::OnValueChangedHandler);
}

void SliderEventListener::Start() { Forward(*this, &Slider::onValueChanged, &SliderEventListener::LuaCallBack); }

}  // namespace torvane
