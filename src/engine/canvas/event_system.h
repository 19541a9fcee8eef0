#pragma once

#include <map>
#include <vector>

#include "engine/canvas/events.h"

namespace torvane {

// Turns the frame's input into the events of events.h. The UI hears nothing while the scene has no enabled one; of
// several, the one enabled first works.
class EventSystem final : public Component {
public:
    // How far a pressed pointer travels, in pixels, before it drags.
    static constexpr float DragThreshold = 10;

    struct Hit {
        SceneObject* object = nullptr;
        Camera* camera = nullptr;
    };

    static EventSystem* Current();
    // The topmost graphic that takes the pointer at this place on the screen; no object when there is none.
    static Hit Raycast(Vector2 screenPoint);

    SceneObject* Selected() const { return selected.Get(); }
    void SetSelected(SceneObject* object);

private:
    struct Registry;
    struct Pointer {
        EventData data;
        std::vector<Ref<SceneObject>> entered;  // from the hovered object upwards
        Ref<SceneObject> clickable;
        bool down = false;
    };

    void OnEnable() override;
    void OnDisable() override;

    void Process();
    void Take(const Input::PointerEvent& event);
    void Hover(Pointer& pointer, SceneObject* object);
    void Press(Pointer& pointer, const Hit& hit);
    void Drag(Pointer& pointer);
    void Release(Pointer& pointer, SceneObject* over);

    std::map<int, Pointer> pointers;
    Ref<SceneObject> selected;
    bool interrupted = false;
};

}  // namespace torvane
