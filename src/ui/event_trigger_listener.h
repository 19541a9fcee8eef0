#pragma once

#include <array>

#include "engine/canvas/events.h"
#include "lua/callback_slots.h"

namespace torvane {

// Turns the events of its object into calls: first an action, which may mix host and Lua handlers, then for some events
// a Lua function. It owns the Lua handlers through the callback lifetime, so none outlives it or the Lua host. Host
// handlers need no Lua host.
//
// The handlers are read anew at each event. One that raises ends that event here.
class EventTriggerListener final : public EventTrigger {
public:
    using ObjectAction = LuaObjectActionSlot::ObjectAction;

    // Those up to DragEnd also have a Lua function.
    enum class Event { Click, Down, Up, DragBegin, DragEnd, Drag, Enter, Exit, Select, UpdateSelect, Scroll, Submit };

    // The object's listener, which is added if it has none.
    static EventTriggerListener& Get(SceneObject& object) { return object.GetOrAddComponent<EventTriggerListener>(); }

    // An action is given the listener's object.
    ObjectAction GetAction(Event event) { return actions.at(Index(event)).Value(); }
    void SetAction(Event event, ObjectAction action) { actions.at(Index(event)).SetOwned(std::move(action), *this); }
    // So is a function, except those of a drag, which are given nothing.
    LuaFunctionHandle GetFunction(Event event) { return functions.at(Index(event)).Value(); }
    void SetFunction(Event event, LuaFunctionHandle function) {
        functions.at(Index(event)).SetOwned(std::move(function), *this);
    }

    void Raise(Event event);

    // Kept for the scripts. No event depends on it.
    float HoldClickSecond = 1;
    void SetHoldSecond(float seconds) { HoldClickSecond = seconds; }

    void OnPointerClick(const EventData&) override { Raise(Event::Click); }
    void OnPointerDown(const EventData&) override { Raise(Event::Down); }
    void OnPointerUp(const EventData&) override { Raise(Event::Up); }
    void OnBeginDrag(const EventData&) override { Raise(Event::DragBegin); }
    void OnEndDrag(const EventData&) override { Raise(Event::DragEnd); }
    void OnDrag(const EventData&) override { Raise(Event::Drag); }
    void OnPointerEnter(const EventData&) override { Raise(Event::Enter); }
    void OnPointerExit(const EventData&) override { Raise(Event::Exit); }
    void OnSelect(const EventData&) override { Raise(Event::Select); }
    void OnUpdateSelected(const EventData&) override { Raise(Event::UpdateSelect); }
    void OnScroll(const EventData&) override { Raise(Event::Scroll); }
    void OnSubmit(const EventData&) override { Raise(Event::Submit); }

private:
    static size_t Index(Event event) { return static_cast<size_t>(event); }
    void OnDestroy() override;

    std::array<LuaObjectActionSlot, static_cast<size_t>(Event::Submit) + 1> actions;
    std::array<LuaCallbackSlot, static_cast<size_t>(Event::DragEnd) + 1> functions;
};

}  // namespace torvane
