// What a component implements to hear the user. An event goes to every enabled component that receives it on one
// object: the one that was hit, or the nearest above it that has a receiver. What a receiver raises is logged, and the
// others still hear the event.
#pragma once

#include <array>
#include <cstddef>

#include "base/action.h"
#include "engine/scene/input.h"
#include "engine/scene/scene_object.h"

namespace torvane {

class Camera;

// The record of an event. Positions are screen pixels. An event that no pointer caused leaves it as it comes.
struct EventData {
    int pointerId = Input::MousePointer;
    Vector2 position;
    Vector2 delta;  // since this pointer's last event
    Vector2 pressPosition;
    Vector2 scrollDelta;
    Ref<SceneObject> hovered;  // the graphic under the pointer
    Ref<SceneObject> pressed;  // the object that took the press
    Ref<SceneObject> dragged;  // the object that takes the drag, should there be one
    Ref<Camera> pressCamera;   // the event camera of the canvas that was pressed
    bool dragging = false;
};

class Receiver {
protected:
    virtual ~Receiver() = default;
};

// A press and a release on the same object, which no other object's drag came between.
class ClickReceiver : public Receiver {
public:
    virtual void OnPointerClick(const EventData& event) = 0;
};

// The object that took the press hears of its release wherever it happens, or when another object's drag takes over.
class PressReceiver : public Receiver {
public:
    virtual void OnPointerDown(const EventData&) {}
    virtual void OnPointerUp(const EventData&) {}
};

// Goes to the object under the pointer and to all above it.
class HoverReceiver : public Receiver {
public:
    virtual void OnPointerEnter(const EventData&) {}
    virtual void OnPointerExit(const EventData&) {}
};

class DragReceiver : public Receiver {
public:
    // At the press, before it is known whether a drag follows.
    virtual void OnPotentialDrag(const EventData&) {}
    virtual void OnBeginDrag(const EventData&) {}
    virtual void OnDrag(const EventData&) {}
    virtual void OnEndDrag(const EventData&) {}
};

// A drag ended over this object. It comes before the dragged object's `OnEndDrag`.
class DropReceiver : public Receiver {
public:
    virtual void OnDrop(const EventData& event) = 0;
};

class ScrollReceiver : public Receiver {
public:
    virtual void OnScroll(const EventData& event) = 0;
};

// A press selects the object; a press elsewhere ends that.
class SelectReceiver : public Receiver {
public:
    virtual void OnSelect(const EventData&) {}
    virtual void OnDeselect(const EventData&) {}
    // Once in every frame while it is selected.
    virtual void OnUpdateSelected(const EventData&) {}
    // The return key went down while it is selected.
    virtual void OnSubmit(const EventData&) {}
};

enum class EventType {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    BeginDrag,
    Drag,
    EndDrag,
    Drop,
    Scroll,
    Select,
    Deselect,
    UpdateSelected,
    Submit,
};

// Receives every event, so that none passes on to the objects above it, and raises an action for each.
class EventTrigger : public Component,
                     public ClickReceiver,
                     public PressReceiver,
                     public HoverReceiver,
                     public DragReceiver,
                     public DropReceiver,
                     public ScrollReceiver,
                     public SelectReceiver {
public:
    using Handler = Action<const EventData&>;

    Handler& On(EventType type) { return handlers.at(static_cast<size_t>(type)); }

    void OnPointerEnter(const EventData& event) override { On(EventType::PointerEnter)(event); }
    void OnPointerExit(const EventData& event) override { On(EventType::PointerExit)(event); }
    void OnPointerDown(const EventData& event) override { On(EventType::PointerDown)(event); }
    void OnPointerUp(const EventData& event) override { On(EventType::PointerUp)(event); }
    void OnPointerClick(const EventData& event) override { On(EventType::PointerClick)(event); }
    void OnBeginDrag(const EventData& event) override { On(EventType::BeginDrag)(event); }
    void OnDrag(const EventData& event) override { On(EventType::Drag)(event); }
    void OnEndDrag(const EventData& event) override { On(EventType::EndDrag)(event); }
    void OnDrop(const EventData& event) override { On(EventType::Drop)(event); }
    void OnScroll(const EventData& event) override { On(EventType::Scroll)(event); }
    void OnSelect(const EventData& event) override { On(EventType::Select)(event); }
    void OnDeselect(const EventData& event) override { On(EventType::Deselect)(event); }
    void OnUpdateSelected(const EventData& event) override { On(EventType::UpdateSelected)(event); }
    void OnSubmit(const EventData& event) override { On(EventType::Submit)(event); }

private:
    std::array<Handler, static_cast<size_t>(EventType::Submit) + 1> handlers;
};

}  // namespace torvane
