/*
 * Runs an event's action, then its Lua function, and empties all slots on destruction.
 */
#include "ui/event_trigger_listener.h"

#include "binding/marshal.h"

namespace torvane {

void EventTriggerListener::Raise(Event event) {
    GetAction(event)(GetSceneObject());
    // `Drag` has index 5 and there are five function slots, so it stops here.
    if (Index(event) >= functions.size()) return;

    const LuaFunctionHandle function = GetFunction(event);
    if (event == Event::DragBegin || event == Event::DragEnd) {
        function.Invoke();
    } else {
        function.Send(GetSceneObject());
    }
}

void EventTriggerListener::OnDestroy() {
    for (LuaObjectActionSlot& slot : actions) slot.SetValue(nullptr);
    for (LuaCallbackSlot& slot : functions) slot.Clear();
}

}  // namespace torvane
